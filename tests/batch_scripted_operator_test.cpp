#include <gtest/gtest.h>

#include "batch/scripted_operator.h"

using namespace varnel;

TEST(ScriptedOperator, AnswersInOrderThenDefaults) {
    ScriptedOperator op({u"Yes"_qs, u"text:12"_qs, u"cancel"_qs, u"Cancel"_qs, u"Yes"_qs});
    EXPECT_EQ(op.message(u"a\rb"_qs, Buttons::YesNo), Answer::Yes);
    EXPECT_EQ(op.input(u"Lütfen yazınız"_qs, u"Okuma"_qs, u"*"_qs), std::optional(u"12"_qs));
    EXPECT_EQ(op.input(u"p"_qs, u""_qs, u"d"_qs), std::nullopt);
    EXPECT_EQ(op.message(u"q"_qs, Buttons::YesNoCancel), Answer::Cancel);
    // a box with OK alone leaves an answer it cannot give to the next question
    EXPECT_EQ(op.message(u"ok"_qs, Buttons::Ok), Answer::Ok);
    EXPECT_EQ(op.message(u"q"_qs, Buttons::YesNo), Answer::Yes);
    // answers run out
    EXPECT_EQ(op.message(u"q"_qs, Buttons::YesNoCancel), Answer::No);
    EXPECT_EQ(op.input(u"p"_qs, u""_qs, u"d"_qs), std::optional(QString()));

    const QStringList expected = {
        u"message YesNo a\\rb"_qs,
        u"answer Yes"_qs,
        u"input Lütfen yazınız | *"_qs,
        u"answer text:12"_qs,
        u"input p | d"_qs,
        u"answer cancel"_qs,
        u"message YesNoCancel q"_qs,
        u"answer Cancel"_qs,
        u"message OK ok"_qs,
        u"answer OK"_qs,
        u"message YesNo q"_qs,
        u"answer Yes"_qs,
        u"message YesNoCancel q"_qs,
        u"answer No"_qs,
        u"input p | d"_qs,
        u"answer text:"_qs,
    };
    EXPECT_EQ(op.transcript().join(u'\n').toStdString(), expected.join(u'\n').toStdString());
}

TEST(ScriptedOperator, CaptionsAreWrittenWhenTheyChange) {
    ScriptedOperator op;
    op.setText(Control::Command1, u"&Oku"_qs);
    op.setText(Control::Command1, u"&Oku"_qs);
    op.setText(Control::Label2_0, u"0"_qs);
    op.setText(Control::Command1, u"Devam"_qs);
    EXPECT_EQ(op.transcript(), (QStringList{u"caption Command1 &Oku"_qs, u"caption Label2(0) 0"_qs,
                                            u"caption Command1 Devam"_qs}));
}

TEST(ScriptedOperator, StopIsPressedDuringTheChosenTurn) {
    ScriptedOperator op;
    TickCounter ticks;
    op.setTicks(&ticks);
    int pressedAtTurn = 0, turn = 0;
    op.setStopAfter(2, [&] { pressedAtTurn = turn; });
    for (turn = 1; turn <= 4; ++turn) {
        op.turnStarted();
        op.yield();
        op.yield();
    }
    EXPECT_EQ(pressedAtTurn, 2);
    EXPECT_EQ(ticks.TickCount, 8);
    EXPECT_EQ(op.nowMs(), 8);
}

TEST(ScriptedOperator, InRealTimeTheClockAndTheTimersRunOnTheMonotonicClock) {
    ScriptedOperator op;
    TickCounter ticks;
    op.setTicks(&ticks);
    int timer2Ms = 1000000;
    op.useRealTime([&] { return timer2Ms; });
    const auto yieldUntil = [&](qint64 ms) {
        while (op.nowMs() < ms) op.yield();
    };
    // Yields alone move neither the clock nor the timers.
    for (int i = 0; i < 5000; ++i) op.yield();
    EXPECT_EQ(ticks.TickCount, 0);
    // Timer1 ticks once a second while it is on.
    op.setTimer1Enabled(true);
    const qint64 on = op.nowMs();
    yieldUntil(on + 1500);
    EXPECT_EQ(ticks.TickCount, 1);
    op.setTimer1Enabled(false);
    yieldUntil(on + 2100);
    EXPECT_EQ(ticks.TickCount, 1);
    // Timer2 takes a new interval at its next yield: 100 ms, counted from its last tick (long
    // ago, so it ticks at once), gives one to four ticks in 350 ms.
    timer2Ms = 100;
    const qint64 fast = op.nowMs();
    yieldUntil(fast + 350);
    EXPECT_GE(ticks.TickCount, 2);
    EXPECT_LE(ticks.TickCount, 5);
}

// A wait in real time sleeps until a timer is due instead of spinning: each one ends with a
// tick of the timer that came due first.
TEST(ScriptedOperator, InRealTimeAWaitEndsWithATick) {
    ScriptedOperator op;
    TickCounter ticks;
    op.setTicks(&ticks);
    op.useRealTime([] { return 40; });
    op.setTimer1Enabled(true);
    for (int i = 1; i <= 5; ++i) {
        op.waitForEvents();
        EXPECT_GE(ticks.TickCount, i);
    }
    EXPECT_GE(op.nowMs(), 5 * 40 - 40);
}
