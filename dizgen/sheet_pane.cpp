/*
 * Draws the printed sheet of the edited form in a widget, scaled to its width. recompute() stores
 * layout and texts in sheet_ when the form changes, and paintEvent() draws from there, so a new
 * side or selection needs just a repaint. Where there is no layout, or the form has no such side,
 * a note is painted in place of the page.
 */
#include "dizgen/sheet_pane.h"

#include <QPainter>

#include "sheet/sheet_painter.h"

namespace varnel::dizgen {

SheetPane::SheetPane(Designer& designer, QWidget* parent) : QWidget(parent), designer_(designer) {
    setObjectName(QStringLiteral("SheetPane"));
    setAccessibleName(QStringLiteral("Basılı kağıt"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    connect(&designer_, &Designer::changed, this, &SheetPane::recompute);
    connect(&designer_, &Designer::selectionChanged, this, [this] { update(); });
    recompute();
}

void SheetPane::setSide(Side side) {
    side_ = side;
    update();
}

void SheetPane::recompute() {
    sheet_ = designedSheet(designer_.document(), designer_.path());
    updateGeometry();
    update();
}

QSize SheetPane::sizeHint() const {
    const int width = fontMetrics().height() * 24;
    return {width, heightForWidth(width)};
}

int SheetPane::heightForWidth(int width) const {
    const sheet::PointMm page = sheet::paperSize(sheet::Paper::A4);
    // The A4 ratio is used whatever paper the sheet has, and the 2 pixels make room for the
    // outline: a width of 210 gives about 299.
    return static_cast<int>(width * page.y / page.x) + 2;
}

void SheetPane::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    const std::optional<sheet::SheetGeometry>& g = sheet_.layout.sheet;
    const std::size_t side = side_ == Side::Back ? 1 : 0;
    QString note;
    if (!g)
        note = sheet_.layout.error;
    else if (side >= g->sides.size())
        note = QStringLiteral("Bu formun arka yüzünde okunan pencere yok.");
    if (!note.isEmpty()) {
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(rect().adjusted(8, 8, -8, -8), Qt::AlignTop | Qt::TextWordWrap, note);
        return;
    }
    // The page fitted to the pane's width, in the sheet's millimetres.
    const double scale = (width() - 2) / g->pageWidth;
    p.save();
    // Moved before scaling, so the margin is one pixel and not one millimetre.
    p.translate(1, 1);
    p.scale(scale, scale);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    sheet::paintSheetSide(p, *g, side, sheet_.texts);
    for (const sheet::WindowArea& a : g->sides[side].windows) {
        if (a.window != designer_.selected()) continue;
        // Still in millimetres: the frame lies 1 mm outside the window's area and its pen is 0.8
        // mm wide.
        p.setPen(QPen(QColor(0, 80, 200), 0.8));
        p.setBrush(QColor(0, 80, 200, 30));
        p.drawRect(QRectF(a.area.left - 1, a.area.top - 1, a.area.width + 2, a.area.height + 2));
    }
    // Back to pixels for the outline, which in a pane 212 pixels wide runs from 0.5 to 211.5.
    p.restore();
    p.setPen(QColor(160, 160, 160));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(0.5, 0.5, g->pageWidth * scale + 1, g->pageHeight * scale + 1));
}

}  // namespace varnel::dizgen
