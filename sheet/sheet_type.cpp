#include "sheet/sheet_type.h"

#include <QFontMetricsF>

namespace varnel::sheet {
namespace {

// Text is measured and drawn at this pixel size and scaled to millimetres, since a font's
// pixel size is a whole number of the painter's units.
constexpr int kDrawSize = 100;

}  // namespace

QFont sheetFont(bool bold) {
    QFont font;
    // Liberation Sans has Arial's widths; the others stand in where it is missing.
    font.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"),
                      QStringLiteral("Arial"), QStringLiteral("DejaVu Sans")});
    font.setPixelSize(kDrawSize);
    font.setBold(bold);
    // The same outlines at every scale: a PDF, a 150 dpi page and a widget agree.
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::PreferOutline);
    return font;
}

double textWidth(const QString& text, double size, bool bold) {
    const QFontMetricsF metrics(sheetFont(bold));
    return metrics.horizontalAdvance(text) * size / kDrawSize;
}

QString elidedText(const QString& text, double size, double width, bool bold) {
    const QFontMetricsF metrics(sheetFont(bold));
    return metrics.elidedText(text, Qt::ElideRight, width * kDrawSize / size);
}

void drawText(QPainter& painter, const BoxMm& box, double size, const QString& text,
              Qt::Alignment align, bool bold, const QColor& colour) {
    if (text.isEmpty() || size <= 0) return;
    painter.save();
    const double k = size / kDrawSize;
    painter.translate(box.left, box.top);
    painter.scale(k, k);
    painter.setFont(sheetFont(bold));
    painter.setPen(colour);
    painter.drawText(QRectF(0, 0, box.width / k, box.height / k), align | Qt::TextSingleLine, text);
    painter.restore();
}

}  // namespace varnel::sheet
