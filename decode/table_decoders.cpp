// The decoders of the two mark tables. The USB and SR-410 twins run the same code; what
// tells them apart is their line in the decoder table below.

#include <algorithm>
#include <cstdint>
#include <limits>

#include "decode/charset.h"
#include "decode/decoders.h"
#include "decode/reversal.h"
#include "decode/text_buffer.h"
#include "decode/window_walk.h"

namespace varnel {
namespace {

enum class Shape {
    PerLine,          // T: one character per line
    PerPosition,      // H: one character per position
    EveryOfLine,      // C: every bubble of every line
    EveryOfPosition,  // M: every bubble of every position
    Box,              // K: one character for the whole box
};

enum class Limit {
    BeforeThreshold,    // the limit is applied, then the threshold tested
    AfterThreshold,     // the threshold is tested on the raw level, then the limit applied
    BetweenThresholds,  // marked when above the threshold both before and after the limit
    Ignored,
};

struct TableDecoder {
    Shape shape;
    Limit limit;
    DefaultSet blankSet;
    Reversal set;
    Reversal text;
    bool labelListKeepsSet;   // a Cozx with "~" never has its set reversed
    bool rowsStartWithBlank;  // every row's text begins with BlankSymbol
    bool emptyTextIsBlank;    // an empty result becomes one blank
};

using enum Shape;
using enum Limit;
using enum DefaultSet;

// clang-format off
//                             shape            limit              blank set  set reversed       text reversed      "~"    row=Blank empty=" "
constexpr TableDecoder kUsbTs    {PerLine,         BeforeThreshold,   Choices, {"13", "2", "3"}, {"12", "12", ""},  false, false,    false};
constexpr TableDecoder kSr410Ts  {PerLine,         BeforeThreshold,   Choices, {"13", "2", ""},  {"12", "12", ""},  false, false,    false};
constexpr TableDecoder kUsbHr    {PerPosition,     AfterThreshold,    Letters, {"1", "2", ""},   {"13", "2", "3"},  true,  false,    false};
constexpr TableDecoder kSr410Hr  {PerPosition,     AfterThreshold,    Letters, {"1", "2", ""},   {"13", "2", ""},   false, false,    false};
constexpr TableDecoder kUsbTsC   {EveryOfLine,     Ignored,           Choices, {"1", "2", ""},   {"2", "2", ""},    false, false,    false};
constexpr TableDecoder kSr410TsC {EveryOfLine,     Ignored,           Choices, {"1", "2", ""},   {"2", "2", ""},    false, false,    false};
constexpr TableDecoder kUsbHrM   {EveryOfPosition, BetweenThresholds, Choices, {"1", "2", ""},   {"2", "2", ""},    true,  false,    true};
constexpr TableDecoder kSr410HrM {EveryOfPosition, BetweenThresholds, Choices, {"1", "2", ""},   {"2", "2", ""},    false, true,     false};
constexpr TableDecoder kUsbBox   {Box,             BeforeThreshold,   Choices, {"13", "2", ""},  {"12", "12", ""},  false, false,    false};
// clang-format on

// Window coordinates are the form's 16-bit numbers; a step below 1 is taken as 1.
long long coordinate(int v) {
    return std::clamp<long long>(v, std::numeric_limits<std::int16_t>::min(),
                                 std::numeric_limits<std::int16_t>::max());
}

struct Window {
    long long x1, x2, y1, y2, step;
    Window(int ax1, int ax2, int ay1, int ay2, int Araligi)
        : x1(coordinate(ax1)),
          x2(coordinate(ax2)),
          y1(coordinate(ay1)),
          y2(coordinate(ay2)),
          step(std::max<long long>(1, coordinate(Araligi))) {}
};

// The darkness rules of one decoder for one call.
struct Levels {
    int t;
    bool limitOn;
    int limit;
    int limited(int v) const { return limitOn && v >= limit ? limit : v; }
};

// Single-mark rule: the darkest mark wins, a tie at the darkest level is a multiple mark.
// The winner is kept as its index in the set and looked up once, at the end of the row.
class SingleMark {
  public:
    SingleMark(const Levels& levels, Limit order) : levels_(levels), order_(order) {
        best_ = levels.t;
    }
    void take(int v, long long index) {
        if (order_ == BeforeThreshold) {
            v = levels_.limited(v);
            if (v <= levels_.t) return;
        } else {
            if (v <= levels_.t) return;
            v = levels_.limited(v);
        }
        if (v > best_) {
            best_ = v;
            kind_ = Kind::Char;
            index_ = index;
        } else if (v == best_) {
            kind_ = Kind::Multi;
        }
    }
    // n cells of one level: after two of them the state no longer changes.
    template <typename Index>
    void takeRun(long long k, long long n, int v, Index index) {
        take(v, index(k));
        if (n > 1) take(v, index(k + 1));
    }
    void appendTo(TextBuffer& text, const DecodeOptions& o, const QString& set) const {
        switch (kind_) {
            case Kind::Blank:
                text += o.BlankSymbol;
                break;
            case Kind::Multi:
                text += o.MultiMarkSymbol;
                break;
            case Kind::Char:
                text += setChar(set, index_);
                break;
        }
    }

  private:
    enum class Kind { Blank, Multi, Char };
    Levels levels_;
    Limit order_;
    int best_;
    Kind kind_ = Kind::Blank;
    long long index_ = 0;
};

// Multiple-mark rule: every bubble gives its character when marked, else a blank.
struct MultiMark {
    const Levels& levels;
    Limit order;
    const QString& set;
    TextBuffer& text;

    bool marked(int v) const {
        if (v <= levels.t) return false;
        return order != BetweenThresholds || levels.limited(v) > levels.t;
    }
    void take(int v, long long index) {
        if (marked(v))
            text += setChar(set, index);
        else
            text += u' ';
    }
    // n cells beyond the table from the k-th on, all reading 0. Indexes only grow along a
    // row, so once past the set the rest add nothing.
    template <typename Index>
    void takeRun(long long k, long long n, Index index) {
        if (!marked(0)) {
            const qsizetype room = kMaxWindowText - text.size();
            if (room > 0)
                text.resize(text.size() + static_cast<qsizetype>(std::min<long long>(n, room)),
                            u' ');
            return;
        }
        for (long long i = k; i < k + n; ++i) {
            const long long at = index(i);
            if (at > set.size()) break;
            text += setChar(set, at);
        }
    }
};

// Rows outside the table read 0 in every cell: a stretch of them gives one row's text over
// and over, so it is read once.
bool outsideTable(long long row, long long tableRows) {
    return row < 1 || row > tableRows;
}
// The last row of the stretch outside the table that begins at `row`.
long long outsideStretchEnd(long long row, long long last) {
    return row < 1 ? std::min(last, 0LL) : last;
}

// Rows `first` to `last` through `readRow(out, row)`, a stretch outside the table read once
// where `alike(row)` says its rows all give the text of its first.
template <typename ReadRow, typename Alike>
void readRows(TextBuffer& text, long long first, long long last, long long tableRows,
              const ReadRow& readRow, const Alike& alike) {
    for (long long row = first; row <= last && text.size() < kMaxWindowText;) {
        if (outsideTable(row, tableRows) && alike(row)) {
            const long long end = outsideStretchEnd(row, last);
            TextBuffer one;
            readRow(one, row);
            text.appendRows(one.view(), end - row + 1);
            row = end + 1;
            continue;
        }
        readRow(text, row++);
    }
}

template <typename Matrix>
void singleMarkRows(TextBuffer& text, const Matrix& m, const TableDecoder& d, const Window& w,
                    const Levels& levels, const QString& set, const DecodeOptions& o) {
    const bool perLine = d.shape == PerLine;
    const Along along = perLine ? Along::Positions : Along::Lines;
    const long long tableRows = perLine ? Matrix::kLines : Matrix::kPositions;
    const long long first = perLine ? w.x1 : w.y1;
    const long long last = perLine ? w.x2 : w.y2;
    const Run cells = perLine ? runTo(w.y1, w.y2, w.step) : runTo(w.x1, w.x2, w.step);
    const auto index = [](long long k) { return k + 1; };
    const auto readRow = [&](TextBuffer& out, long long row) {
        SingleMark rule(levels, d.limit);
        walk(
            m, along, row, cells, [&](long long k, int v) { rule.take(v, k + 1); },
            [&](long long k, long long n) { rule.takeRun(k, n, 0, index); });
        rule.appendTo(out, o, set);
    };
    readRows(text, first, last, tableRows, readRow, [](long long) { return true; });
}

template <typename Matrix>
void multiMarkRows(TextBuffer& text, const Matrix& m, const TableDecoder& d, const Window& w,
                   const Levels& levels, const QString& set, const DecodeOptions& o) {
    const bool perLine = d.shape == EveryOfLine;
    const Along along = perLine ? Along::Positions : Along::Lines;
    const long long tableRows = perLine ? Matrix::kLines : Matrix::kPositions;
    const long long first = perLine ? w.x1 : w.y1;
    const long long last = perLine ? w.x2 : w.y2;
    // A C window one position wide numbers its bubbles by line instead.
    const bool byLine = perLine && w.y1 == w.y2;
    const Run cells = perLine ? runTo(w.y1, w.y2, w.step) : runTo(w.x1, w.x2, 1);
    const auto lineIndex = [&](long long row) {
        return roundHalfEven(row - w.x1 + w.step, w.step);
    };
    const auto readRow = [&](TextBuffer& out, long long row) {
        MultiMark rule{levels, d.limit, set, out};
        if (d.rowsStartWithBlank) out += o.BlankSymbol;
        const auto index = [&](long long k) { return byLine ? lineIndex(row) : k + 1; };
        walk(
            m, along, row, cells, [&](long long k, int v) { rule.take(v, index(k)); },
            [&](long long k, long long n) { rule.takeRun(k, n, index); });
    };
    // Outside the table a row's text depends on the row only where a white cell counts as
    // marked and the bubbles are numbered by line; it gives nothing more than its blank
    // once the number passes the set.
    const bool rowsDiffer = byLine && MultiMark{levels, d.limit, set, text}.marked(0);
    readRows(text, first, last, tableRows, readRow,
             [&](long long row) { return !rowsDiffer || lineIndex(row) > set.size(); });
}

template <typename Matrix>
void boxRow(TextBuffer& text, const Matrix& m, const TableDecoder& d, const Window& w,
            const Levels& levels, const QString& set, const DecodeOptions& o) {
    SingleMark rule(levels, d.limit);
    const Run cells = runTo(w.y1, w.y2, w.step);
    const long long width = w.y2 - w.y1 + 1;
    for (long long x = w.x1; x <= w.x2; ++x) {
        // Every white cell outside the table has the same level: after two of them the rule
        // no longer changes, so two lines of a stretch outside it are enough.
        if (outsideTable(x, Matrix::kLines) && x > w.x1 + 1 &&
            outsideTable(x - 2, Matrix::kLines) && (x - 2 < 1) == (x < 1)) {
            x = outsideStretchEnd(x, w.x2);
            continue;
        }
        // Cell number width * (x - x1) / step + (y - y1) + 1, rounded half to even.
        const auto index = [&](long long k) {
            return roundHalfEven(width * (x - w.x1) + (k * w.step + 1) * w.step, w.step);
        };
        walk(
            m, Along::Positions, x, cells, [&](long long k, int v) { rule.take(v, index(k)); },
            [&](long long k, long long n) { rule.takeRun(k, n, 0, index); });
    }
    rule.appendTo(text, o, set);
}

template <typename Matrix>
QString decodeTable(const TableDecoder& d, const Matrix& m, const DecodeOptions& o, const Window& w,
                    int t, const QString& Cozx, const QString& YonuX) {
    const bool reverseSet =
        reverses(d.set, o, YonuX) && !(d.labelListKeepsSet && isLabelList(Cozx));
    const QString set = prepareSet(Cozx, d.blankSet, reverseSet);
    const Levels levels{t, o.UpperLimitOn == 1, o.UpperLimit};

    TextBuffer text;
    switch (d.shape) {
        case PerLine:
        case PerPosition:
            singleMarkRows(text, m, d, w, levels, set, o);
            break;
        case EveryOfLine:
        case EveryOfPosition:
            multiMarkRows(text, m, d, w, levels, set, o);
            break;
        case Box:
            boxRow(text, m, d, w, levels, set, o);
            break;
    }
    text.truncate(kMaxWindowText);
    if (reverses(d.text, o, YonuX)) text.reverse();

    if (d.shape == EveryOfLine || d.shape == EveryOfPosition) {
        // The fill width is the difference of the coordinates, not their count.
        const long long width =
            std::min<long long>(w.y1 == w.y2 ? w.x2 - w.x1 : w.y2 - w.y1, kMaxWindowText);
        if (text.size() < width) text.resize(static_cast<qsizetype>(width), u' ');
    }
    if (d.emptyTextIsBlank && text.isEmpty()) return QStringLiteral(" ");
    return text.take();
}

}  // namespace

QString USB_Ts_Coz(const MarkGrid& m, const DecodeOptions& o, int x1, int x2, int y1, int y2, int t,
                   const QString& Cozx, const QString& YonuX, int Araligi) {
    return decodeTable(kUsbTs, m, o, Window(x1, x2, y1, y2, Araligi), t, Cozx, YonuX);
}

QString USB_Hr_Coz(const MarkGrid& m, const DecodeOptions& o, int x1, int x2, int y1, int y2, int t,
                   const QString& Cozx, const QString& YonuX, int Araligi) {
    return decodeTable(kUsbHr, m, o, Window(x1, x2, y1, y2, Araligi), t, Cozx, YonuX);
}

QString USB_Ts_Coz_Coklu(const MarkGrid& m, const DecodeOptions& o, int x1, int x2, int y1, int y2,
                         int t, const QString& Cozx, const QString& YonuX, int Araligi) {
    return decodeTable(kUsbTsC, m, o, Window(x1, x2, y1, y2, Araligi), t, Cozx, YonuX);
}

QString USB_Hr_Coz_Coklu(const MarkGrid& m, const DecodeOptions& o, int x1, int x2, int y1, int y2,
                         int t, const QString& Cozx, const QString& YonuX) {
    return decodeTable(kUsbHrM, m, o, Window(x1, x2, y1, y2, 1), t, Cozx, YonuX);
}

QString USB_Kutu_Coz(const MarkGrid& m, const DecodeOptions& o, int x1, int x2, int y1, int y2,
                     int t, const QString& Cozx, const QString& YonuX, int Araligi) {
    return decodeTable(kUsbBox, m, o, Window(x1, x2, y1, y2, Araligi), t, Cozx, YonuX);
}

QString SR410TsCoz(const Sr410Marks& m, const DecodeOptions& o, int x1, int x2, int y1, int y2,
                   int t, const QString& Cozx, const QString& YonuX, int Araligi) {
    return decodeTable(kSr410Ts, m, o, Window(x1, x2, y1, y2, Araligi), t, Cozx, YonuX);
}

QString SR410HrCoz(const Sr410Marks& m, const DecodeOptions& o, int x1, int x2, int y1, int y2,
                   int t, const QString& Cozx, const QString& YonuX, int Araligi) {
    return decodeTable(kSr410Hr, m, o, Window(x1, x2, y1, y2, Araligi), t, Cozx, YonuX);
}

QString SR410TsCozCoklu(const Sr410Marks& m, const DecodeOptions& o, int x1, int x2, int y1, int y2,
                        int t, const QString& Cozx, const QString& YonuX, int Araligi) {
    return decodeTable(kSr410TsC, m, o, Window(x1, x2, y1, y2, Araligi), t, Cozx, YonuX);
}

QString SR410HrCozCoklu(const Sr410Marks& m, const DecodeOptions& o, int x1, int x2, int y1, int y2,
                        int t, const QString& Cozx, const QString& YonuX) {
    return decodeTable(kSr410HrM, m, o, Window(x1, x2, y1, y2, 1), t, Cozx, YonuX);
}

}  // namespace varnel
