/*
 * Paints a side in layers on a caller's QPainter: white paper, then the corner marks, bars and
 * header, then window frames and bar codes, then bubbles with their labels, and last the window
 * texts. Positions come from SheetGeometry, while the header and the scale page add fixed offsets
 * in millimetres, so the painter has to be scaled before either paint function runs.
 * checkSheetTexts() belongs before painting, because the header leaves out a QR code that cannot
 * be made and reports nothing.
 */
#include "sheet/sheet_painter.h"

#include <QPainterPath>
#include <QPen>

#include "sheet/barcode_modules.h"
#include "sheet/sheet_code.h"
#include "sheet/sheet_texts.h"
#include "sheet/sheet_type.h"

namespace varnel::sheet {
namespace {

constexpr double kOutline = 0.22;
// A QR code of more modules than this (version 7) is too fine to read back from a 150 dpi
// scan: half a millimetre a module.
constexpr int kMaxQrModules = 45;

QRectF rect(const BoxMm& b) {
    return {b.left, b.top, b.width, b.height};
}

QPen inkPen(double width, Qt::PenStyle style = Qt::SolidLine) {
    QPen pen(kFormInk, width, style);
    pen.setJoinStyle(Qt::RoundJoin);
    pen.setCapStyle(Qt::RoundCap);
    return pen;
}

QString sideCode(const SheetTexts& texts, bool back) {
    return formatSheetCode(
        {texts.formName, texts.checksum, back ? Side::Back : Side::Front, texts.exam});
}

void paintCorner(QPainter& p, const CornerMark& c) {
    const QRectF r = rect(c.box);
    QPainterPath path;
    switch (c.shape) {
        case CornerShape::Square:
            path.addRect(r);
            break;
        case CornerShape::Disc:
            path.addEllipse(r);
            break;
        case CornerShape::Frame:
            path.addRect(r);
            // The hole is 1.6 mm in from each edge. Points in it lie inside both rectangles, an
            // even count, so the odd-even rule leaves them unfilled.
            path.addRect(r.adjusted(1.6, 1.6, -1.6, -1.6));
            path.setFillRule(Qt::OddEvenFill);
            break;
        case CornerShape::Triangle:
            path.moveTo(r.topRight());
            path.lineTo(r.bottomRight());
            path.lineTo(r.bottomLeft());
            path.closeSubpath();
            break;
    }
    p.fillPath(path, kMarkBlack);
}

// The modules as one path, so that neighbouring modules leave no seam when rasterised.
void paintModules(QPainter& p, const ModuleMatrix& m, const BoxMm& box) {
    const double w = box.width / m.width, h = box.height / m.height;
    QPainterPath path;
    // addRect() draws each rectangle in the same direction, so a spot covered twice through
    // rounding stays black; odd-even filling would leave it blank.
    path.setFillRule(Qt::WindingFill);
    for (int y = 0; y < m.height; ++y)
        for (int x = 0; x < m.width;) {
            if (!m.at(x, y)) {
                ++x;
                continue;
            }
            // Dark modules side by side become one rectangle: a row of 1, 1, 0, 1 gives one two
            // modules wide at 0 and one a single module wide at 3.
            int end = x;
            while (end < m.width && m.at(end, y)) ++end;
            path.addRect(box.left + x * w, box.top + y * h, (end - x) * w, h);
            x = end;
        }
    p.fillPath(path, kMarkBlack);
}

// The dashed frame is drawn before the text is encoded, so it remains on the page when there are
// no bars or no room for them.
void paintBarcode(QPainter& p, const WindowArea& area, const QString& text) {
    p.setPen(inkPen(0.25, Qt::DashLine));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(rect(area.area).adjusted(0.3, 0.3, -0.3, -0.3), 0.8, 0.8);
    const std::optional<std::vector<bool>> bars = code128Modules(text);
    if (!bars) return;
    const int n = static_cast<int>(bars->size());
    // 2 mm of quiet zone each side; modules no wider than half a millimetre.
    const double module = std::min(0.5, (area.area.width - 4) / n);
    const double height = area.area.height - 1.2;
    // The module width is zero or less when the area is 4 mm wide or narrower. For 60 mm and 100
    // modules it would be 0.56, capped to 0.5, so the bars take 50 mm and leave 5 mm on each side.
    if (module <= 0 || height <= 0) return;
    // A matrix one row high makes paintModules() stretch each bar over the whole height.
    ModuleMatrix m{n, 1, *bars};
    const double width = module * n;
    paintModules(p, m, {area.area.centre().x - width / 2, area.area.top + 0.6, width, height});
}

// Both lambdas move the shared `x` to the right, so the order of the calls is the order on paper:
// a bubble takes 4.2 mm and a gap of 1.6, a label its text width and 1.2.
void paintMarkingExamples(QPainter& p, const SheetGeometry& g) {
    const double y = g.header.bottom() - 4.2, w = 4.2, h = 3.0;
    double x = g.header.left;
    auto label = [&](const QString& text) {
        const double width = textWidth(text, 2.3, true);
        drawText(p, {x, y - 0.3, width, h + 0.6}, 2.3, text, Qt::AlignLeft | Qt::AlignVCenter,
                 true);
        x += width + 1.2;
    };
    auto bubble = [&](auto&& fill) {
        const QRectF r(x, y, w, h);
        // Pen and brush are set anew for each bubble because the `fill` of the one before has
        // changed them.
        p.setPen(inkPen(kOutline));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(r);
        fill(r);
        x += w + 1.6;
    };
    const QColor pencil(40, 40, 40);
    label(QStringLiteral("Doğru işaretleme:"));
    bubble([&](const QRectF& r) {
        p.setPen(Qt::NoPen);
        p.setBrush(pencil);
        p.drawEllipse(r.adjusted(0.1, 0.1, -0.1, -0.1));
    });
    x += 3;
    label(QStringLiteral("Yanlış işaretleme:"));
    QPen stroke(pencil, 0.45);
    stroke.setCapStyle(Qt::RoundCap);
    bubble([&](const QRectF& r) {  // a tick
        p.setPen(stroke);
        p.drawPolyline(QPolygonF{{r.left() + 0.9, r.center().y()},
                                 {r.center().x() - 0.3, r.bottom() - 0.5},
                                 {r.right() - 0.5, r.top() + 0.4}});
    });
    bubble([&](const QRectF& r) {  // a cross
        p.setPen(stroke);
        p.drawLine(r.topLeft() + QPointF(0.8, 0.5), r.bottomRight() - QPointF(0.8, 0.5));
        // The negative y turns the offsets: the start moves up from the bottom edge and the end
        // down from the top, so the two strokes mirror each other.
        p.drawLine(r.bottomLeft() + QPointF(0.8, -0.5), r.topRight() - QPointF(0.8, -0.5));
    });
    bubble([&](const QRectF& r) {  // half filled
        p.setPen(Qt::NoPen);
        p.setBrush(pencil);
        // Qt counts these angles in sixteenths of a degree, counterclockwise from three o'clock.
        // Starting at 180 degrees and spanning 180 runs through the bottom, so the lower half is
        // filled.
        p.drawChord(r.adjusted(0.1, 0.1, -0.1, -0.1), 180 * 16, 180 * 16);
    });
    bubble([&](const QRectF& r) {  // a dot
        p.setPen(Qt::NoPen);
        p.setBrush(pencil);
        p.drawEllipse(r.center(), 0.6, 0.6);
    });
}

void paintHeader(QPainter& p, const SheetGeometry& g, const SheetTexts& texts, bool back) {
    const BoxMm& h = g.header;
    const QString title =
        texts.title.trimmed().isEmpty() ? QStringLiteral("Cevap Kağıdı") : texts.title.trimmed();
    drawText(p, {h.left, h.top - 0.6, h.width, 6.4}, 5.0, elidedText(title, 5.0, h.width, true),
             Qt::AlignLeft | Qt::AlignVCenter, true, kMarkBlack);
    // The student writes the name and signs in the box at the right; the texts stay left of it.
    const double box = h.left + 101, aboutWidth = box - 2 - h.left;
    const QString separator = QStringLiteral("   ·   ");
    // A long exam name is cut, never the form's name or the side.
    QString about = QStringLiteral("Form: ") + texts.formName + separator +
                    (back ? QStringLiteral("Arka yüz") : QStringLiteral("Ön yüz"));
    if (!texts.exam.trimmed().isEmpty()) {
        // The exam name gets what the rest leaves: the line is 99 mm wide (101 less 2), so when
        // separator, form and side take 60, it is cut to 39.
        const double room = aboutWidth - textWidth(separator + about, 2.8);
        about = elidedText(QStringLiteral("Sınav: ") + texts.exam.trimmed(), 2.8, room) +
                separator + about;
    }
    drawText(p, {h.left, h.top + 6.0, aboutWidth, 3.6}, 2.8, elidedText(about, 2.8, aboutWidth),
             Qt::AlignLeft | Qt::AlignVCenter);
    p.setPen(inkPen(0.25));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(box, h.top + 5.4, h.right() - box, 12.4), 1.0, 1.0);
    QPen dots = inkPen(0.2, Qt::DotLine);
    for (const auto& [label, y] : {std::pair{QStringLiteral("Adı Soyadı:"), h.top + 7.0},
                                   std::pair{QStringLiteral("İmza:"), h.top + 12.4}}) {
        drawText(p, {box + 1.5, y, 20, 3.2}, 2.2, label, Qt::AlignLeft | Qt::AlignVCenter, true);
        p.setPen(dots);
        p.drawLine(QPointF(box + 1.5 + textWidth(label, 2.2, true) + 1.5, y + 2.6),
                   QPointF(h.right() - 2, y + 2.6));
    }
    drawText(p, {h.left, h.top + 10.0, h.width, 3.2}, 2.4,
             QStringLiteral("Yumuşak siyah kurşun kalem (2B) kullanınız; yuvarlağı taşırmadan, "
                            "tam ve koyu doldurunuz."),
             Qt::AlignLeft | Qt::AlignVCenter, false, kMarkBlack);
    drawText(p, {h.left, h.top + 13.2, h.width, 3.2}, 2.4,
             QStringLiteral("Değiştirmek istediğiniz işareti iz bırakmadan siliniz. Kağıdı "
                            "katlamayınız, buruşturmayınız."),
             Qt::AlignLeft | Qt::AlignVCenter, false, kMarkBlack);
    paintMarkingExamples(p, g);
    p.setPen(inkPen(0.3));
    const double rule = h.bottom() + 0.6;
    p.drawLine(QPointF(g.corners[0].box.right() + 2, rule), QPointF(g.qr.right(), rule));

    if (const std::optional<ModuleMatrix> qr = qrModules(sideCode(texts, back)))
        paintModules(p, *qr, g.qr);
    const QString caption = texts.formName + QStringLiteral(" · ") + texts.checksum.left(8);
    drawText(p, {g.qr.left - 3, g.qr.bottom() + 3.0, g.qr.width + 6, 2.4}, 1.7, caption,
             Qt::AlignHCenter | Qt::AlignVCenter);
}

void paintFrame(QPainter& p, const SheetGeometry& g) {
    for (const CornerMark& c : g.corners) paintCorner(p, c);
    QPainterPath marks;
    for (const BoxMm& b : g.timingBars) marks.addRect(rect(b));
    for (const BoxMm& b : g.positionMarks) marks.addRect(rect(b));
    p.fillPath(marks, kMarkBlack);
}

}  // namespace

// Tests the back's code alone; the front's is built from the same values apart from the side. QR
// codes grow by 4 modules a version, so 45 passes and the next size, 49, is refused.
QString checkSheetTexts(const SheetTexts& texts) {
    const std::optional<ModuleMatrix> qr = qrModules(sideCode(texts, true));
    if (!qr || qr->width > kMaxQrModules)
        return QStringLiteral(
            "Form adı ile sınav adı birlikte QR koduna sığmayacak kadar uzun; "
            "daha kısa bir sınav adı veriniz.");
    return {};
}

// Resetting first lets this be called again for each page: the scale is set, not multiplied. It
// also drops any transform the caller had made. At 1200 dots an inch the scale is about 47.24, so
// 10 mm come to some 472 dots.
void useMillimetres(QPainter& painter, double dotsPerMm) {
    painter.resetTransform();
    painter.scale(dotsPerMm, dotsPerMm);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
}

// save() and restore() give the caller back its pen and brush. An index beyond the sides throws
// std::out_of_range from at() before the painter is touched.
void paintSheetSide(QPainter& p, const SheetGeometry& g, std::size_t sideIndex,
                    const SheetTexts& texts, const QString& barcode) {
    const SheetSide& side = g.sides.at(sideIndex);
    p.save();
    p.fillRect(QRectF(0, 0, g.pageWidth, g.pageHeight), Qt::white);
    paintFrame(p, g);
    paintHeader(p, g, texts, side.back);

    for (const WindowArea& area : side.windows) {
        if (area.kind == AreaKind::Barcode) {
            paintBarcode(p, area, barcode);
        } else if (area.box) {
            p.setPen(inkPen(0.3));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(rect(area.frame), 1.2, 1.2);
        }
    }
    p.setPen(inkPen(kOutline));
    p.setBrush(Qt::NoBrush);
    for (const Bubble& b : side.bubbles) p.drawEllipse(rect(g.bubbleBox(b.centre)));
    for (const Bubble& b : side.bubbles) {
        const BoxMm box = g.bubbleBox(b.centre);
        const double fit = textWidth(b.mark, g.labelSize);
        // `fit` is the width at the full label size, and width is taken to grow in proportion to
        // size. A mark 5 mm wide at size 2 in a 4 mm bubble gets 2 * 4 * 0.86 / 5 = 1.376, filling
        // 86% of the width; one that already fits keeps the label size.
        const double size = std::min(g.labelSize, g.labelSize * box.width * 0.86 / fit);
        drawText(p, box, size, b.mark, Qt::AlignCenter);
    }
    for (const PlacedText& t : windowTexts(g, side))
        drawText(p, t.box, t.size, t.text,
                 (t.alignRight ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter, t.bold);
    p.restore();
}

void paintScaleCheck(QPainter& p, const SheetGeometry& g) {
    p.save();
    p.fillRect(QRectF(0, 0, g.pageWidth, g.pageHeight), Qt::white);
    for (const CornerMark& c : g.corners) paintCorner(p, c);
    const double left = 20, top = 30;
    drawText(p, {left, 12, 170, 7}, 5.0, QStringLiteral("Ölçek denetimi"),
             Qt::AlignLeft | Qt::AlignVCenter, true, kMarkBlack);
    // A ruler of 180 mm: a tick a millimetre, longer every 5 and 10.
    QPen black(kMarkBlack, 0.2);
    p.setPen(black);
    p.drawLine(QPointF(left, top), QPointF(left + 180, top));
    for (int mm = 0; mm <= 180; ++mm) {
        // Multiples of 10 are tested first because they are multiples of 5 too: 10 gives 4 mm, 15
        // gives 2.5 and 16 gives 1.5.
        const double length = mm % 10 == 0 ? 4 : mm % 5 == 0 ? 2.5 : 1.5;
        p.drawLine(QPointF(left + mm, top), QPointF(left + mm, top + length));
        if (mm % 10 == 0)
            drawText(p, {left + mm - 4, top + 4.2, 8, 3}, 2.4, QString::number(mm / 10),
                     Qt::AlignCenter, false, kMarkBlack);
    }
    drawText(p, {left, top + 7.5, 180, 3.5}, 2.6, QStringLiteral("santimetre"), Qt::AlignCenter,
             false, kMarkBlack);
    const QRectF square(g.pageWidth / 2 - 50, 60, 100, 100);
    p.setPen(QPen(kMarkBlack, 0.3));
    p.setBrush(Qt::NoBrush);
    p.drawRect(square);
    drawText(p, {square.left(), square.center().y() - 3, 100, 6}, 4.0,
             QStringLiteral("100 mm × 100 mm"), Qt::AlignCenter, true, kMarkBlack);
    // Measured between outer edges, which relies on corners 0, 1 and 2 being top left, top right
    // and bottom left.
    const double corners = g.corners[1].box.right() - g.corners[0].box.left;
    const double cornersDown = g.corners[2].box.bottom() - g.corners[0].box.top;
    // The figures get a decimal comma, as Turkish text uses. Only the second line goes through
    // arg(), so the "%100" in the third is printed as it stands.
    const QStringList lines{
        QStringLiteral("Karenin her kenarı cetvelle ölçüldüğünde 100 mm olmalıdır."),
        QStringLiteral("Köşe işaretlerinin dış kenarları arası: enine %1 mm, boyuna %2 mm.")
            .arg(QString::number(corners, 'f', 1).replace(u'.', u','),
                 QString::number(cornersDown, 'f', 1).replace(u'.', u',')),
        QStringLiteral("Ölçüler farklıysa yazıcı sayfayı ölçeklemiştir: yazdırırken "
                       "\"Sayfaya sığdır\" kapalı, ölçek %100 olsun."),
    };
    for (qsizetype i = 0; i < lines.size(); ++i)
        drawText(p, {left, 170 + 6.0 * double(i), 175, 5}, 3.2, lines[i],
                 Qt::AlignLeft | Qt::AlignVCenter, false, kMarkBlack);
    p.restore();
}

}  // namespace varnel::sheet
