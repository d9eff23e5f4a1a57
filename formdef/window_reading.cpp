/*
 * Works out which cells of the mark table a window covers, in which order, and which character
 * each one selects. windowCells gives every cell an index counted from 1 into the set that
 * windowReading returns, and textReversed says whether the finished text is turned round. Both
 * choose their rules by the first character of Tip, and an unknown or empty Tip yields no cells.
 * windowRows follows the same cases and counts through windowCells for "C" and "M".
 */
#include "formdef/window_reading.h"

#include <algorithm>

#include "text/number.h"

namespace varnel {
namespace {

QString reversedText(const QString& s) {
    QString out = s;
    std::reverse(out.begin(), out.end());
    return out;
}

// The mark table's size: cells beyond it are never read.
constexpr int kTableLines = 155;
constexpr int kTablePositions = 48;

// The first value of from, from + step, ... that is at least `low`.
int firstFrom(int from, int step, int low) {
    // The gap is rounded up to whole steps, so the result stays in the sequence: from -4 with step
    // 3 and low 1, the gap 5 becomes 6 and the result is 2. The step must be at least 1.
    if (from >= low) return from;
    return from + (low - from + step - 1) / step * step;
}

}  // namespace

WindowReading windowReading(const FormDefinition& form, const WindowDef& w, bool P) {
    const bool R = form.reversed();
    const QString D = w.YonuX();
    const bool d1 = D == u"1", d2 = D == u"2", d3 = D == u"3";
    const bool tilde = w.Cozx.contains(u'~');
    const QChar tip = w.Tip.isEmpty() ? QChar() : w.Tip[0];

    WindowReading r;
    // A single blank asks for the default set, which depends on Tip. An empty Cozx is not a blank
    // and gives an empty set.
    if (w.Cozx == u" ")
        r.set = tip == u'H' ? letterList() : QStringLiteral("ABCDE");
    else if (tilde)
        r.set = letterList();
    else
        r.set = w.Cozx;

    bool setReversed = false;
    // The set and the text are turned independently. On a form that is not reversed, digit 3 turns
    // the set of a "T" window, so index 1 of "ABCDE" selects "E", while for an "H" window it turns
    // the text and leaves the set alone.
    switch (tip.unicode()) {
        case u'T':
            setReversed = (R && P && (d1 || d3)) || (R && !P && d2) || (!R && d3);
            r.textReversed = R && (d1 || d2);
            break;
        case u'H':
            // For "H" and "M" a "~" list keeps its letters in order; the "T", "C" and "K" cases
            // turn them as well.
            setReversed = ((R && P && d1) || (R && !P && d2)) && !tilde;
            r.textReversed = (R && P && (d1 || d3)) || (R && !P && d2) || (!R && d3);
            break;
        case u'C':
            setReversed = (R && P && d1) || (R && !P && d2);
            r.textReversed = R && d2;
            break;
        case u'M':
            setReversed = ((R && P && d1) || (R && !P && d2)) && !tilde;
            r.textReversed = R && d2;
            break;
        case u'K':
            setReversed = (R && P && (d1 || d3)) || (R && !P && d2);
            r.textReversed = R && (d1 || d2);
            break;
        default:
            break;
    }
    // Done after the switch so that the default sets are turned just like a set written in the
    // form.
    if (setReversed) r.set = reversedText(r.set);
    return r;
}

std::vector<WindowCell> windowCells(const WindowDef& w) {
    std::vector<WindowCell> cells;
    // The interval is a divisor and a loop step below, so a value of 0 or less has to become 1.
    const int A = std::max(1, w.Araligi);
    // Only cells inside the table are visited, so a broken form's huge ranges stay short.
    const int firstLine = std::max(w.x1, 1), firstSteppedLine = firstFrom(w.x1, A, 1);
    // An unstepped range may simply start at 1, but a stepped one must stay on the window's own
    // steps. Rows and indexes are still counted from x1 and y1: with y1 = -1 and an interval of 2,
    // the first cell visited is position 1 with index 2.
    const int firstPosition = std::max(w.y1, 1), firstSteppedPosition = firstFrom(w.y1, A, 1);
    const int lastLine = std::min(w.x2, kTableLines),
              lastPosition = std::min(w.y2, kTablePositions);
    const QChar tip = w.Tip.isEmpty() ? QChar() : w.Tip[0];
    switch (tip.unicode()) {
        case u'T':  // a row a line, its bubbles across
            for (int x = firstLine; x <= lastLine; ++x)
                for (int y = firstSteppedPosition; y <= lastPosition; y += A)
                    cells.push_back({x, y, x - w.x1, (y - w.y1) / A + 1});
            break;
        case u'H':  // a row a position, its bubbles down
            for (int y = firstPosition; y <= lastPosition; ++y)
                for (int x = firstSteppedLine; x <= lastLine; x += A)
                    cells.push_back({x, y, y - w.y1, (x - w.x1) / A + 1});
            break;
        // All cells share row 0 and the index runs on from line to line. With y1 = 1, y2 = 4 and
        // interval 1, the third position of the second line has index 4 + 2 + 1 = 7.
        case u'K':
            for (int x = firstLine; x <= lastLine; ++x)
                for (int y = firstSteppedPosition; y <= lastPosition; y += A)
                    cells.push_back(
                        {x, y, 0,
                         toInt16(double(w.y2 - w.y1 + 1) * (x - w.x1) / A + (y - w.y1) + 1)});
            break;
        case u'C': {  // every cell a character: A-stepped cells of each line, line after line
            // With y1 = 1, y2 = 9 and interval 2 a line holds 5 cells, so the second line starts
            // at row 5. The index restarts on each line, except in a window one position wide,
            // where it is taken from the line.
            const int perLine = (w.y2 - w.y1) / A + 1;
            for (int x = firstLine; x <= lastLine; ++x)
                for (int y = firstSteppedPosition; y <= lastPosition; y += A)
                    cells.push_back(
                        {x, y, (x - w.x1) * perLine + (y - w.y1) / A,
                         w.y1 == w.y2 ? toInt16(double(x - w.x1) / A + 1) : (y - w.y1) / A + 1});
            break;
        }
        case u'M': {  // every cell a character: every line of each position
            // The interval plays no part here: each line is visited, and the index is the line's
            // place in the window.
            const int perPosition = w.x2 - w.x1 + 1;
            for (int y = firstPosition; y <= lastPosition; ++y)
                for (int x = firstLine; x <= lastLine; ++x)
                    cells.push_back({x, y, (y - w.y1) * perPosition + (x - w.x1), x - w.x1 + 1});
            break;
        }
        default:
            break;
    }
    return cells;
}

// "T" and "H" count the whole range, even beyond the table, while "C" and "M" count only cells
// inside it. A range that ends before it starts gives 0.
int windowRows(const WindowDef& w) {
    const QChar tip = w.Tip.isEmpty() ? QChar() : w.Tip[0];
    switch (tip.unicode()) {
        case u'T':
            return std::max(0, w.x2 - w.x1 + 1);
        case u'H':
            return std::max(0, w.y2 - w.y1 + 1);
        case u'K':
            return 1;
        case u'C':
        case u'M':
            return static_cast<int>(windowCells(w).size());
        default:
            return 0;
    }
}

QStringList labelList(const QString& Cozx) {
    // The split keeps empty parts, so there is at least one element to remove even for an empty
    // text. "A~B~" gives "A" and "B"; a text without "~" gives no labels.
    QStringList labels = Cozx.split(u'~');
    labels.removeLast();  // the text after the last "~" is no label
    if (labels.size() > 29) labels = labels.mid(0, 29);
    return labels;
}

}  // namespace varnel
