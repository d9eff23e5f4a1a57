#include <gtest/gtest.h>

#include <map>

#include "formdef/form_reader.h"
#include "nanhao/nanhao_script.h"
#include "sim/nanhao_reader.h"
#include "tests/support/window_builder.h"

using namespace varnel;
using namespace varnel::sim;

namespace {

using varnel::testing::win;

// Marks by 1-based (line, position), as a form gives them.
struct Marks {
    std::map<std::pair<int, int>, int> cells;
    SheetLevels levels() const {
        return [this](int position, int line) {
            const auto it = cells.find({line + 1, position + 1});
            return it == cells.end() ? 0 : it->second;
        };
    }
};

QString replyFor(FormDefinition& form, const Marks& marks) {
    const NanhaoScript script = buildNanhaoScript(form);
    EXPECT_TRUE(script.ok());
    const NanhaoFormatParse parsed = parseNanhaoScript(script.lines);
    EXPECT_TRUE(parsed.format) << parsed.error.toStdString();
    if (!parsed.format) return {};
    const QString reply = nanhaoSheetReply(*parsed.format, marks.levels());
    EXPECT_EQ(reply.size(), kNanhaoReplyLength);
    EXPECT_TRUE(reply.startsWith(u'A'));
    return reply.mid(1).trimmed();
}

FormDefinition sampleForm(const QString& direction) {
    FormDefinition f;
    f.ThresholdHex = QStringLiteral("7");
    f.FormDirection = direction;
    f.windows = {
        win(3, 4, 1, 5, QStringLiteral("Y"), QStringLiteral("ABCDE"), QStringLiteral("Y0")),
        win(5, 14, 3, 4, QStringLiteral("D"), QStringLiteral("0123456789"), QStringLiteral("E0")),
        win(20, 21, 1, 2, QStringLiteral("K"), QStringLiteral("abcd"), QStringLiteral("K0")),
        win(23, 23, 1, 3, QStringLiteral("Y"), QStringLiteral("XYZ"), QStringLiteral("C0")),
    };
    f.WindowCount = 4;
    return f;
}

}  // namespace

TEST(NanhaoReader, StraightFormReadsEveryFieldFromItsFirstCorner) {
    struct Case {
        const char* what;
        Marks marks;
        const char16_t* reply;  // trimmed, after the leading "A"
    } cases[] = {
        {"no marks", {}, u"......."},
        // B and E on the two lines; 7 is line 12 of the down field; d the box's second line
        {"one mark each",
         {{{{3, 2}, 9}, {{4, 5}, 9}, {{12, 3}, 9}, {{21, 2}, 9}, {{23, 3}, 9}}},
         u"BE7..dZ"},
        {"level at the threshold is no mark", {{{{3, 2}, 7}}}, u"......."},
        {"two marks in a single row", {{{{3, 2}, 9}, {{3, 4}, 15}}}, u">......"},
        {"two marks in a multiple row give the first", {{{{23, 2}, 9}, {{23, 3}, 9}}}, u"......Y"},
        {"two marks of one box on two lines", {{{{20, 1}, 9}, {{21, 2}, 9}}}, u"....ad."},
    };
    for (const Case& c : cases) {
        FormDefinition f = sampleForm(QStringLiteral("D"));
        EXPECT_EQ(replyFor(f, c.marks), QString::fromUtf16(c.reply)) << c.what;
    }
}

TEST(NanhaoReader, ReversedFormReadsFromTheFarCorner) {
    FormDefinition f = sampleForm(QStringLiteral("T"));
    Marks m;
    m.cells = {{{4, 1}, 9},    // first row read is line 4; bubble 1 is position 5: E
               {{12, 4}, 9},   // down field: first character is position 4, bubble 3 line 12
               {{20, 1}, 9}};  // box: its first line's characters are read at line 21
    // The box reads line 21 with "ab" from position 2 down, then line 20 with "cd": the mark
    // at position 1 of line 20 is the second bubble of "cd".
    EXPECT_EQ(replyFor(f, m), u"E.2..d.");
}

TEST(NanhaoReader, ScriptsItCannotReadAreRefusedWithTheirLine) {
    struct Case {
        QStringList lines;
        int errorLine;
    } cases[] = {
        {{QStringLiteral("G 03 08 02 05/")}, 1},
        {{QStringLiteral("B/"), QStringLiteral("T A/")}, 2},
        {{QStringLiteral("B/"), QStringLiteral("G 03 08 02 05/"), QStringLiteral("D 01 AB")}, 3},
        {{QStringLiteral("B/"), QStringLiteral("G 03 08 02 05/"), QStringLiteral("T A/"),
          QStringLiteral("F 005 03 X S 01 05 U/")},
         4},
        {{QStringLiteral("B/"), QStringLiteral("G 03 08 02 05/"), QStringLiteral("T A/"),
          QStringLiteral("F 005 03 R S 01 05/")},
         4},
        {{QStringLiteral("B/"), QStringLiteral("G 03 08 02 05/"), QStringLiteral("T A/"),
          QStringLiteral("D 01 AB/")},
         4},
        {{QStringLiteral("B/"), QStringLiteral("G 03 08 02 05/"), QStringLiteral("L 040 48 x/"),
          QStringLiteral("T A/")},
         3},
        {{QStringLiteral("B/"), QStringLiteral("G 03 08 02 05/")}, 2},
    };
    for (const Case& c : cases) {
        const NanhaoFormatParse p = parseNanhaoScript(c.lines);
        EXPECT_FALSE(p.format) << c.lines.join(u'|').toStdString();
        EXPECT_EQ(p.errorLine, c.errorLine) << c.lines.join(u'|').toStdString();
    }
}

TEST(NanhaoReader, SetCharactersMayHoldBlanksAndTurkishLetters) {
    const NanhaoFormatParse p = parseNanhaoScript(
        {QStringLiteral("B/"), QStringLiteral("G 03 12 02 05/"), QStringLiteral("D 01  /"),
         QStringLiteral("D 02 ÇĞİ/"), QStringLiteral("T A/")});
    ASSERT_TRUE(p.format) << p.error.toStdString();
    EXPECT_EQ(p.format->threshold, 12);
    EXPECT_EQ(p.format->sets.at(1), u" ");
    EXPECT_EQ(p.format->sets.at(2), u"ÇĞİ");
}

TEST(NanhaoReader, ReadsEveryScriptTheWriterMakesForTheSampleForms) {
    // The reply must hold exactly as many characters as the program cuts from it, window by
    // window, or every window after a mismatch would get its neighbour's characters.
    for (const char* name : {"sinav.fmt", "anket.fmt", "deneme.fmt", "kurs.fmt"}) {
        const auto form = readFormDefinition(QStringLiteral(VARNEL_SOURCE_DIR "/samples/") +
                                             QString::fromLatin1(name));
        ASSERT_TRUE(form) << name;
        FormDefinition f = *form;
        const NanhaoScript script = buildNanhaoScript(f);
        ASSERT_TRUE(script.ok()) << name << ": " << script.error.toStdString();
        const NanhaoFormatParse parsed = parseNanhaoScript(script.lines);
        ASSERT_TRUE(parsed.format) << name << ": " << parsed.error.toStdString();
        int produced = 0;
        for (const NanhaoField& field : parsed.format->fields) produced += field.count;
        int cut = 0;
        for (const WindowDef& w : f.windows)
            cut += w.Layout == u"YK" ? w.x2 - w.x1 + 1 : w.FieldSize.toInt();
        EXPECT_EQ(produced, cut) << name;
        EXPECT_EQ(nanhaoSheetReply(*parsed.format, [](int, int) { return 15; }).size(),
                  kNanhaoReplyLength);
    }
}
