/*
 * Turns answers back into marks: for each sheet and window it works out the cells that must be
 * marked, sets them on the deck side, and records the text and data line expected from them.
 * generateDeck checks the options and then walks the windows in order, while Layer picks the
 * geometry by window type and refuses an answer its cells cannot show. Labels and binary numbers
 * change only the text, after the marks are laid. Counters are the one state carried from sheet to
 * sheet. The first answer that cannot be laid ends the run.
 */
#include "sim/deck_generator.h"

#include <algorithm>
#include <cmath>

#include "formdef/window_reading.h"
#include "text/number.h"

namespace varnel::sim {

namespace {

QString reversedText(const QString& s) {
    QString out = s;
    std::reverse(out.begin(), out.end());
    return out;
}

// The decoders' index of a bubble: a whole number, halves to the even neighbour.
int bubbleIndex(double exact) {
    return toInt16(exact);
}

// Lays the answers of one sheet. A failed lay() leaves its reason in error, and marks set before
// the failure stay on the side, so the caller must drop that sheet.
class Layer {
  public:
    Layer(const FormDefinition& form, const GeneratorOptions& options, int sheet)
        : form_(form), options_(options), sheet_(sheet) {}

    // Lays window i's answer on the side; returns the text the decoder will give.
    std::optional<QString> lay(DeckSide& side, int i, const QString& answer) {
        const WindowDef& w = form_.window(i);
        window_ = i;
        const WindowReading reading = windowReading(form_, w, options_.doubleSidedPaper);
        // A is a divisor and a loop step below, so zero or less becomes 1; with a step of 0 the
        // loops over y would not end.
        const int A = std::max(1, w.Araligi);
        if (w.Tip == u"T" || w.Tip == u"H") return single(side, w, reading, A, answer);
        if (w.Tip == u"K") return box(side, w, reading, A, answer);
        return multiple(side, w, reading, A, answer);
    }

    QString error;

  private:
    std::nullopt_t fail(const QString& why) {
        error = QStringLiteral("sheet %1, window %2: %3").arg(sheet_).arg(window_).arg(why);
        return std::nullopt;
    }

    void mark(DeckSide& side, int x, int y) { side.set(y - 1, x - 1, options_.markLevel); }

    // Must pass before either symbol is read with [0]. fail() is called here only to set the error
    // text.
    bool symbolsAreSingle() {
        if (form_.BlankSymbol.size() == 1 && form_.MultiMarkSymbol.size() == 1) return true;
        fail(QStringLiteral("blank and multiple-mark symbols must be one character each"));
        return false;
    }

    // T: a row is a line, its bubbles run across; H: a row is a position, bubbles run down.
    std::optional<QString> single(DeckSide& side, const WindowDef& w, const WindowReading& reading,
                                  int A, const QString& answer) {
        if (!symbolsAreSingle()) return std::nullopt;
        const bool byLine = w.Tip == u"T";
        const int first = byLine ? w.x1 : w.y1, last = byLine ? w.x2 : w.y2;
        const int from = byLine ? w.y1 : w.x1, to = byLine ? w.y2 : w.x2;
        const int rows = std::max(0, last - first + 1);
        if (answer.size() > rows)
            return fail(QStringLiteral("answer '%1' is longer than %2 rows").arg(answer).arg(rows));
        const QString text = answer.leftJustified(rows, form_.BlankSymbol[0]);
        // When the window is read in reverse, the marks follow the reversed copy, while the caller
        // gets the text in its own order. The padding is turned round too: "AB" in three rows
        // leaves the first row blank.
        const QString decoded = reading.textReversed ? reversedText(text) : text;
        // From 1 to 10 with A = 2 there are 9 / 2 + 1 = 5 bubbles, at 1, 3, 5, 7 and 9. An empty
        // range is caught first, because -1 / 2 + 1 would still count one bubble.
        const int bubbles = from > to ? 0 : (to - from) / A + 1;
        for (int r = 0; r < rows; ++r) {
            const QChar ch = decoded[r];
            const int row = first + r;
            auto at = [&](int k) {  // bubble k (from 1) of this row
                const int along = from + (k - 1) * A;
                byLine ? mark(side, row, along) : mark(side, along, row);
            };
            if (ch == form_.BlankSymbol[0]) continue;
            // The first two bubbles serve for a double mark, whatever characters they show.
            if (ch == form_.MultiMarkSymbol[0]) {
                if (bubbles < 2)
                    return fail(QStringLiteral("a row of one bubble cannot be doubled"));
                at(1);
                at(2);
                continue;
            }
            // An unknown character has index -1, so k becomes 0 and is refused; so is a character
            // of the set that lies past the last bubble.
            const qsizetype k = reading.set.indexOf(ch) + 1;
            if (k < 1 || k > bubbles)
                return fail(QStringLiteral("'%1' is not a bubble of the row").arg(ch));
            at(static_cast<int>(k));
        }
        return text;
    }

    std::optional<QString> box(DeckSide& side, const WindowDef& w, const WindowReading& reading,
                               int A, const QString& answer) {
        if (!symbolsAreSingle()) return std::nullopt;
        if (answer.size() > 1) return fail(QStringLiteral("a box takes one character"));
        // An empty answer counts as blank, which needs no mark.
        const QChar ch = answer.isEmpty() ? form_.BlankSymbol[0] : answer[0];
        if (ch == form_.BlankSymbol[0]) return QString(ch);
        bool doubled = ch == form_.MultiMarkSymbol[0];
        const qsizetype k = reading.set.indexOf(ch) + 1;
        if (!doubled && k < 1) return fail(QStringLiteral("'%1' is not in the box's set").arg(ch));
        int marked = 0;
        // Cells are visited line by line and the first that fits is taken. Each line moves the
        // index on by the width divided by A: with y 1 to 4 and A = 2 the first line shows 1 and
        // 3, the second 3 and 5. An index can thus occur twice, and marked stops a second mark for
        // the same character.
        for (int x = w.x1; x <= w.x2; ++x)
            for (int y = w.y1; y <= w.y2; y += A) {
                const int index =
                    bubbleIndex(double(w.y2 - w.y1 + 1) * (x - w.x1) / A + (y - w.y1) + 1);
                const bool shows = index >= 1 && index <= reading.set.size();
                // A double mark takes the first two cells whose index lies in the set; a plain
                // answer needs the cell of index k.
                if (marked < (doubled ? 2 : 1) && shows && (doubled || index == k)) {
                    mark(side, x, y);
                    ++marked;
                }
            }
        // The set may be longer than the window has cells, so a known character can still find no
        // place.
        if (marked < (doubled ? 2 : 1)) return fail(QStringLiteral("no cell shows '%1'").arg(ch));
        return QString(ch);
    }

    // C: rows are lines, cells run across (step A); M: rows are positions, cells every line.
    std::optional<QString> multiple(DeckSide& side, const WindowDef& w,
                                    const WindowReading& reading, int A, const QString& answer) {
        const bool byLine = w.Tip == u"C";
        // x is the line, y the position, and index the cell's character in the set, counted from
        // 1.
        struct Cell {
            int x, y, index;
        };
        std::vector<Cell> cells;  // in the decoder's order
        if (byLine) {
            // A window one position wide takes its characters down the lines. A wider one starts
            // again at 1 on every line: y 1 to 7 with A = 3 gives indexes 1, 2, 3 at positions 1,
            // 4, 7.
            for (int x = w.x1; x <= w.x2; ++x)
                for (int y = w.y1; y <= w.y2; y += A)
                    cells.push_back({x, y,
                                     w.y1 == w.y2 ? bubbleIndex(double(x - w.x1) / A + 1)
                                                  : (y - w.y1) / A + 1});
        } else {
            for (int y = w.y1; y <= w.y2; ++y)
                for (int x = w.x1; x <= w.x2; ++x) cells.push_back({x, y, x - w.x1 + 1});
        }
        const int n = static_cast<int>(cells.size());
        // The text can be longer than the list of cells: a C window of one line, y 1 to 10 and A =
        // 3, has 4 cells but a fill of 9, so 5 blanks end its text.
        const int fill = w.y1 == w.y2 ? w.x2 - w.x1 : w.y2 - w.y1;
        const int length = std::max(n, fill);
        if (answer.size() > length)
            return fail(QStringLiteral("answer '%1' is longer than %2 bubbles").arg(answer).arg(n));
        QString text = answer.leftJustified(length, u' ');
        // No cell stands behind this tail, so nothing but a blank could be read back from it.
        for (int j = n; j < length; ++j)
            if (text[j] != u' ') return fail(QStringLiteral("only blanks follow the bubbles"));
        // The tail stays out of the reversal, so that character j still belongs to cell j.
        const QString decoded = reading.textReversed ? reversedText(text.left(n)) : text.left(n);
        for (int j = 0; j < n; ++j) {
            const QChar ch = decoded[j];
            if (ch == u' ') continue;
            const Cell& c = cells[static_cast<std::size_t>(j)];
            // A cell can give only its own character: with the set ABCDE, a C for the cell of
            // index 2 is refused, because a mark there means B.
            if (c.index < 1 || c.index > reading.set.size() || reading.set[c.index - 1] != ch)
                return fail(QStringLiteral("bubble %1 shows no '%2'").arg(j + 1).arg(ch));
            mark(side, c.x, c.y);
        }
        // An M window whose text comes out empty yields one blank, a C window yields the empty
        // text.
        if (!byLine && text.isEmpty()) return QStringLiteral(" ");
        return text;
    }

    const FormDefinition& form_;
    const GeneratorOptions& options_;
    int sheet_;
    int window_ = 0;
};

// Fixed value: cut or filled with blanks to the window's width.
QString fixedText(const WindowDef& w) {
    return w.FixedValue.size() > w.OutWidth ? w.FixedValue.left(w.OutWidth)
                                            : w.FixedValue.leftJustified(w.OutWidth, u' ');
}

// Counter: cut, or "0"s in front up to the width; then it advances when it is a number.
QString counterText(QString& value, int width) {
    // The width cuts the text but not the running value: at width 3, "7" is written "007" and
    // becomes 8, while "1234" is written "123" and becomes 1235.
    const QString text =
        value.size() > width ? value.left(width) : value.rightJustified(width, u'0');
    bool ok = false;
    const double v = value.trimmed().toDouble(&ok);
    // Leading zeros are lost here and put back by the padding on the next sheet. A value that is
    // not a number stays as it is, so it is repeated on every sheet.
    if (ok) value = QString::number(v + 1, 'g', 15);
    return text;
}

// Puts a label in place of each letter, padded to the longest label so that columns keep their
// width: with YES and NO, "AB" becomes "YESNO ". A character that is no letter becomes the
// multiple-mark symbol repeated to that width; a letter past the last label adds nothing.
QString mapLabels(const FormDefinition& form, const WindowDef& w, const QString& text) {
    const QStringList labels = labelList(w.Cozx);
    qsizetype width = 0;
    for (const QString& l : labels) width = std::max(width, l.size());
    QString out;
    for (QChar ch : text) {
        const qsizetype k = letterList().indexOf(ch);
        if (QString(ch) == form.BlankSymbol)
            out += QString(width, u' ');
        else if (k < 0)
            out += QString(width, form.MultiMarkSymbol.isEmpty() ? u' ' : form.MultiMarkSymbol[0]);
        else if (k < labels.size())
            out += labels[k].leftJustified(width, u' ');
    }
    return out;
}

// Kind "N": the digits spell a binary number, lowest bit first; written in three digits.
QString binaryNumber(const QString& text) {
    // "101" gives 1 + 4 = 5, written "005"; ten ones give 1023, written "023". A character that is
    // no digit adds nothing but still uses up its bit, and an empty text gives "000".
    long long sum = 0;
    // Only the last three decimal digits are kept, so the sum is kept modulo 1000 as well.
    long long bit = 1;
    for (qsizetype j = 0; j < text.size(); ++j) {
        if (text[j].isDigit()) sum = (sum + text[j].digitValue() * bit) % 1000;
        bit = bit * 2 % 1000;
    }
    return QString::number(sum).rightJustified(3, u'0');
}

}  // namespace

QString dataLineField(const QString& text, const QString& FieldSize) {
    // As the export writes it: a longer text whole, an empty one as blanks of the field.
    return text.leftJustified(textInt16(FieldSize), u' ');
}

// After a failure the result still holds the sheets finished before it, so ok() must be checked
// before the deck is used.
GeneratedDeck generateDeck(const FormDefinition& form, const std::vector<SheetAnswers>& sheets,
                           const GeneratorOptions& options) {
    GeneratedDeck out;
    // Text that is not hexadecimal reads as 0. A threshold of "C" is 12, which leaves levels 13 to
    // 15, the highest a deck row can hold.
    const int t = static_cast<int>(form.ThresholdHex.toUInt(nullptr, 16));
    if (options.markLevel <= t || options.markLevel > 15) {
        out.error = QStringLiteral("a mark of level %1 does not pass the threshold %2")
                        .arg(options.markLevel)
                        .arg(t);
        return out;
    }
    if (options.doubleSidedPaper && form.FirstBackWindow < 1) {
        out.error = QStringLiteral("two-sided paper needs a form with back-side windows");
        return out;
    }
    // One running value per window, kept outside the sheet loop so that counting goes on from
    // sheet to sheet; entry i - 1 belongs to window i.
    std::vector<QString> counters;
    for (const WindowDef& w : form.windows) counters.push_back(w.CounterValue);

    for (std::size_t s = 0; s < sheets.size(); ++s) {
        DeckSheet sheet;
        sheet.barcode = sheets[s].barcode;
        // Back windows dereference sheet.back below, so it must exist before the first of them.
        if (options.doubleSidedPaper) sheet.back.emplace();
        Layer layer(form, options, static_cast<int>(s + 1));
        QStringList texts;
        QString line;
        for (int i = 1; i <= form.WindowCount; ++i) {
            const WindowDef& w = form.window(i);
            const bool backWindow = form.FirstBackWindow >= 1 && i >= form.FirstBackWindow;
            const QString answer =
                i - 1 < sheets[s].answers.size() ? sheets[s].answers[i - 1] : QString();
            const QChar kind = w.kind();
            const bool decodable = w.Tip == u"T" || w.Tip == u"H" || w.Tip == u"C" ||
                                   w.Tip == u"M" || (w.Tip == u"K" && !backWindow);
            QString text;  // never set: the window keeps the empty text it started with
            // The order of the branches decides. An unread back window stays empty even if it is
            // fixed, and D or a front R wins over the window's type, so it gets no marks. An R on
            // the back is laid like an ordinary answer if its type can be decoded.
            if (backWindow && !options.doubleSidedPaper) {
            } else if (kind == u'D') {
                text = fixedText(w);
            } else if (kind == u'R' && !backWindow) {
                text = counterText(counters[static_cast<std::size_t>(i - 1)], w.OutWidth);
            } else if (decodable) {
                auto laid = layer.lay(backWindow ? *sheet.back : sheet.front, i, answer);
                if (!laid) {
                    out.error = layer.error;
                    return out;
                }
                text = *laid;
            }
            // Without this an answer for an undecoded window would vanish unnoticed.
            if (text.isEmpty() && !answer.isEmpty() && kind != u'D' && kind != u'R') {
                out.error = QStringLiteral("sheet %1, window %2: the window is not read here")
                                .arg(s + 1)
                                .arg(i);
                return out;
            }
            // Labels come first, so kind N works on the mapped text. It turns an empty text into
            // "000", even for a back window that was not read.
            if (w.Cozx.contains(u'~')) text = mapLabels(form, w, text);
            if (kind == u'N') text = binaryNumber(text);
            texts << text;
            line += dataLineField(text, w.FieldSize);
        }
        out.deck.sheets.push_back(std::move(sheet));
        out.windowTexts.push_back(texts);
        out.dataLines << line;
    }
    return out;
}

// The seed is fixed, so calls with the same count give the same marks.
Deck demoDeck(int sheetCount) {
    Deck deck;
    std::uint32_t seed = 2026;
    auto next = [&seed] {
        // The unsigned product wraps round, which the sequence relies on. The low 16 bits, the
        // least random of such a generator, are dropped, leaving 0 to 32767.
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7FFF;
    };
    for (int s = 0; s < sheetCount; ++s) {
        DeckSheet sheet;
        sheet.name = QStringLiteral("demo %1").arg(s + 1);
        // Positions left over after the last whole group of five stay blank.
        for (int line = 0; line < DeckSide::kLines; ++line)
            for (int group = 0; group + 5 <= DeckSide::kPositions; group += 5) {
                const std::uint32_t pick = next() % 6;  // 5: this question left blank
                if (pick < 5) sheet.front.set(group + static_cast<int>(pick), line, 15);
            }
        deck.sheets.push_back(std::move(sheet));
    }
    return deck;
}

}  // namespace varnel::sim
