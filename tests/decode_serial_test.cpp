// The decoders of the serial reader's per-window lines.

#include <gtest/gtest.h>

#include <string>

#include "decode/decoders.h"

using namespace varnel;

namespace {

// Expected texts and sets hold letters outside ASCII, such as Ç, so the literals are read as
// UTF-8.
QString q(const char* utf8) {
    return QString::fromUtf8(utf8);
}
std::string s(const QString& text) {
    return text.toStdString();
}

// The order is relied on by name(), which uses the value as an index.
enum class Decoder { Ts, TsCoklu, Kr, Hr };

const char* name(Decoder d) {
    static const char* names[] = {"Ts_Coz", "Ts_Coz_Coklu", "Kr_Coz", "Hr_Coz"};
    return names[static_cast<int>(d)];
}

// The texts of one decoder call. Uz1 and Tersmi have defaults, so a case names them only when the
// width or the reversal matters.
struct Call {
    const char* threshold;
    const char* gelen;
    const char* set;
    const char* Uz1 = "1";
    const char* Tersmi = "1";
};

// Uz1 reaches only Kr_Coz and Hr_Coz, as the other two take no width. The options default to a
// fresh DecodeOptions, so no case inherits settings from another.
QString run(Decoder d, const Call& c, const DecodeOptions& o = {}) {
    const QString t = q(c.threshold), gelen = q(c.gelen), set = q(c.set), D = q(c.Tersmi);
    switch (d) {
        case Decoder::Ts:
            return Ts_Coz(o, t, gelen, set, D);
        case Decoder::TsCoklu:
            return Ts_Coz_Coklu(o, t, gelen, set, D);
        case Decoder::Kr:
            return Kr_Coz(o, t, q(c.Uz1), QStringLiteral("K"), gelen, set, D);
        case Decoder::Hr:
            return Hr_Coz(o, t, q(c.Uz1), QStringLiteral("H"), gelen, set, D);
    }
    return {};
}

// In these decoders the limit makes the order of marks matter. With threshold 5 and limit 8, level
// 9 followed by 7 is a multiple mark, while 7 followed by 9 gives the second mark alone.
DecodeOptions withLimit(int limit) {
    DecodeOptions o;
    o.UpperLimitOn = 1;
    o.UpperLimit = limit;
    return o;
}

DecodeOptions withBlank(const char* blank) {
    DecodeOptions o;
    o.BlankSymbol = q(blank);
    return o;
}

}  // namespace

// A line is made of pairs, a position character and then a level character, and a slash ends a
// group. In "132930/1325/" with threshold 7, the first group has levels 3, 9 and 0 at positions 1
// to 3, so B. The second has only 3 and 5, so a blank. Box lines have no groups and give one
// result.
TEST(SerialDecoders, Lines) {
    struct Case {
        const char* what;
        Decoder decoder;
        // For Hr the roles turn round: the group's number selects the character and the pair's
        // position the slot. "29/19/29/" with width 3 puts A in slot 2, B in slot 1, then C in
        // slot 2 again, a tie: "B* ".
        Call call;
        // Empty braces mean the defaults, under which a row without marks reads as one space and a
        // tie as an asterisk.
        DecodeOptions options;
        const char* text;
    } cases[] = {
        {"one character per group", Decoder::Ts, {"7", "132930/1325/", "ABCDE"}, {}, "B "},
        {"blank set is ABCDE", Decoder::Ts, {"7", "59/", " "}, {}, "E"},
        {"label list gives letters", Decoder::Ts, {"7", "49/", "a~b"}, {}, "Ç"},
        {"tie without limit", Decoder::Ts, {"7", "1929/", "ABCDE"}, {}, "*"},
        {"lighter second mark ignored", Decoder::Ts, {"5", "1927/", "ABCDE"}, {}, "A"},
        {"limit: clear then light is multiple",
         Decoder::Ts,
         {"5", "1927/", "ABCDE"},
         withLimit(8),
         "*"},
        {"limit: light then clear wins", Decoder::Ts, {"5", "1729/", "ABCDE"}, withLimit(8), "B"},
        {"limit: two clear", Decoder::Ts, {"5", "1929/", "ABCDE"}, withLimit(8), "*"},
        {"limit: darker after a tie takes it back",
         Decoder::Ts,
         {"5", "171739/", "ABCDE"},
         withLimit(8),
         "C"},
        {"levels : to ? are 10 to 15", Decoder::Ts, {"9", "1:2?3>/", "ABC"}, {}, "B"},
        {"threshold in letters", Decoder::Ts, {"A", "1:2;/", "ABC"}, {}, "B"},
        {"text after the last / ignored", Decoder::Ts, {"5", "19/29", "ABC"}, {}, "A"},
        {"no / gives nothing", Decoder::Ts, {"5", "1929", "ABC"}, {}, ""},
        {"empty group gives BlankSymbol", Decoder::Ts, {"5", "//", "ABC"}, {}, "  "},
        {"position beyond the set selects nothing", Decoder::Ts, {"5", "49/", "ABC"}, {}, ""},
        {"every bubble", Decoder::TsCoklu, {"5", "1029304950/", "ABCDE"}, {}, " B D "},
        {"every bubble, groups joined, no fill",
         Decoder::TsCoklu,
         {"5", "19/2039/", "ABC"},
         {},
         "A C"},
        {"every bubble ignores the limit",
         Decoder::TsCoklu,
         {"5", "19/", "ABC"},
         withLimit(3),
         "A"},
        {"every bubble beyond the set", Decoder::TsCoklu, {"5", "1949/", "ABC"}, {}, "A"},
        {"box: no mark gives BlankSymbol", Decoder::Kr, {"7", "1325", "ABC"}, {}, " "},
        {"box: Uz1 copies of BlankSymbol",
         Decoder::Kr,
         {"7", "", "ABC", "3"},
         withBlank("-+"),
         "---"},
        {"box: one mark", Decoder::Kr, {"7", "132930", "ABC", "3"}, {}, "B"},
        {"box: set of one blank stays a blank", Decoder::Kr, {"7", "19", " "}, {}, " "},
        {"box: tie", Decoder::Kr, {"7", "1939", "ABC"}, {}, "*"},
        {"box: limit, clear then light", Decoder::Kr, {"5", "1937", "ABC"}, withLimit(8), "*"},
        {"box: limit, light then clear", Decoder::Kr, {"5", "1739", "ABC"}, withLimit(8), "C"},
        {"box: position 0 ignored", Decoder::Kr, {"5", "0929", "ABC"}, {}, "B"},
        {"box: beyond the set is one blank", Decoder::Kr, {"5", "49", "ABC"}, {}, " "},
        {"per position: slots by group", Decoder::Hr, {"7", "29/19/29/", "ABC", "3"}, {}, "B* "},
        {"per position: blank set is the alphabet",
         Decoder::Hr,
         {"7", "/////19/", " ", "2"},
         {},
         "E "},
        {"per position: no / keeps the blanks",
         Decoder::Hr,
         {"7", "19", "ABC", "2"},
         withBlank("-"),
         "--"},
        {"per position: darker later line wins", Decoder::Hr, {"5", "17/19/", "ABC", "1"}, {}, "B"},
        {"per position: limit makes the later line multiple",
         Decoder::Hr,
         {"5", "19/17/", "ABC", "1"},
         withLimit(8),
         "*"},
        {"per position: slot beyond Uz1 is appended",
         Decoder::Hr,
         {"5", "39/49/", "ABC", "2"},
         {},
         "  AB"},
        {"per position: group beyond the set empties its slot",
         Decoder::Hr,
         {"5", "/19/", "A", "2"},
         withBlank("-"),
         "-"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(s(run(c.decoder, c.call, c.options)), c.text)
            << c.what << " (" << name(c.decoder) << ")";
}

// What the reader never sends: these keep the line readable and never crash.
TEST(SerialDecoders, MalformedLines) {
    // Has no options, so these cases run with the defaults.
    struct Case {
        const char* what;
        Decoder decoder;
        Call call;
        const char* text;
    } cases[] = {
        {"odd group: the unpaired character is dropped", Decoder::Ts, {"5", "192/", "ABC"}, "A"},
        {"odd groups every bubble", Decoder::TsCoklu, {"5", "192/3/", "ABC"}, "A"},
        {"odd box line", Decoder::Kr, {"5", "1", "ABC"}, " "},
        {"level below 0 is no mark", Decoder::Ts, {"5", "1 2!/", "ABC"}, " "},
        {"level below 0, every bubble", Decoder::TsCoklu, {"0", "1 /", "ABC"}, " "},
        {"level above ? is 15", Decoder::Ts, {"E", "1~/", "ABC"}, "A"},
        {"threshold above 15 marks nothing", Decoder::Ts, {"10", "1?2?/", "ABC"}, " "},
        {"threshold above 15, box", Decoder::Kr, {"1F", "1?", "ABC"}, " "},
        {"threshold above 15, per position", Decoder::Hr, {"10", "1?/", "ABC", "1"}, " "},
        {"position 0 selects nothing", Decoder::Ts, {"5", "09/", "ABC"}, ""},
        {"position below 0 is skipped per position", Decoder::Hr, {"5", "!9/", "ABC", "1"}, " "},
        {"Uz1 not a number", Decoder::Hr, {"5", "19/", "ABC", "x"}, "A"},
        {"Uz1 negative", Decoder::Kr, {"5", "", "ABC", "-4"}, " "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(s(run(c.decoder, c.call)), c.text) << c.what << " (" << name(c.decoder) << ")";
}

// Outcome for D = 1, 2, 3 with R and P, with R alone, without R: n nothing, s set reversed,
// t text reversed, b both.
TEST(SerialDecoders, ReversalTable) {
    struct Case {
        Decoder decoder;
        // Three blocks of three letters, one letter for each D. "stn nbn nnn" says that with R and
        // P, D 1 reverses the set and D 2 the text, that with R alone D 2 reverses both, and that
        // otherwise nothing changes.
        const char* outcomes;
    } cases[] = {
        {Decoder::Ts, "stn nbn nnn"},
        {Decoder::TsCoklu, "stn nbn nnn"},
        {Decoder::Kr, "snt nbn nnn"},
        {Decoder::Hr, "snt nbn nnn"},
    };
    // Works out from the decoded text alone which reversals took place, and returns the letter
    // used in the table.
    const auto observe = [](Decoder d, const DecodeOptions& o, const char* D) -> char {
        bool set = false, text = false;
        // A box gives a single character, whose reversal cannot be seen. The two-character
        // multiple symbol makes it visible: a tie reads "yx" when the text is reversed. The set is
        // checked apart, as position 1 of ABC reads C when it is reversed.
        if (d == Decoder::Kr) {
            DecodeOptions multi = o;
            multi.MultiMarkSymbol = q("xy");
            set = s(run(d, {"5", "19", "ABC", "1", D}, o)) == "C";
            text = s(run(d, {"5", "1929", "ABC", "1", D}, multi)) == "yx";
        } else {
            // Both lines mark position or slot 1 and then 2. B is the middle of ABC and stays put,
            // so the other letter shows the set's direction and its place the text's.
            const char* gelen = d == Decoder::TsCoklu ? "1920/2930/" : "19/29/";
            const std::string got = s(run(d, {"5", gelen, "ABC", "2", D}, o));
            // Ordered as nothing, set, text, both, which the index tests below depend on. The
            // second list has the same order, with a space for each unmarked bubble.
            const char* texts[4] = {"AB", "CB", "BA", "BC"};
            const char* coklu[4] = {"A B ", "C B ", " B A", " B C"};
            for (int i = 0; i < 4; ++i)
                if (got == (d == Decoder::TsCoklu ? coklu[i] : texts[i])) {
                    set = i == 1 || i == 3;
                    text = i >= 2;
                }
        }
        return set ? (text ? 'b' : 's') : (text ? 't' : 'n');
    };
    for (const Case& c : cases) {
        std::string seen;
        // Block 0 sets both options, block 1 only reversed, and block 2 neither, in the order of
        // the table's blocks.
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
