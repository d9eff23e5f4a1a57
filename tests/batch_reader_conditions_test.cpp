// The engine's one routine for what a reader met: the question, what Yes and No do, the empty
// tray, and the conditions that are not asked.

#include <gtest/gtest.h>

#include "tests/support/condition_rig.h"

namespace varnel {
namespace {

using OnNo = ReaderCondition::OnNo;

// Each case settles one condition and compares four things: the returned answer, whether files
// were closed, what was asked and the stop phase. Only a No to a plain asked condition closes the
// files; a No that ends the program leaves them as they were.
TEST(ReaderConditions, YesGoesOnNoStopsOrEndsTheProgram) {
    struct Case {
        const char* what;
        ReaderCondition condition;
        std::optional<Answer> answer;       // nullopt: nothing is asked
        std::optional<ErrorAnswer> result;  // nullopt: the program ends
        bool filesClosed;
    };
    const QString q = QStringLiteral("Kağıt sıkıştı\rDevam edilecek mi?");
    const Case cases[] = {
        {"passed over", ReaderCondition::notAsked(ErrorAnswer::None), std::nullopt,
         ErrorAnswer::None, false},
        {"goes on unasked", ReaderCondition::notAsked(ErrorAnswer::GoOn), std::nullopt,
         ErrorAnswer::GoOn, false},
        {"Yes", ReaderCondition::asked(q), Answer::Yes, ErrorAnswer::GoOn, false},
        {"No stops the batch", ReaderCondition::asked(q), Answer::No, ErrorAnswer::Stop, true},
        {"set-up: Yes tries again", retryOrEnd(q), Answer::Yes, ErrorAnswer::GoOn, false},
        {"set-up: No ends the program", retryOrEnd(q), Answer::No, std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh rig per case, so messages and closed files of one case cannot count in the next.
        testing::ConditionRig rig;
        if (c.answer) rig.op.answers = {*c.answer};
        std::optional<ErrorAnswer> result;
        // When settle throws ProgramEnd, result is never assigned and stays nullopt, which is how
        // the table writes "the program ends".
        try {
            result = rig.settle(c.condition);
        } catch (const ProgramEnd&) {
        }
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(rig.filesClosed(), c.filesClosed);
        // ASSERT, because messages[0] is read below.
        ASSERT_EQ(rig.op.messages.size(), c.answer ? 1u : 0u);
        if (c.answer) {
            EXPECT_EQ(rig.op.messages[0].text, q);
            EXPECT_EQ(rig.op.messages[0].buttons, Buttons::YesNo);
        }
        // Idle even after No: without trayEmpty, settling a condition does not touch the stop
        // phase.
        EXPECT_EQ(rig.state.stopPhase, BatchPhase::Idle);
    }
}

TEST(ReaderConditions, TheEmptyTrayIsReportedBeforeTheQuestionWhateverTheAnswer) {
    for (Answer a : {Answer::Yes, Answer::No}) {
        testing::ConditionRig rig;
        rig.op.answers = {a};
        ReaderCondition tray =
            ReaderCondition::asked(QStringLiteral("Tepsi boş\rDevam edilecek mi?"));
        tray.trayEmpty = true;
        // An engaged optional holding a null string, which is not the same as leaving the title
        // unset.
        tray.title = QString();
        rig.settle(tray);
        EXPECT_EQ(rig.trayEmpty(), std::vector<std::size_t>{0});
        // The phase stays set after Yes as well, so settling does not clear it.
        EXPECT_EQ(rig.state.stopPhase, BatchPhase::StoppedOnEmptyTray);
        EXPECT_EQ(rig.op.texts[Control::Command1], u"Devam");
        ASSERT_EQ(rig.op.messages.size(), 1u);
        EXPECT_EQ(rig.op.messages[0].title, std::optional<QString>(QString()));  // no title
    }
}

}  // namespace
}  // namespace varnel
