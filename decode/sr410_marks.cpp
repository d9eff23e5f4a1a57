#include <algorithm>

#include "decode/marks.h"

namespace varnel {

void fillSr410Marks(Sr410Marks& marks, QStringView text) {
    marks.clear();
    int line = 0;
    qsizetype start = 0;
    qsizetype end = text.indexOf(u'\r');
    // Text after the last CR is not a line.
    while (end >= 0 && line < Sr410Marks::kLines) {
        const QStringView piece = text.mid(start, end - start);
        // An unpaired last character is dropped. A piece of blanks only sets nothing: a blank
        // as position lies outside the table.
        for (qsizetype i = 0; i + 1 < piece.size(); i += 2) {
            const int position = piece[i].unicode() - 48;
            const int level = piece[i + 1].unicode() - 48;
            if (position < 0 || position >= Sr410Marks::kPositions) continue;
            // A stray character beyond the cell's range reads as the darkest or lightest
            // level rather than wrapping around.
            marks.set(position, line, std::clamp(level, -128, 127));
        }
        ++line;
        start = end + 1;
        end = text.indexOf(u'\r', start);
    }
}

}  // namespace varnel
