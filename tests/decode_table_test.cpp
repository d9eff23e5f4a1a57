// The decoders of the two mark tables: shapes, mark rules, limit, rounding, reversal, finishing.

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>

#include "decode/decoders.h"
#include "decode/marks.h"

using namespace varnel;

namespace {

// Test strings are UTF-8 literals, so letters outside ASCII such as Ç or ı must be decoded here;
// expected texts stay in UTF-8 and meet the result again through s().
QString q(const char* utf8) {
    return QString::fromUtf8(utf8);
}
// Converting the result to std::string lets gtest compare it by content with a const char* and
// print it readably when a case fails.
std::string s(const QString& text) {
    return text.toStdString();
}

// One filled cell, numbered from 1 as the decoders' window bounds are. A higher level is darker,
// and a cell counts as a mark only when its level is above the threshold: level 7 with threshold 7
// reads as blank.
struct Mark {
    int x;  // line, from 1
    int y;  // position, from 1
    int level;
};

// Builds a mark table of either type from the same list, so one case can be written once for both
// families. Cells not listed keep what a newly constructed table holds.
template <typename Marks>
Marks table(std::initializer_list<Mark> marks) {
    Marks m;
    for (const Mark& k : marks) m.set(k.y - 1, k.x - 1, k.level);
    return m;
}

// Every mark-table decoder behind one signature, to run a case against a chosen family.
enum class Decoder { UsbTs, UsbHr, UsbC, UsbM, UsbBox, SrTs, SrHr, SrC, SrM };

// The arguments of one decoder call, in the order the brace lists of the cases rely on: lines x1
// to x2, positions y1 to y2, both ends included, then the threshold t and the character set. The
// last two fields have defaults so that most cases can leave them out; adding a field before them
// shifts every list.
struct Call {
    int x1, x2, y1, y2, t;
    const char* Cozx;
    // Passed on as the decoders' D argument. The reversal tests use "1", "2" and "3"; together
    // with the options it decides whether the set, the text or both are reversed.
    const char* YonuX = "";
    int Araligi = 1;
};

QString run(Decoder d, std::initializer_list<Mark> marks, const Call& c,
            const DecodeOptions& o = {}) {
    const MarkGrid u = table<MarkGrid>(marks);
    const Sr410Marks r = table<Sr410Marks>(marks);
    const QString set = q(c.Cozx), D = q(c.YonuX);
    switch (d) {
        case Decoder::UsbTs:
            return USB_Ts_Coz(u, o, c.x1, c.x2, c.y1, c.y2, c.t, set, D, c.Araligi);
        case Decoder::UsbHr:
            return USB_Hr_Coz(u, o, c.x1, c.x2, c.y1, c.y2, c.t, set, D, c.Araligi);
        case Decoder::UsbC:
            return USB_Ts_Coz_Coklu(u, o, c.x1, c.x2, c.y1, c.y2, c.t, set, D, c.Araligi);
        // The two M decoders take no step, so a case's Araligi has no effect on them.
        case Decoder::UsbM:
            return USB_Hr_Coz_Coklu(u, o, c.x1, c.x2, c.y1, c.y2, c.t, set, D);
        case Decoder::UsbBox:
            return USB_Kutu_Coz(u, o, c.x1, c.x2, c.y1, c.y2, c.t, set, D, c.Araligi);
        case Decoder::SrTs:
            return SR410TsCoz(r, o, c.x1, c.x2, c.y1, c.y2, c.t, set, D, c.Araligi);
        case Decoder::SrHr:
            return SR410HrCoz(r, o, c.x1, c.x2, c.y1, c.y2, c.t, set, D, c.Araligi);
        case Decoder::SrC:
            return SR410TsCozCoklu(r, o, c.x1, c.x2, c.y1, c.y2, c.t, set, D, c.Araligi);
        case Decoder::SrM:
            return SR410HrCozCoklu(r, o, c.x1, c.x2, c.y1, c.y2, c.t, set, D);
    }
    // Not reached for the listed enumerators, as each case returns; it gives the function a result
    // on every path.
    return {};
}

const char* name(Decoder d) {
    // Indexed by the enumerator's value, so the order must follow Decoder exactly. A decoder added
    // in the middle of the enum needs its name at the same place here, or failures are reported
    // under the wrong name.
    static const char* names[] = {"USB_Ts_Coz",       "USB_Hr_Coz",      "USB_Ts_Coz_Coklu",
                                  "USB_Hr_Coz_Coklu", "USB_Kutu_Coz",    "SR410TsCoz",
                                  "SR410HrCoz",       "SR410TsCozCoklu", "SR410HrCozCoklu"};
    return names[static_cast<int>(d)];
}

// The limit takes effect only with its switch on, so both fields are set together. A level above
// the limit is brought down to it: with limit 8, marks of 9 and 12 both become 8 and tie, which
// gives "*".
DecodeOptions withLimit(int limit) {
    DecodeOptions o;
    o.UpperLimitOn = 1;
    o.UpperLimit = limit;
    return o;
}

}  // namespace

// Cases differ in one detail where possible, so neighbours explain each other. Levels 5, 5, 9 give
// "C" because a later darker mark clears the earlier tie, while 9, 5, 9 stays a tie at the darkest
// level. In the SR-410 C case, step 2 makes position 3 the second bubble (B) and position 7 the
// fourth (D); the five characters read are then filled up to 9 - 1 = 8.
TEST(TableDecoders, RowsOfOneOrSeveralMarks) {
    // An initializer_list does not own its elements. The brace initialisation of this array keeps
    // them alive as long as cases exists; copying a Case into a container that outlives the array
    // would leave marks dangling.
    struct Case {
        const char* what;
        Decoder decoder;
        std::initializer_list<Mark> marks;
        Call call;
        DecodeOptions options;
        // Spaces count: " " is a blank result and "" is no result at all, and several cases exist
        // only to tell the two apart.
        const char* text;
    } cases[] = {
        {"blank set becomes ABCDE", Decoder::UsbTs, {{1, 2, 9}}, {1, 1, 1, 5, 7, " "}, {}, "B"},
        {"H blank set is the alphabet", Decoder::UsbHr, {{2, 1, 9}}, {1, 5, 1, 1, 7, " "}, {}, "B"},
        {"H alphabet reaches Ç", Decoder::SrHr, {{4, 1, 9}}, {1, 5, 1, 1, 7, " "}, {}, "Ç"},
        {"tie is a multiple mark",
         Decoder::UsbTs,
         {{1, 1, 9}, {1, 2, 9}},
         {1, 1, 1, 5, 7, "ABCDE"},
         {},
         "*"},
        {"darker mark wins",
         Decoder::UsbTs,
         {{1, 1, 9}, {1, 2, 12}},
         {1, 1, 1, 5, 7, "ABCDE"},
         {},
         "B"},
        {"limit levels both marks",
         Decoder::UsbTs,
         {{1, 1, 9}, {1, 2, 12}},
         {1, 1, 1, 5, 7, "ABCDE"},
         withLimit(8),
         "*"},
        {"limit off uses no limit",
         Decoder::SrTs,
         {{1, 1, 9}, {1, 2, 12}},
         {1, 1, 1, 5, 7, "ABCDE"},
         {},
         "B"},
        {"nothing above threshold",
         Decoder::UsbTs,
         {{1, 1, 7}, {1, 3, 2}},
         {1, 1, 1, 5, 7, "ABCDE"},
         {},
         " "},
        {"5 5 9: the later darker",
         Decoder::UsbTs,
         {{1, 1, 5}, {1, 2, 5}, {1, 3, 9}},
         {1, 1, 1, 5, 4, "ABCDE"},
         {},
         "C"},
        {"9 5 9: tie at the darkest",
         Decoder::UsbTs,
         {{1, 1, 9}, {1, 2, 5}, {1, 3, 9}},
         {1, 1, 1, 5, 4, "ABCDE"},
         {},
         "*"},
        {"one character per line",
         Decoder::SrTs,
         {{1, 3, 9}, {3, 1, 9}},
         {1, 3, 1, 4, 5, "ABCD"},
         {},
         "C A"},
        {"one character per position",
         Decoder::UsbHr,
         {{3, 1, 9}, {1, 2, 9}},
         {1, 4, 1, 3, 5, "ABCD"},
         {},
         "CA "},
        {"H with a step reads every other line",
         Decoder::UsbHr,
         {{5, 1, 9}},
         {1, 5, 1, 1, 5, "ABC", "", 2},
         {},
         "C"},
        {"own symbols",
         Decoder::UsbTs,
         {{1, 1, 9}, {1, 2, 9}},
         {1, 2, 1, 2, 5, "AB"},
         {false, false, q("?"), q("-"), 0, 0},
         "?-"},
        {"every bubble of a line",
         Decoder::UsbC,
         {{1, 2, 9}, {1, 4, 9}},
         {1, 1, 1, 5, 7, "ABCDE"},
         {},
         " B D "},
        {"every other bubble, filled to the difference",
         Decoder::SrC,
         {{1, 3, 9}, {1, 7, 9}},
         {1, 1, 1, 9, 7, "ABCDE", "", 2},
         {},
         " B D    "},
        {"every bubble of a position",
         Decoder::UsbM,
         {{1, 1, 9}, {3, 1, 9}, {2, 2, 9}},
         {1, 3, 1, 2, 7, "ABC"},
         {},
         "A C B "},
        {"SR-410 M rows start with BlankSymbol",
         Decoder::SrM,
         {{1, 1, 9}, {3, 1, 9}, {2, 2, 9}},
         {1, 3, 1, 2, 7, "ABC"},
         {false, false, q("*"), q("_"), 0, 0},
         "_A C_ B "},
        {"M without rows, USB", Decoder::UsbM, {}, {1, 3, 2, 1, 7, "ABC"}, {}, " "},
        {"M without rows, SR-410", Decoder::SrM, {}, {1, 3, 2, 1, 7, "ABC"}, {}, ""},
        {"C rows without cells are empty", Decoder::UsbC, {}, {1, 2, 5, 1, 7, "ABC"}, {}, ""},
        {"box numbers on along the next line",
         Decoder::UsbBox,
         {{2, 1, 9}},
         {1, 2, 1, 3, 7, "ABCDEF"},
         {},
         "D"},
        {"box tie", Decoder::UsbBox, {{1, 3, 9}, {2, 1, 9}}, {1, 2, 1, 3, 7, "ABCDEF"}, {}, "*"},
        {"box without a mark", Decoder::UsbBox, {}, {1, 2, 1, 3, 7, "ABCDEF"}, {}, " "},
        {"label list gives letters",
         Decoder::UsbTs,
         {{1, 2, 9}},
         {1, 1, 1, 2, 7, "evet~hayır"},
         {},
         "B"},
        {"label list gives letters beyond its labels",
         Decoder::SrTs,
         {{1, 4, 9}},
         {1, 1, 1, 4, 7, "a~b"},
         {},
         "Ç"},
        {"set shorter than the row: empty character",
         Decoder::UsbTs,
         {{1, 4, 9}},
         {1, 1, 1, 5, 7, "AB"},
         {},
         ""},
        {"set shorter: C cells contribute nothing, then fill",
         Decoder::UsbC,
         {{1, 1, 9}, {1, 4, 9}},
         {1, 1, 1, 5, 7, "AB"},
         {},
         "A   "},
        {"empty set", Decoder::UsbHr, {{1, 1, 9}}, {1, 1, 1, 2, 7, ""}, {}, " "},
        {"Araligi 0 is 1", Decoder::UsbTs, {{1, 2, 9}}, {1, 1, 1, 3, 7, "ABC", "", 0}, {}, "B"},
        {"T without cells: BlankSymbol per line",
         Decoder::SrTs,
         {},
         {1, 3, 4, 1, 7, "ABC"},
         {},
         "   "},
        {"inverted T yields nothing", Decoder::UsbTs, {{1, 1, 9}}, {3, 1, 1, 3, 7, "ABC"}, {}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(s(run(c.decoder, c.marks, c.call, c.options)), c.text)
            << c.what << " (" << name(c.decoder) << ")";
}

// One mark at level 9 with the limit equal to the threshold shows where each decoder
// applies the limit.
TEST(TableDecoders, WhereTheUpperLimitApplies) {
    struct Case {
        Decoder decoder;
        Call call;
        const char* text;
    } cases[] = {
        {Decoder::UsbTs, {1, 1, 1, 2, 7, "AB"}, " "},  // limit first: 7 is no mark
        {Decoder::SrTs, {1, 1, 1, 2, 7, "AB"}, " "},
        {Decoder::UsbBox, {1, 1, 1, 2, 7, "AB"}, " "},
        {Decoder::UsbHr, {1, 2, 1, 1, 7, "AB"}, "*"},  // threshold first: 7 ties the start
        {Decoder::SrHr, {1, 2, 1, 1, 7, "AB"}, "*"},
        {Decoder::UsbC, {1, 1, 1, 2, 7, "AB"}, "A "},  // no limit
        {Decoder::SrC, {1, 1, 1, 2, 7, "AB"}, "A "},
        {Decoder::UsbM, {1, 2, 1, 1, 7, "AB"}, "  "},  // marked only when still above
        {Decoder::SrM, {1, 2, 1, 1, 7, "AB"}, "   "},
    };
    // The check after the loop lowers the threshold to 5, so the mark brought down to 7 is still
    // above it and the M decoder returns "A ".
    for (const Case& c : cases)
        EXPECT_EQ(s(run(c.decoder, {{1, 1, 9}}, c.call, withLimit(7))), c.text) << name(c.decoder);
    // Above the limit the M decoders still see marks.
    EXPECT_EQ(s(run(Decoder::UsbM, {{1, 1, 9}}, {1, 2, 1, 1, 5, "AB"}, withLimit(7))), "A ");
}

// An index that is not whole rounds half to the even neighbour.
TEST(TableDecoders, NonWholeIndexesRoundHalfToEven) {
    struct Case {
        Decoder decoder;
        Mark mark;
        Call call;
        const char* text;
    } cases[] = {
        // C window one position wide: (x - x1) / 2 + 1 = 1, 1.5, 2, 2.5, 3, 3.5
        {Decoder::UsbC, {1, 4, 9}, {1, 6, 4, 4, 5, "ABCDEFG", "", 2}, "A     "},
        {Decoder::UsbC, {2, 4, 9}, {1, 6, 4, 4, 5, "ABCDEFG", "", 2}, " B    "},
        {Decoder::UsbC, {3, 4, 9}, {1, 6, 4, 4, 5, "ABCDEFG", "", 2}, "  B   "},
        {Decoder::SrC, {4, 4, 9}, {1, 6, 4, 4, 5, "ABCDEFG", "", 2}, "   B  "},
        {Decoder::SrC, {5, 4, 9}, {1, 6, 4, 4, 5, "ABCDEFG", "", 2}, "    C "},
        {Decoder::SrC, {6, 4, 9}, {1, 6, 4, 4, 5, "ABCDEFG", "", 2}, "     D"},
        // Box of 2 lines, positions 1, 3, 5: 5 * (x - x1) / 2 + (y - y1) + 1
        {Decoder::UsbBox, {1, 1, 9}, {1, 2, 1, 5, 5, "ABCDEFGH", "", 2}, "A"},
        {Decoder::UsbBox, {1, 5, 9}, {1, 2, 1, 5, 5, "ABCDEFGH", "", 2}, "E"},
        {Decoder::UsbBox, {2, 1, 9}, {1, 2, 1, 5, 5, "ABCDEFGH", "", 2}, "D"},  // 3.5
        {Decoder::UsbBox, {2, 3, 9}, {1, 2, 1, 5, 5, "ABCDEFGH", "", 2}, "F"},  // 5.5
        {Decoder::UsbBox, {2, 5, 9}, {1, 2, 1, 5, 5, "ABCDEFGH", "", 2}, "H"},  // 7.5
        {Decoder::UsbBox, {2, 2, 9}, {1, 2, 1, 5, 5, "ABCDEFGH", "", 2}, " "},  // off the step
    };
    for (const Case& c : cases)
        EXPECT_EQ(s(run(c.decoder, {c.mark}, c.call)), c.text)
            << name(c.decoder) << " mark on line " << c.mark.x << " position " << c.mark.y;
}

// The reversal table, decoder by decoder. Each string holds the outcome for D = 1, 2, 3 with
// R and P, then with R alone, then without R: n nothing, s set reversed, t text reversed,
// b both.
TEST(TableDecoders, ReversalTable) {
    // For USB_Ts_Coz, "bts tbn nns" says that with R and P, D = 1 reverses both, D = 2 the text
    // and D = 3 the set, and that without R only D = 3 does anything, reversing the set.
    struct Case {
        Decoder decoder;
        const char* outcomes;
    } cases[] = {
        {Decoder::UsbTs, "bts tbn nns"},  {Decoder::SrTs, "bts tbn nnn"},
        {Decoder::UsbHr, "bnt nbn nnt"},  {Decoder::SrHr, "bnt nbn nnn"},
        {Decoder::UsbC, "stn nbn nnn"},   {Decoder::SrC, "stn nbn nnn"},
        {Decoder::UsbM, "stn nbn nnn"},   {Decoder::SrM, "stn nbn nnn"},
        {Decoder::UsbBox, "bts tbn nnn"},
    };
    // Lines (or positions) 1 and 2 marked at their first and second bubble, set ABC: the four
    // outcomes give four different texts.
    const auto observe = [](Decoder d, const DecodeOptions& o, const char* D) -> char {
        // T and C decoders read a line's bubbles along the positions, H and M a position's bubbles
        // along the lines. This picks the window shape, so the same diagonal marks are the first
        // and second bubble either way.
        const bool perLine =
            d == Decoder::UsbTs || d == Decoder::SrTs || d == Decoder::UsbC || d == Decoder::SrC;
        // A box gives one character for the whole window, so reversing its text would not show.
        // Two probes are used instead: a mark on the first bubble gives C rather than A when the
        // set is reversed, and an empty box with a two-character blank symbol gives "yx" rather
        // than "xy" when the text is.
        if (d == Decoder::UsbBox) {
            DecodeOptions wide = o;
            wide.BlankSymbol = q("xy");
            const bool set = s(run(d, {{1, 1, 9}}, {1, 1, 1, 3, 5, "ABC", D}, o)) == "C";
            const bool text = s(run(d, {}, {1, 1, 1, 3, 5, "ABC", D}, wide)) == "yx";
            return set ? (text ? 'b' : 's') : (text ? 't' : 'n');
        }
        // Two lines of three positions, or three lines of two positions: two groups of three
        // bubbles in both shapes.
        const QString got = perLine ? run(d, {{1, 1, 9}, {2, 2, 9}}, {1, 2, 1, 3, 5, "ABC", D}, o)
                                    : run(d, {{1, 1, 9}, {2, 2, 9}}, {1, 3, 1, 2, 5, "ABC", D}, o);
        const bool multi = d == Decoder::UsbC || d == Decoder::SrC || d == Decoder::UsbM;
        // Rows are in the order of letters below: nothing, set, text, both. With the set reversed
        // to CBA the marks read "CB", and reversing that text gives "BC". The second column is for
        // decoders that write a character for every bubble, three per group.
        const char* texts[4][2] = {
            {"AB", "A   B "}, {"CB", "C   B "}, {"BA", " B   A"}, {"BC", " B   C"}};
        // SR410HrCozCoklu puts a blank symbol before each group, so its texts are two characters
        // longer and need their own list in the same order.
        const char* srM[4] = {" A    B ", " C    B ", " B    A ", " B    C "};
        const char letters[] = "nstb";
        for (int i = 0; i < 4; ++i)
            if (s(got) == (d == Decoder::SrM ? srM[i] : texts[i][multi ? 1 : 0])) return letters[i];
        // A text that fits none of the four outcomes shows up as '?' in the string compared below,
        // so it cannot pass for a valid outcome.
        return '?';
    };
    for (const Case& c : cases) {
        std::string seen;
        // Block 0 has R and P, block 1 R alone, block 2 neither, so P without R is not covered by
        // the table. The space after the first two blocks matches the grouping of the expected
        // strings.
        for (int block = 0; block < 3; ++block) {
            DecodeOptions o;
            o.reversed = block < 2;
            o.doubleSidedPaper = block == 0;
            for (const char* D : {"1", "2", "3"}) seen += observe(c.decoder, o, D);
            if (block < 2) seen += ' ';
        }
        EXPECT_EQ(seen, c.outcomes) << name(c.decoder);
    }
}

// Here both the set and the text are reversed. The set becomes EDCBA, so positions 1, 2 and 3 on
// the three lines read "EDC", which is then turned round to "CDE".
TEST(TableDecoders, DiagonalMarksOfAReversedDoubleSidedForm) {
    DecodeOptions o;
    o.reversed = true;
    o.doubleSidedPaper = true;
    EXPECT_EQ(
        s(run(Decoder::UsbTs, {{1, 1, 9}, {2, 2, 9}, {3, 3, 9}}, {1, 3, 1, 5, 7, "ABCDE", "1"}, o)),
        "CDE");
}

// A label list such as "x~y~z" is replaced by the alphabet. The USB decoders then read its first
// letter, A, while the SR-410 ones reverse the alphabet first and read Z.
TEST(TableDecoders, UsbHrKeepsTheAlphabetOfALabelListUnreversed) {
    DecodeOptions o;
    o.reversed = true;  // R without P, D = "2": the set would be reversed
    for (Decoder d : {Decoder::UsbHr, Decoder::SrHr, Decoder::UsbM, Decoder::SrM}) {
        const bool usb = d == Decoder::UsbHr || d == Decoder::UsbM;
        // The window is a single cell, so reversing the text cannot change the letter. Trimming
        // removes the blank that SR410HrCozCoklu writes in front, leaving one expected value for H
        // and M alike.
        const QString got = run(d, {{1, 1, 9}}, {1, 1, 1, 1, 5, "x~y~z", "2"}, o);
        EXPECT_EQ(s(got.trimmed()), usb ? "A" : "Z") << name(d);
        // A plain set is reversed by both.
        EXPECT_EQ(s(run(d, {{1, 1, 9}}, {1, 3, 1, 1, 5, "ABC", "2"}, o).trimmed()), "C") << name(d);
    }
}

// A window reaching beyond the table reads white cells there and keeps its width.
TEST(TableDecoders, CellsBeyondTheTableReadWhite) {
    struct Case {
        Decoder decoder;
        std::initializer_list<Mark> marks;
        Call call;
        const char* text;
    } cases[] = {
        {Decoder::UsbTs, {{155, 1, 9}}, {154, 157, 1, 2, 5, "AB"}, " A  "},
        {Decoder::UsbTs, {{1, 48, 9}}, {1, 1, 47, 50, 5, "ABCD"}, "B"},
        {Decoder::UsbTs, {{1, 1, 9}}, {1, 1, -1, 2, 5, "ABCD"}, "C"},
        {Decoder::SrTs, {{1, 16, 9}}, {1, 1, 15, 18, 5, "ABCD"}, "B"},
        {Decoder::SrHr, {{117, 1, 9}}, {115, 120, 1, 1, 5, "ABCDEF"}, "C"},
        {Decoder::UsbC, {{1, 48, 9}}, {1, 1, 47, 50, 5, "ABCD"}, " B  "},
        {Decoder::SrM, {{117, 16, 9}}, {116, 118, 16, 17, 5, "ABC"}, "  B     "},
        {Decoder::UsbBox, {{155, 48, 9}}, {155, 156, 48, 49, 5, "ABCD"}, "A"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(s(run(c.decoder, c.marks, c.call)), c.text) << name(c.decoder);
}
