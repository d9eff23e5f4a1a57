// Random sheets and random garbage through every decoder.

#include <gtest/gtest.h>

#include <QString>
#include <climits>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "decode/decoders.h"
#include "decode/marks.h"

using namespace varnel;

namespace {

// Turns a QString into UTF-8 so that a failed ASSERT_EQ prints the decoded text in readable form.
std::string s(const QString& text) {
    return text.toStdString();
}

// The decoding rules cell by cell, the slow way: every cell of the window is read.
enum class Shape { T, H, C, M, K };

// One window for slowDecode. Bounds are one-based and inclusive, x counts lines and y counts
// positions. A level must exceed `t` to be a mark, and `step` must be positive because the loops
// add it and divide by it.
struct Args {
    int x1, x2, y1, y2, t, step;
    QString set;
};

// Reads the window without clipping it to the table, so `Matrix::level` is also asked for cells
// outside it and has to answer for them. `sr410` matters for shape M alone, where the two tables
// differ in leading blanks and in the empty result.
template <typename Matrix>
QString slowDecode(const Matrix& m, const DecodeOptions& o, Shape shape, bool sr410,
                   const Args& a) {
    const auto level = [&](long long x, long long y) {
        return m.level(static_cast<int>(y - 1), static_cast<int>(x - 1));
    };
    // The limit makes strong marks equal: with UpperLimit 7, levels 9 and 12 both become 7 and
    // then tie in `single`. An UpperLimitOn other than 1 leaves levels as they are.
    const auto limited = [&](int v) {
        return o.UpperLimitOn == 1 && v >= o.UpperLimit ? o.UpperLimit : v;
    };
    // Takes a one-based index that may be fractional. nearbyint rounds halves to the even number
    // by default, so 3.5 gives 4 and 8.5 gives 8. An index outside the set gives an empty text,
    // not a blank, so a marked cell can add nothing to the result.
    const auto charAt = [&](double index) {
        const long long k = static_cast<long long>(std::nearbyint(index));
        return k >= 1 && k <= a.set.size() ? a.set.mid(static_cast<qsizetype>(k - 1), 1)
                                           : QString();
    };
    // Starts at the threshold with the blank symbol, which stays if no cell of the row replaces
    // it.
    struct Row {
        int best;
        QString text;
    };
    // The order of limit and threshold shows when both are equal. With t 7, UpperLimit 7 and level
    // 9, limiting first gives 7, which is not above t, and the row stays blank. Limiting
    // afterwards lets 9 pass, then turns it into 7, which equals the starting `best` and gives the
    // multi-mark symbol.
    const auto single = [&](Row& row, int v, double index, bool limitFirst) {
        if (limitFirst) v = limited(v);
        if (v <= a.t) return;
        if (!limitFirst) v = limited(v);
        // A stronger mark later in the row also replaces a multi-mark symbol: levels 8, 8, 10 end
        // with the character of the 10.
        if (v > row.best) {
            row.best = v;
            row.text = charAt(index);
        } else if (v == row.best) {
            row.text = o.MultiMarkSymbol;
        }
    };
    QString text;
    switch (shape) {
        // One result per line, with the position choosing the character. A window whose y2 is
        // below y1 still gives one BlankSymbol for each line.
        case Shape::T:
            for (long long x = a.x1; x <= a.x2; ++x) {
                Row row{a.t, o.BlankSymbol};
                for (long long y = a.y1; y <= a.y2; y += a.step)
                    single(row, level(x, y), double(y - a.y1) / a.step + 1, true);
                text += row.text;
            }
            break;
        // The same reading turned by a quarter: one result per position, with the line choosing
        // the character. Here the threshold is tested before the limit.
        case Shape::H:
            for (long long y = a.y1; y <= a.y2; ++y) {
                Row row{a.t, o.BlankSymbol};
                for (long long x = a.x1; x <= a.x2; x += a.step)
                    single(row, level(x, y), double(x - a.x1) / a.step + 1, false);
                text += row.text;
            }
            break;
        // The whole window is one row, so two equally strong marks on different lines also make a
        // multi-mark. The step divides the part of the index that comes from the line, not the
        // offset within it: five positions at step 2 put the second line's first cell at 5 / 2 + 0
        // + 1 = 3.5, which rounds to 4.
        case Shape::K: {
            Row row{a.t, o.BlankSymbol};
            for (long long x = a.x1; x <= a.x2; ++x)
                for (long long y = a.y1; y <= a.y2; y += a.step)
                    single(row, level(x, y),
                           double((a.y2 - a.y1 + 1) * (x - a.x1)) / a.step + double(y - a.y1) + 1,
                           true);
            text = row.text;
            break;
        }
        case Shape::C:
            for (long long x = a.x1; x <= a.x2; ++x)
                for (long long y = a.y1; y <= a.y2; y += a.step) {
                    // In a window one position wide the characters run along x, which advances by
                    // one whatever the step is. Step 2 gives the indexes 1, 1.5, 2, 2.5, 3, so
                    // five marked cells with the set ABCDE read "ABBBC".
                    const double index = a.y1 == a.y2 ? double(x - a.x1) / a.step + 1
                                                      : double(y - a.y1) / a.step + 1;
                    text += level(x, y) > a.t ? charAt(index) : QStringLiteral(" ");
                }
            break;
        case Shape::M:
            // Each cell adds its own character or a space, so several marks on one position all
            // appear. The step plays no part here.
            for (long long y = a.y1; y <= a.y2; ++y) {
                if (sr410) text += o.BlankSymbol;
                for (long long x = a.x1; x <= a.x2; ++x) {
                    const int v = level(x, y);
                    text += v > a.t && limited(v) > a.t ? charAt(double(x - a.x1 + 1))
                                                        : QStringLiteral(" ");
                }
            }
            break;
    }
    if (shape == Shape::C || shape == Shape::M) {
        // The width is the difference of the bounds, one less than the number of cells. Five
        // marked cells at positions 1 to 5 of one line, with step 1 and the set AB, give "AB",
        // padded to four characters and not five.
        const long long width = a.y1 == a.y2 ? a.x2 - a.x1 : a.y2 - a.y1;
        while (text.size() < width) text += u' ';
        if (shape == Shape::M && !sr410 && text.isEmpty()) text = QStringLiteral(" ");
    }
    return text;
}

// Clears the table before marking, so nothing of the previous sheet remains. The coordinates drawn
// here are zero-based, unlike those in Args.
template <typename Matrix>
void scatter(Matrix& m, std::mt19937& rng, int maxLevel) {
    m.clear();
    std::uniform_int_distribution<int> position(0, Matrix::kPositions - 1);
    std::uniform_int_distribution<int> line(0, Matrix::kLines - 1);
    std::uniform_int_distribution<int> level(0, maxLevel);
    for (int i = 0; i < 400; ++i) m.set(position(rng), line(rng), level(rng));
}

// Both ends are included, and `lo` must not exceed `hi`.
int pick(std::mt19937& rng, int lo, int hi) {
    return std::uniform_int_distribution<int>(lo, hi)(rng);
}

// Returns a reference into `values`, which must not be empty and must outlive the use of the
// result.
template <typename T>
const T& oneOf(std::mt19937& rng, const std::vector<T>& values) {
    return values[static_cast<std::size_t>(pick(rng, 0, static_cast<int>(values.size()) - 1))];
}

}  // namespace

// Windows of every size, inside the table, across its edges and beyond it, decoded with and
// without the limit, against the cell-by-cell reading.
// Windows about the table, and windows reaching hundreds of cells beyond it on every side,
// whose rows outside the table are read once a stretch (their texts stay below the cap).
TEST(RandomSheets, DecodersAgreeWithACellByCellReading) {
    // `margin` is how far a window may start outside the table; `lines` and `positions` limit how
    // far it extends from there.
    struct Reach {
        int rounds, margin, lines, positions;
    };
    // The far-reaching windows get fewer rounds because the slow reading visits each cell, up to
    // 301 lines by 151 positions in one window.
    for (const Reach reach : {Reach{3000, 5, 40, 20}, Reach{300, 400, 300, 150}}) {
        // The fixed seed makes the draws repeatable with the same standard library, so the round
        // number in a failure message leads back to the same case.
        std::mt19937 rng(20261222);
        MarkGrid usb;
        Sr410Marks sr;
        const std::vector<QString> sets = {QStringLiteral("ABCDE"), QStringLiteral("AB"), QString(),
                                           QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ")};
        // Symbols of no, one and two characters make the length of a text differ from its number
        // of rows.
        const std::vector<QString> symbols = {QStringLiteral("*"), QString(), QStringLiteral("xy")};
        for (int round = 0; round < reach.rounds; ++round) {
            if (round % 50 == 0) {
                scatter(usb, rng, 255);
                scatter(sr, rng, 15);
            }
            DecodeOptions o;
            o.MultiMarkSymbol = oneOf(rng, symbols);
            o.BlankSymbol = oneOf(rng, symbols);
            o.UpperLimitOn = pick(rng, 0, 1);
            // This range overlaps the thresholds drawn below, so limits below, at and above `t`
            // all occur.
            o.UpperLimit = pick(rng, 0, 12);
            const bool onSr = pick(rng, 0, 1) == 1;
            const int lines = onSr ? Sr410Marks::kLines : MarkGrid::kLines;
            const int positions = onSr ? Sr410Marks::kPositions : MarkGrid::kPositions;
            Args a;
            a.x1 = pick(rng, -reach.margin, lines + reach.margin);
            // A draw of -2 or -1 puts x2 before x1, which tests windows without any line.
            a.x2 = a.x1 + pick(rng, -2, reach.lines);
            a.y1 = pick(rng, -reach.margin, positions + reach.margin);
            // About a quarter of the windows are forced to a single position, for which shape C
            // changes its index and shapes C and M their padding width.
            a.y2 = pick(rng, 0, 3) == 0 ? a.y1 : a.y1 + pick(rng, -2, reach.positions);
            // The temporary vector lives until the end of this statement, long enough for the
            // chosen value to be copied. With -1, even a cell of level 0 counts as marked.
            a.t = oneOf(rng, std::vector<int>{-1, 0, 3, 7, 9});
            a.step = pick(rng, 1, 4);
            a.set = oneOf(rng, sets);
            const auto shape = static_cast<Shape>(pick(rng, 0, 4));
            // Stays empty because slowDecode has no counterpart for this argument.
            const QString D;
            QString fast, slow;
            if (onSr) {
                slow = slowDecode(sr, o, shape, true, a);
                switch (shape) {
                    case Shape::T:
                        fast = SR410TsCoz(sr, o, a.x1, a.x2, a.y1, a.y2, a.t, a.set, D, a.step);
                        break;
                    case Shape::H:
                        fast = SR410HrCoz(sr, o, a.x1, a.x2, a.y1, a.y2, a.t, a.set, D, a.step);
                        break;
                    case Shape::C:
                        fast =
                            SR410TsCozCoklu(sr, o, a.x1, a.x2, a.y1, a.y2, a.t, a.set, D, a.step);
                        break;
                    case Shape::M:
                        // The decoders of this shape take no step, so 1 is set for the failure
                        // message as well.
                        a.step = 1;
                        slow = slowDecode(sr, o, shape, true, a);
                        fast = SR410HrCozCoklu(sr, o, a.x1, a.x2, a.y1, a.y2, a.t, a.set, D);
                        break;
                    case Shape::K:
                        continue;  // no box decoder for this table
                }
            } else {
                slow = slowDecode(usb, o, shape, false, a);
                switch (shape) {
                    case Shape::T:
                        fast = USB_Ts_Coz(usb, o, a.x1, a.x2, a.y1, a.y2, a.t, a.set, D, a.step);
                        break;
                    case Shape::H:
                        fast = USB_Hr_Coz(usb, o, a.x1, a.x2, a.y1, a.y2, a.t, a.set, D, a.step);
                        break;
                    case Shape::C:
                        fast =
                            USB_Ts_Coz_Coklu(usb, o, a.x1, a.x2, a.y1, a.y2, a.t, a.set, D, a.step);
                        break;
                    case Shape::M:
                        a.step = 1;
                        slow = slowDecode(usb, o, shape, false, a);
                        fast = USB_Hr_Coz_Coklu(usb, o, a.x1, a.x2, a.y1, a.y2, a.t, a.set, D);
                        break;
                    case Shape::K:
                        fast = USB_Kutu_Coz(usb, o, a.x1, a.x2, a.y1, a.y2, a.t, a.set, D, a.step);
                        break;
                }
            }
            ASSERT_EQ(s(fast), s(slow))
                << "round " << round << " shape " << static_cast<int>(shape)
                << (onSr ? " SR-410" : " USB") << " window " << a.x1 << ".." << a.x2 << " x "
                << a.y1 << ".." << a.y2 << " step " << a.step << " t " << a.t;
        }
    }
}

// Whatever a broken form or a noisy line holds, every decoder returns a bounded text.
TEST(RandomGarbage, EveryDecoderReturnsABoundedText) {
    std::mt19937 rng(1254);
    MarkGrid usb;
    Sr410Marks sr;
    scatter(usb, rng, 255);
    scatter(sr, rng, 15);
    // The extremes give widths that do not fit an int, such as INT_MAX - INT_MIN. The bounds are
    // drawn independently, so reversed windows are common too.
    const std::vector<int> coordinates = {INT_MIN, -32768, -40000, -1,    0,     1,
                                          2,       16,     47,     48,    49,    117,
                                          155,     156,    1000,   32767, 40000, INT_MAX};
    // Zero and negative steps would keep slowDecode's loops from ending, so this test checks
    // lengths and not the texts themselves.
    const std::vector<int> steps = {INT_MIN, -3, 0, 1, 2, 7, 10, 32767, INT_MAX};
    const std::vector<int> thresholds = {INT_MIN, -1000, -1, 0, 7, 15, 16, 255, 1000, INT_MAX};
    // The text of 300 characters also serves as blank and multi-mark symbol, where a few rows are
    // enough to produce a very long result.
    const std::vector<QString> texts = {QString(),
                                        QStringLiteral(" "),
                                        QStringLiteral("~"),
                                        QStringLiteral("ABCDE"),
                                        QStringLiteral("a~b~c"),
                                        QString(300, u'Q'),
                                        QStringLiteral("xy")};
    const std::vector<QString> hex = {QString(),
                                      QStringLiteral("0"),
                                      QStringLiteral("7"),
                                      QStringLiteral("F"),
                                      QStringLiteral("10"),
                                      QStringLiteral("FFFFFFFF"),
                                      QStringLiteral("zz"),
                                      QStringLiteral("-1")};
    const std::vector<QString> widths = {QString(),
                                         QStringLiteral("0"),
                                         QStringLiteral("3"),
                                         QStringLiteral("-5"),
                                         QStringLiteral("2000"),
                                         QStringLiteral("99999999999"),
                                         QStringLiteral("x")};
    const std::vector<QString> digits = {QString(),           QStringLiteral("1"),
                                         QStringLiteral("2"), QStringLiteral("3"),
                                         QStringLiteral("9"), QStringLiteral("12")};
    // QStringLiteral takes its length from the literal, so the embedded null character stays in
    // the text and can be drawn. The slash appears twice and is drawn twice as often as the
    // others.
    const QString lineChars = QStringLiteral("/0123456789:;<=>? !~\u00ff\u0000A/");
    const auto coordinate = [&] {
        return pick(rng, 0, 2) == 0 ? pick(rng, -50, 200) : oneOf(rng, coordinates);
    };
    for (int round = 0; round < 800; ++round) {
        DecodeOptions o;
        o.reversed = pick(rng, 0, 1) == 1;
        o.doubleSidedPaper = pick(rng, 0, 1) == 1;
        o.MultiMarkSymbol = oneOf(rng, texts);
        o.BlankSymbol = oneOf(rng, texts);
        // The flag is an int, so values besides 0 and 1 are tried as well.
        o.UpperLimitOn = pick(rng, -1, 2);
        o.UpperLimit = oneOf(rng, thresholds);
        const int x1 = coordinate(), x2 = coordinate(), y1 = coordinate(), y2 = coordinate();
        const int t = oneOf(rng, thresholds), step = oneOf(rng, steps);
        const QString& set = oneOf(rng, texts);
        const QString& D = oneOf(rng, digits);
        QString line;
        for (int i = pick(rng, 0, 300); i > 0; --i)
            line += lineChars[pick(rng, 0, static_cast<int>(lineChars.size()) - 1)];
        const QString& threshold = oneOf(rng, hex);
        const QString& Uz1 = oneOf(rng, widths);

        const QString results[] = {
            USB_Ts_Coz(usb, o, x1, x2, y1, y2, t, set, D, step),
            USB_Hr_Coz(usb, o, x1, x2, y1, y2, t, set, D, step),
            USB_Ts_Coz_Coklu(usb, o, x1, x2, y1, y2, t, set, D, step),
            USB_Hr_Coz_Coklu(usb, o, x1, x2, y1, y2, t, set, D),
            USB_Kutu_Coz(usb, o, x1, x2, y1, y2, t, set, D, step),
            SR410TsCoz(sr, o, x1, x2, y1, y2, t, set, D, step),
            SR410HrCoz(sr, o, x1, x2, y1, y2, t, set, D, step),
            SR410TsCozCoklu(sr, o, x1, x2, y1, y2, t, set, D, step),
            SR410HrCozCoklu(sr, o, x1, x2, y1, y2, t, set, D),
        };
        for (const QString& r : results) ASSERT_LE(r.size(), kMaxWindowText) << "round " << round;

        // A serial line is bounded by its own length, the width and the symbols.
        const qsizetype bound =
            (line.size() + 32768) * (o.MultiMarkSymbol.size() + o.BlankSymbol.size() + 1);
        const QString serial[] = {
            Ts_Coz(o, threshold, line, set, D),
            Ts_Coz_Coklu(o, threshold, line, set, D),
            Kr_Coz(o, threshold, Uz1, QStringLiteral("K"), line, set, D),
            Hr_Coz(o, threshold, Uz1, QStringLiteral("H"), line, set, D),
        };
        for (const QString& r : serial) ASSERT_LE(r.size(), bound) << "round " << round;

        // `replace` changes `line` itself, so this has to follow the serial decoders and the
        // bound. The table filled here is what the SR410 decoders read in the next round; the
        // scattered marks serve the first.
        fillSr410Marks(sr, line.replace(u'/', u'\r'));
    }
}
