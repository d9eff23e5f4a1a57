/*
 * Checks how a text list of answer sheets becomes a simulated deck and the data lines expected
 * from it. The work has two stages: parseAnswerSheets reads the lines without knowing the form,
 * then generateBatch fits the result to the sample course form. The tests keep the stages apart,
 * because an error of the first is found in the text alone and one of the second needs the form's
 * windows. Strings are compared in full, so wording, line numbers and blanks all count.
 */
#include <gtest/gtest.h>

#include "formdef/form_reader.h"
#include "sim/answer_sheets.h"

using namespace varnel;
using namespace varnel::sim;

namespace {

// School code (fixed, 5), sheet number (counter, 4), student number (key, 6), class (1..12,
// 2), group (A/B, 1), answers (20).
FormDefinition courseForm() {
    auto form = readFormDefinition(QStringLiteral(VARNEL_SOURCE_DIR "/samples/kurs.fmt"));
    // A non-fatal check, since GoogleTest's ASSERT macros return without a value and cannot stand
    // in a function that returns one. The empty form lets the calling test go on and fail by
    // itself.
    EXPECT_TRUE(form);
    return form ? *form : FormDefinition{};
}

GeneratedBatch run(const QStringList& lines) {
    const AnswerParse parsed = parseAnswerSheets(lines);
    EXPECT_TRUE(parsed.batch) << parsed.error.toStdString();
    if (!parsed.batch) return {};
    return generateBatch(courseForm(), *parsed.batch);
}

}  // namespace

TEST(AnswerSheets, RefusesMalformedLinesNamingThem) {
    const struct {
        QStringList lines;
        const char* error;
    } cases[] = {
        {{QStringLiteral("+ lost")}, "line 1: '+' before the first sheet"},
        {{QStringLiteral("||1|"), QStringLiteral("@value 1 34017")},
         "line 2: @value belongs before the first sheet"},
        {{QStringLiteral("@value x 1")}, "line 1: @value needs a window number and a value"},
        {{QStringLiteral("# c"), QStringLiteral("||1|"), QStringLiteral("+ jammed")},
         "line 3: unknown sheet word 'jammed'"},
        {{QStringLiteral("||1|"), QStringLiteral("+ typed B")},
         "line 2: typed needs a window number and a text"},
        {{QStringLiteral("||1|"), QStringLiteral("+ lines many")}, "line 2: lines needs a count"},
        {{QStringLiteral("||1|"), QStringLiteral("+ fault jam"), QStringLiteral("+ fault silent")},
         "line 3: the sheet has a fault already"},
    };
    for (const auto& c : cases) {
        const AnswerParse parsed = parseAnswerSheets(c.lines);
        EXPECT_FALSE(parsed.batch) << c.error;
        EXPECT_EQ(parsed.error.toStdString(), c.error);
    }
}

TEST(AnswerSheets, RefusesWhatTheFormCannotTake) {
    const struct {
        QStringList lines;
        const char* error;
    } cases[] = {
        {{QStringLiteral("@value 3 7"), QStringLiteral("||1|")},
         "@value: window 3 is neither fixed nor counter"},
        {{QStringLiteral("@value 9 7")}, "@value: the form has no window 9"},
        {{QStringLiteral("||310001|05|A|A|extra")}, "line 1: 7 answers for a form of 6 windows"},
        {{QStringLiteral("||310001|05|A|A"), QStringLiteral("+ typed 8 X")},
         "line 1: the form has no window 8"},
    };
    for (const auto& c : cases) {
        const AnswerParse parsed = parseAnswerSheets(c.lines);
        ASSERT_TRUE(parsed.batch) << parsed.error.toStdString();
        EXPECT_EQ(generateBatch(courseForm(), *parsed.batch).error.toStdString(), c.error);
    }
}

// The counter follows the sheets the program decodes: a sheet put aside for its line count
// is never decoded, a refused sheet is.
TEST(AnswerSheets, CountersAndLinesFollowWhatHappensToEachSheet) {
    // The counter starts at 7. The first sheet takes 0007, the one with 30 lines takes none, the
    // repeated 310001 takes 0008 without giving a data line, and the last two take 0009 and 0010.
    // So five sheets give three lines. Typed "123" is cut to "12" for the two places of window 4,
    // and the empty text typed for window 5 becomes one blank.
    const GeneratedBatch batch = run({
        QStringLiteral("@value 1 34017"),
        QStringLiteral("@value 2 7"),
        QStringLiteral("||310001|05|A|ABCDE"),
        QStringLiteral("||310002|05|A|ABCDE"),
        QStringLiteral("+ lines 30"),
        QStringLiteral("||310001|05|A|ABCDE"),
        QStringLiteral("+ lost"),
        QStringLiteral("||310004|05| |ABCDE"),
        QStringLiteral("+ typed 5 B"),
        QStringLiteral("+ typed 4 123"),
        QStringLiteral("||310005|05|*|ABCDE"),
        QStringLiteral("+ typed 5 "),
    });
    ASSERT_TRUE(batch.ok()) << batch.error.toStdString();
    ASSERT_EQ(batch.deck.sheets.size(), 5u);
    EXPECT_EQ(batch.deck.sheets[1].linesRead, 30);
    // Five answers are padded with 15 blanks to the 20 places of the last window.
    const QString answers = QStringLiteral("ABCDE") + QString(15, u' ');
    EXPECT_EQ(batch.dataLines, (QStringList{QStringLiteral("34017000731000105A") + answers,
                                            // 0008 went to the refused sheet; a typed text is cut
                                            // or padded to the window's width.
                                            QStringLiteral("34017000931000412B") + answers,
                                            QStringLiteral("34017001031000505 ") + answers}));
}

TEST(AnswerSheets, ReaderWordsReachTheDeck) {
    const GeneratedBatch batch = run({
        QStringLiteral("||310001|05|A|ABCDE"),
        QStringLiteral("+ fault omr 40110001 after marks times 2"),
        QStringLiteral("+ barcode 0042"),
        QStringLiteral("+ name folded"),
        QStringLiteral("+ page upside-down"),
        QStringLiteral("+ page twice"),
        QStringLiteral("+ mark partial 70 14:2 15:3"),
        QStringLiteral("+ stray 20.5:3.5"),
    });
    ASSERT_TRUE(batch.ok()) << batch.error.toStdString();
    const DeckSheet& sheet = batch.deck.sheets.at(0);
    EXPECT_TRUE(sheet.page.upsideDown && sheet.page.twice && !sheet.page.blank);
    // The words count lines and columns from 1 and name the line first; DeckMark counts from 0 and
    // holds the column first, so 14:2 becomes {1, 13}. Both cells share the one shape and
    // percentage of their line. A stray dot keeps its numbers and their order as written.
    EXPECT_EQ(sheet.front.marks, (std::vector<DeckMark>{{1, 13, MarkShape::Partial, 70},
                                                        {2, 14, MarkShape::Partial, 70}}));
    EXPECT_EQ(sheet.front.strays, (std::vector<DeckStray>{{20.5, 3.5}}));
    EXPECT_EQ(sheet.fault.kind, FaultKind::OmrStatus);
    EXPECT_EQ(sheet.fault.status, 0x40110001u);
    EXPECT_EQ(sheet.fault.phase, FaultPhase::Marks);
    EXPECT_EQ(sheet.fault.times, 2);
    EXPECT_EQ(sheet.barcode, QStringLiteral("0042"));
    EXPECT_EQ(sheet.name, QStringLiteral("folded"));
    // The fault, the folded name and the page words change how the sheet is fed, not what it
    // should give, so its data line is still expected.
    EXPECT_EQ(batch.dataLines.size(), 1);
}
