#pragma once
// The sheet's type: one sans-serif family with every Turkish letter, sized in millimetres so
// that the same text has the same size on a PDF page, an image and a widget. Needs a
// QGuiApplication.

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QString>

#include "sheet/sheet_geometry.h"

namespace varnel::sheet {

// The form's printed ink (outlines, labels, names) and the black of the marks a reader finds.
inline const QColor kFormInk(178, 34, 52);
inline const QColor kMarkBlack(0, 0, 0);

// The font, at the size it is measured and drawn at (see drawText).
QFont sheetFont(bool bold = false);

// Width in millimetres of a text set `size` mm high (the font's pixel size).
double textWidth(const QString& text, double size, bool bold = false);

// The text cut with "…" to at most `width` millimetres.
QString elidedText(const QString& text, double size, double width, bool bold = false);

// Draws a text set `size` mm high into a box of the page, in a painter whose units are
// millimetres.
void drawText(QPainter& painter, const BoxMm& box, double size, const QString& text,
              Qt::Alignment align, bool bold = false, const QColor& colour = kFormInk);

}  // namespace varnel::sheet
