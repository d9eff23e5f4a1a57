#pragma once
// The one renderer of the answer sheet: paints a side of a form's sheet onto any QPainter (a
// PDF page, an image, a widget) whose units are millimetres from the page's top left corner.
// Needs a QGuiApplication (the sheet's type).

#include <QPainter>
#include <QString>

#include "sheet/sheet_geometry.h"

namespace varnel::sheet {

// What the page says beyond the form's windows.
struct SheetTexts {
    QString title;     // the heading; empty: "Cevap Kağıdı"
    QString exam;      // printed under the heading and carried in the QR code
    QString formName;  // the form file's name without ".fmt"
    QString checksum;  // formChecksum() of the form file's bytes
};

// Empty when the texts can be printed; else why not (a QR code too large to read back).
QString checkSheetTexts(const SheetTexts& texts);

// Sets the painter's units to millimetres on a device of `dotsPerMm` dots a millimetre.
void useMillimetres(QPainter& painter, double dotsPerMm);

// Paints side `side` (0 front, 1 back) of the sheet on white paper. A barcode window shows
// `barcode` as a Code 128 bar code, or an empty frame when it is empty.
void paintSheetSide(QPainter& painter, const SheetGeometry& g, std::size_t side,
                    const SheetTexts& texts, const QString& barcode = {});

// A page to check the printer's scale: a ruler, a 100 mm square and the corner marks.
void paintScaleCheck(QPainter& painter, const SheetGeometry& g);

}  // namespace varnel::sheet
