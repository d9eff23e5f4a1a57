#pragma once
// What the bubbles of a window stand for: the cells a window's decoder visits, in its order,
// and the character set it indexes. The printed sheet labels its bubbles from this, and the
// deck generator lays its marks from it, so both agree with the mark-table decoders.

#include <QString>
#include <QStringList>
#include <vector>

#include "formdef/form.h"

namespace varnel {

// How one window's decoder reads a side: the set it indexes, and whether the decoded text is
// turned round, by the form's direction, the two-sided paper option and the window's
// direction digit.
struct WindowReading {
    QString set;
    bool textReversed = false;
};

WindowReading windowReading(const FormDefinition& form, const WindowDef& w, bool doubleSidedPaper);

// One cell a decoder visits. `row` counts the decoder's rows from 0 (one character each for
// the single-mark windows; for "C" and "M" windows every cell is a character of its own).
// `index` is the set index a mark there selects, from 1.
struct WindowCell {
    int line = 0;
    int position = 0;
    int row = 0;
    int index = 0;
};

// The cells of a "T", "H", "C", "M" or "K" window in the decoder's order; none for any other
// Tip. Windows whose lines or positions reach beyond the mark table give their cells as they
// are: the caller decides what lies outside.
std::vector<WindowCell> windowCells(const WindowDef& w);

// The number of rows of a "T" or "H" window (characters of its text); 1 for a box; the number
// of cells for "C" and "M".
int windowRows(const WindowDef& w);

// The labels of a "~" list: the texts before each "~", at most 29.
QStringList labelList(const QString& Cozx);

// True for a back-side window (index from 1).
inline bool isBackWindow(const FormDefinition& form, int i) {
    return form.FirstBackWindow >= 1 && i >= form.FirstBackWindow;
}

}  // namespace varnel
