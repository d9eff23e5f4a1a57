#pragma once
// The printed answer sheet of the form being designed, from the same geometry and renderer as
// varnel-form --sheet: its layout, the texts its QR code carries, a PDF, and a printer's pages
// at 100 % scale.

#include <QByteArray>
#include <QString>

#include "formdef/form_document.h"
#include "sheet/sheet_geometry.h"
#include "sheet/sheet_painter.h"

class QPrinter;

namespace varnel::dizgen {

struct DesignedSheet {
    sheet::SheetLayout layout;
    sheet::SheetTexts texts;
};

// The sheet of a document as it would be saved to `path` (the form's name is the file's,
// "Adsız" before the first save; the checksum is of the bytes to be saved).
DesignedSheet designedSheet(const FormDocument& doc, const QString& path);

// Prints every side on `printer`, one page each, on the sheet's paper with no margin and at
// the sheet's own millimetres, so that the page is not scaled to fit. False when the printer
// cannot be painted on.
bool printSheet(QPrinter& printer, const sheet::SheetGeometry& g, const sheet::SheetTexts& texts);

}  // namespace varnel::dizgen
