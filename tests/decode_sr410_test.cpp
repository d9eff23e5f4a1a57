// Filling the SR-410 mark table from the reader's text.

#include <gtest/gtest.h>

#include <QString>
#include <string>
#include <vector>

#include "decode/marks.h"

using namespace varnel;

namespace {

struct Cell {
    int position, line, level;
};

// The cells that are not 0, in table order.
std::vector<Cell> nonZero(const Sr410Marks& m) {
    std::vector<Cell> cells;
    for (int line = 0; line < Sr410Marks::kLines; ++line)
        for (int p = 0; p < Sr410Marks::kPositions; ++p)
            if (m.level(p, line) != 0) cells.push_back({p, line, m.level(p, line)});
    return cells;
}

// Each cell ends with a blank, so an expected text does too, and a table without marks gives the
// empty string.
std::string show(const std::vector<Cell>& cells) {
    std::string out;
    for (const Cell& c : cells)
        out += "(" + std::to_string(c.position) + "," + std::to_string(c.line) +
               ")=" + std::to_string(c.level) + " ";
    return out;
}

}  // namespace

// A CR ends a piece, and each piece fills one line. Characters are read in pairs, position then
// level, each as its code less 48: 15 sets position 1 to level 5, ? stands for 15, and a blank as
// level gives 32 - 48 = -16.
TEST(Sr410Marks, FillsLinesFromPieces) {
    struct Case {
        const char* what;
        const char16_t* text;
        const char* cells;
    } cases[] = {
        {"two pieces, the third without CR ignored", u"15\r27\r39", "(1,0)=5 (2,1)=7 "},
        {"a piece of blanks counts as a line", u"  \r15\r", "(1,1)=5 "},
        {"an empty piece counts as a line", u"\r\r?9\r", "(15,2)=9 "},
        {"later pair overwrites", u"1518\r", "(1,0)=8 "},
        {"positions : to ?", u":1;2<3=4>5?6\r",
         "(10,0)=1 (11,0)=2 (12,0)=3 (13,0)=4 (14,0)=5 (15,0)=6 "},
        {"position beyond the table ignored", u"@9/915\r", "(1,0)=5 "},
        {"unpaired last character dropped", u"157\r", "(1,0)=5 "},
        {"levels above 9", u"0?\r", "(0,0)=15 "},
        {"level below 0", u"1 \r", "(1,0)=-16 "},
        {"level out of the cell's range saturates", u"1\u00ff\r2\u2000\r", "(1,0)=127 (2,1)=127 "},
        {"no CR at all", u"1519", ""},
        {"CR LF: the LF starts the next piece", u"15\r\n27\r", "(1,0)=5 "},
    };
    for (const Case& c : cases) {
        Sr410Marks m;
        // No expected text lists (3,3)=9, so the fill has to clear the old table, even for a text
        // without a CR.
        m.set(3, 3, 9);  // left from the sheet before
        fillSr410Marks(m, QStringView(c.text));
        EXPECT_EQ(show(nonZero(m)), c.cells) << c.what;
    }
}

TEST(Sr410Marks, LinesBeyondTheTableAreIgnored) {
    QString text;
    for (int line = 0; line < 130; ++line) text += QStringLiteral("19\r");
    Sr410Marks m;
    fillSr410Marks(m, text);
    EXPECT_EQ(m.level(1, 116), 9);
    EXPECT_EQ(nonZero(m).size(), 117u);
}
