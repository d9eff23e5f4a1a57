/*
 * Computes the printed sheet of a form in two passes over its windows. The first pass refuses
 * windows that do not fit and finds the highest position in use; from that and the number of
 * reading lines come the pitches, and from these the line and position centres, the bubble size
 * and the marks. The second pass places bubbles and bar code areas on the front or back side with
 * those centres. Both sides share one grid, so the first pass has to cover all windows before
 * anything is placed.
 */
#include "sheet/sheet_geometry.h"

#include <QLocale>
#include <QRegularExpression>
#include <algorithm>
#include <set>

#include "formdef/window_reading.h"

namespace varnel::sheet {
namespace {

// The page's frame, in millimetres. Office printers leave 4 to 6 mm of every edge unprinted.
constexpr double kMargin = 7;
constexpr double kCornerSize = 6;
constexpr double kTrackLength = 5;  // a timing bar across, a position mark down
// Taller than the QR code, which hangs from the same top margin: the code ends at 29 mm and the
// grid starts at 37 mm.
constexpr double kHeaderHeight = 27;
constexpr double kQrSize = 22;
// Room left of the first position for the question numbers of the rows.
constexpr double kNumberRoom = 7;
// The grid's pitch: at most that of a dedicated reader's sheet, at least what a pencil can
// still fill without touching the next bubble.
constexpr double kMaxLinePitch = 4.6;
constexpr double kMaxPositionPitch = 6.0;
constexpr double kMinPitch = 3.2;
constexpr int kMaxPositions = 48;

// One decimal and a decimal comma for the Turkish messages: 3.0625 becomes "3,1".
QString mmText(double mm) {
    return QString::number(mm, 'f', 1).replace(u'.', u',');
}

QString windowName(const FormDefinition& form, int i) {
    const QString name = form.window(i).FieldName.trimmed();
    return name.isEmpty() ? QStringLiteral("Pencere %1").arg(i)
                          : QStringLiteral("Pencere %1 (%2)").arg(i).arg(name);
}

enum class Use { None, Bubbles, Barcode };

// Decides whether a window takes part in the sheet at all; both passes of layoutSheet() ask it, so
// they agree on which windows count. kind() is tested before Tip, so an "A" window is a bar code
// whatever its Tip, and an "R" window is left out on the front but goes on to the Tip tests on the
// back.
Use windowUse(const FormDefinition& form, int i) {
    const WindowDef& w = form.window(i);
    const bool back = isBackWindow(form, i);
    const QChar kind = w.kind();
    if (kind == u'A') return Use::Barcode;
    if (kind == u'D' || (kind == u'R' && !back)) return Use::None;  // typed at batch start
    if (w.Tip == u"T" || w.Tip == u"H" || w.Tip == u"C" || w.Tip == u"M") return Use::Bubbles;
    if (w.Tip == u"K" && !back) return Use::Bubbles;  // the box decoder reads the front only
    return Use::None;
}

// Question numbers start at the first number of a name ending "21-40" when the range has
// as many numbers as the window has rows.
int firstQuestion(const QString& name, int rows) {
    static const QRegularExpression range(QStringLiteral("(\\d+)\\s*-\\s*(\\d+)\\s*$"));
    const QRegularExpressionMatch m = range.match(name);
    if (!m.hasMatch()) return 1;
    const int from = m.captured(1).toInt(), to = m.captured(2).toInt();
    // "Matematik 21-40" on 20 rows gives 40 - 21 + 1 = 20, so numbering starts at 21; on 25 rows
    // the range does not match and numbering starts at 1.
    return to - from + 1 == rows ? from : 1;
}

// A "~" list's labels print inside their bubbles when they are that short; else by their
// initials when those tell them apart, else by their numbers, and spelt out by the name.
void styleLabels(WindowArea& area, std::vector<Bubble>& bubbles, std::size_t first) {
    // Bubbles before `first` belong to earlier windows and stay untouched. The labels are kept in
    // the order they first occur, which is also the order of their numbers and of the legend.
    QStringList distinct;
    for (std::size_t b = first; b < bubbles.size(); ++b)
        if (!distinct.contains(bubbles[b].label)) distinct << bubbles[b].label;
    bool short_ = true;
    // One label of more than two characters is enough to restyle the whole window, its short
    // labels included.
    for (const QString& l : distinct) short_ = short_ && l.size() <= 2;
    if (short_) return;
    // Turkish casing keeps "i" and "ı" apart as "İ" and "I"; other rules would merge them and make
    // two initials look the same.
    const QLocale turkish(QLocale::Turkish, QLocale::Turkey);
    QStringList initials;
    for (const QString& l : distinct) initials << turkish.toUpper(l.left(1));
    // "Kız" and "Erkek" give K and E; "Orta" and "Olumsuz" would both give O, so the window falls
    // back to 1 and 2.
    const bool unique = QSet<QString>(initials.begin(), initials.end()).size() == initials.size();
    area.labels = unique ? LabelStyle::Initials : LabelStyle::Numbers;
    for (qsizetype k = 0; k < distinct.size(); ++k) {
        const QString mark = unique ? initials[k] : QString::number(k + 1);
        area.legend << mark + u' ' + distinct[k];
    }
    for (std::size_t b = first; b < bubbles.size(); ++b) {
        const qsizetype k = distinct.indexOf(bubbles[b].label);
        bubbles[b].mark = unique ? initials[k] : QString::number(k + 1);
    }
}

struct Frame {
    double width, height;
    double gridLeft, gridRight, gridTop, gridBottom;
};

// The grid is what the margin, the number column, the header, the timing bars and the position
// marks leave free. On A4 it runs from 16 to 195 mm across and from 37 to 282 mm down, 179 by 245
// mm.
Frame frameOf(Paper paper) {
    const PointMm size = paperSize(paper);
    return {size.x,
            size.y,
            kMargin + 2 + kNumberRoom,
            size.x - kMargin - kTrackLength - 3,
            kMargin + kHeaderHeight + 3,
            size.y - kMargin - kTrackLength - 3};
}

}  // namespace

PointMm paperSize(Paper paper) {
    return paper == Paper::Letter ? PointMm{215.9, 279.4} : PointMm{210, 297};
}

QString paperName(Paper paper) {
    return paper == Paper::Letter ? QStringLiteral("Letter") : QStringLiteral("A4");
}

SheetLayout layoutSheet(const FormDefinition& form, const SheetOptions& options) {
    SheetLayout out;
    // out.sheet is set only at the very end, so a refused layout always returns with the sheet
    // empty and the reason in error.
    auto refuse = [&out](const QString& why) {
        out.error = why;
        return out;
    };
    const int L = form.ReadingLineCount;
    if (L < 1)
        return refuse(QStringLiteral("Formun okuma satırı sayısı %1: kağıda zamanlama izi "
                                     "çizilemez.")
                          .arg(L));
    // Which windows the sheet shows, and how far they reach.
    int positions = 0;
    bool any = false;
    for (int i = 1; i <= form.WindowCount; ++i) {
        const Use use = windowUse(form, i);
        if (use == Use::None) continue;
        const WindowDef& w = form.window(i);
        // Tested before the limits below, so an empty range never makes the form refused, wherever
        // it lies.
        if (w.x1 > w.x2 || w.y1 > w.y2) continue;  // reads nothing
        if (w.x1 < 1 || w.y1 < 1)
            return refuse(QStringLiteral("%1 0. satırda ya da 0. konumda başlıyor; satırlar ve "
                                         "konumlar 1'den başlar.")
                              .arg(windowName(form, i)));
        if (w.x2 > L)
            return refuse(QStringLiteral("%1 %2. okuma satırına uzanıyor; form %3 okuma satırı "
                                         "gösteriyor.")
                              .arg(windowName(form, i))
                              .arg(w.x2)
                              .arg(L));
        if (w.y2 > kMaxPositions)
            return refuse(QStringLiteral("%1 %2. konuma uzanıyor; kağıtta en çok %3 konum var.")
                              .arg(windowName(form, i))
                              .arg(w.y2)
                              .arg(kMaxPositions));
        // The maximum runs over front and back windows alike, as both sides are printed on the
        // same grid.
        positions = std::max(positions, w.y2);
        any = true;
    }
    if (!any)
        return refuse(
            QStringLiteral("Formda kağıttan okunan pencere yok: basılacak yuvarlak "
                           "yok."));

    const Frame f = frameOf(options.paper);
    const QString paper = paperName(options.paper);
    // On A4 up to 53 lines keep the full 4.6 mm; 60 lines get 245 / 60 = 4.08 mm. 80 lines would
    // get 3.06 mm and are refused, with 76 named as the most that fit.
    const double linePitch = std::min(kMaxLinePitch, (f.gridBottom - f.gridTop) / L);
    if (linePitch < kMinPitch)
        return refuse(QStringLiteral("Formun %1 okuma satırı %2 sayfanın boyuna sığmıyor: satır "
                                     "aralığı %3 mm olur, okunaklı bir kağıt için en az %4 mm "
                                     "gerekir (en çok %5 satır).")
                          .arg(L)
                          .arg(paper, mmText(linePitch), mmText(kMinPitch))
                          .arg(static_cast<int>((f.gridBottom - f.gridTop) / kMinPitch)));
    // On A4 up to 29 positions keep the full 6 mm, and 48 positions get 179 / 48 = 3.73 mm.
    const double positionPitch =
        std::min(kMaxPositionPitch, (f.gridRight - f.gridLeft) / positions);
    if (positionPitch < kMinPitch)
        return refuse(QStringLiteral("Formun %1 konumu %2 sayfanın enine sığmıyor: konum aralığı "
                                     "%3 mm olur, en az %4 mm gerekir.")
                          .arg(positions)
                          .arg(paper, mmText(positionPitch), mmText(kMinPitch)));

    SheetGeometry g;
    g.paper = options.paper;
    g.pageWidth = f.width;
    g.pageHeight = f.height;
    g.turned = form.reversed();
    g.lines = L;
    g.positions = positions;
    g.linePitch = linePitch;
    g.positionPitch = positionPitch;
    const double gridWidth = positions * positionPitch;
    // A grid narrower than the room is centred: 20 positions at 6 mm take 120 of 179 mm on A4, so
    // the grid starts at 16 + 29.5 = 45.5 mm.
    const double gridLeft = f.gridLeft + (f.gridRight - f.gridLeft - gridWidth) / 2;
    g.grid = {gridLeft, f.gridTop, gridWidth, L * linePitch};
    for (int l = 1; l <= L; ++l)
        g.lineY.push_back(f.gridTop + ((g.turned ? L - l : l - 1) + 0.5) * linePitch);
    for (int p = 1; p <= positions; ++p)
        g.positionX.push_back(gridLeft +
                              ((g.turned ? positions - p : p - 1) + 0.5) * positionPitch);
    // The factors below 1 leave a gap between neighbouring bubbles. At pitches of 4.6 and 6 mm a
    // bubble is 3.04 mm high and 4.44 mm wide, with type 1.88 mm high.
    g.bubbleHeight = std::min(0.66 * linePitch, 3.2);
    g.bubbleWidth = std::min({0.74 * positionPitch, 5.0, 1.6 * g.bubbleHeight});
    g.labelSize = 0.62 * std::min(g.bubbleHeight, g.bubbleWidth);

    // The bars are centred on lineY, so each one is level with its line's bubbles, and
    // timingBars[0] is the lowest bar on a turned form. Their height stays at 1.8 mm or less: 0.42
    // of a 4.6 mm pitch would be 1.93 mm.
    const double barHeight = std::min(0.42 * linePitch, 1.8);
    for (int l = 1; l <= L; ++l)
        g.timingBars.push_back({f.width - kMargin - kTrackLength, g.lineY[l - 1] - barHeight / 2,
                                kTrackLength, barHeight});
    const double markWidth = std::min(0.42 * positionPitch, 1.8);
    for (int p = 1; p <= positions; ++p)
        g.positionMarks.push_back({g.positionX[p - 1] - markWidth / 2,
                                   f.height - kMargin - kTrackLength, markWidth, kTrackLength});
    const double far = f.width - kMargin - kCornerSize, low = f.height - kMargin - kCornerSize;
    // Placed by the page, not by g.turned: the square is top left on a turned form as well.
    g.corners = {{CornerShape::Square, {kMargin, kMargin, kCornerSize, kCornerSize}},
                 {CornerShape::Disc, {far, kMargin, kCornerSize, kCornerSize}},
                 {CornerShape::Frame, {kMargin, low, kCornerSize, kCornerSize}},
                 {CornerShape::Triangle, {far, low, kCornerSize, kCornerSize}}};
    // On A4 the code starts at 197 - 4 - 22 = 171 mm, which leaves the header 149 mm, from 17 to
    // 166 mm.
    g.qr = {far - 4 - kQrSize, kMargin, kQrSize, kQrSize};
    const double headerLeft = kMargin + kCornerSize + 4;
    g.header = {headerLeft, kMargin, g.qr.left - 5 - headerLeft, kHeaderHeight};

    // Affects only how windowReading() assigns characters; the number of sides below depends on
    // the form alone.
    const bool P = options.doubleSidedPaper.value_or(form.FirstBackWindow >= 1);
    g.sides.resize(form.FirstBackWindow >= 1 ? 2 : 1);
    g.sides[0].back = false;
    if (g.sides.size() == 2) g.sides[1].back = true;
    // Cells already given a bubble, kept apart for front and back because the same cell may be
    // used on both.
    std::set<std::pair<int, int>> taken[2];
    for (int i = 1; i <= form.WindowCount; ++i) {
        const Use use = windowUse(form, i);
        const WindowDef& w = form.window(i);
        // The same skips as in the first pass, so the lines and positions of a window that gets
        // past here were checked there.
        if (use == Use::None || w.x1 > w.x2 || w.y1 > w.y2) continue;
        const int s = isBackWindow(form, i) ? 1 : 0;
        SheetSide& side = g.sides[static_cast<std::size_t>(s)];
        WindowArea area;
        area.window = i;
        area.name = w.FieldName.trimmed();
        auto cellBox = [&g](int line, int position) {
            const PointMm c = g.cellCentre(line, position);
            return BoxMm{c.x - g.positionPitch / 2, c.y - g.linePitch / 2, g.positionPitch,
                         g.linePitch};
        };
        // Grows the area to take in a box. A width of 0 means nothing is in it yet; without that
        // case the area would stretch to the page's corner at 0, 0.
        auto extend = [&area](const BoxMm& b) {
            if (area.area.width == 0) {
                area.area = b;
                return;
            }
            const double l = std::min(area.area.left, b.left), t = std::min(area.area.top, b.top);
            const double r = std::max(area.area.right(), b.right());
            const double bo = std::max(area.area.bottom(), b.bottom());
            area.area = {l, t, r - l, bo - t};
        };
        if (use == Use::Barcode) {
            area.kind = AreaKind::Barcode;
            // Two opposite corner cells are enough for the whole rectangle. On a turned form the
            // first is the lower right one, which extend() handles since it takes minima and
            // maxima.
            extend(cellBox(w.x1, w.y1));
            extend(cellBox(w.x2, w.y2));
            side.windows.push_back(std::move(area));
            continue;
        }
        area.box = w.Tip == u"K";
        const WindowReading reading = windowReading(form, w, P);
        const bool tilde = w.Cozx.contains(u'~');
        const QStringList labels = tilde ? labelList(w.Cozx) : QStringList();
        const std::size_t first = side.bubbles.size();
        std::set<int> linesWithBubbles;
        for (const WindowCell& c : windowCells(w)) {
            if (c.index < 1 || c.index > reading.set.size()) continue;  // selects nothing
            QString label = reading.set.mid(c.index - 1, 1);
            if (tilde) {
                // In a "~" window the character of the set is only a key: its place in
                // letterList() picks the label, and a place past the end of the list gets no
                // bubble.
                const qsizetype k = letterList().indexOf(label);
                if (k < 0 || k >= labels.size()) continue;
                label = labels[k].trimmed();
            }
            if (label.trimmed().isEmpty()) continue;  // a mark there reads as blank
            // Where windows overlap, the first one in form order keeps the cell and later ones
            // print nothing there.
            if (!taken[s].insert({c.line, c.position}).second) continue;
            // The mark starts out equal to the label; styleLabels() replaces it when the labels
            // are too long to print inside.
            side.bubbles.push_back(
                {i, c.line, c.position, g.cellCentre(c.line, c.position), label, label});
            extend(cellBox(c.line, c.position));
            linesWithBubbles.insert(c.line);
        }
        // A window left without bubbles is not listed on the side at all.
        if (side.bubbles.size() == first) continue;
        if (tilde) styleLabels(area, side.bubbles, first);
        if (area.box) {
            // The frame stands a millimetre clear of the outlines; the area takes it in.
            BoxMm bounds = g.bubbleBox(side.bubbles[first].centre);
            for (std::size_t b = first; b < side.bubbles.size(); ++b) {
                const BoxMm one = g.bubbleBox(side.bubbles[b].centre);
                const double l = std::min(bounds.left, one.left), t = std::min(bounds.top, one.top);
                bounds = {l, t, std::max(bounds.right(), one.right()) - l,
                          std::max(bounds.bottom(), one.bottom()) - t};
            }
            area.frame = {bounds.left - 1.0, bounds.top - 0.95, bounds.width + 2.0,
                          bounds.height + 1.9};
            // Takes the area 0.2 mm past the frame on every side, where the frame reaches further
            // than the cells.
            extend({area.frame.left - 0.2, area.frame.top - 0.2, area.frame.width + 0.4,
                    area.frame.height + 0.4});
        }
        // One character a line: the rows are questions, numbered in the text's order.
        const bool perLine = w.Tip == u"T";
        // A window of a single line gets no number.
        if (perLine && w.x2 > w.x1) {
            const int rows = w.x2 - w.x1 + 1;
            const int from = firstQuestion(area.name, rows);
            for (int line : linesWithBubbles) {
                const int r = line - w.x1;
                area.rowNumbers.push_back({line, from + (reading.textReversed ? rows - 1 - r : r)});
            }
        }
        side.windows.push_back(std::move(area));
    }
    out.sheet = std::move(g);
    return out;
}

}  // namespace varnel::sheet
