// The simulated serial line on a clock of its own: no character reaches the other side before
// the line could have carried it and everything before it, and a late wake costs only the
// characters due meanwhile.

#include <gtest/gtest.h>

#include <vector>

#include "sim/serial_line.h"

namespace varnel::sim {
namespace {

using Clock = SerialLine::Clock;

// A clock that moves only when slept on, each wake `late` after the time asked for.
struct FakeTime {
    Clock::time_point now{};
    Clock::duration late{};
    SerialLine line() {
        return SerialLine({[this] { return now; },
                           [this](Clock::time_point t) { now = std::max(now, t + late); }});
    }
};

struct Written {
    Clock::time_point at;
    qsizetype upTo;  // characters handed over so far
};

TEST(SerialLine, NoCharacterBeforeItsTimeAndNoDriftAfterLateWakes) {
    // At 38400 baud a character is 10 bits, 260.4 µs, never counted shorter.
    FakeTime probe;
    SerialLine l = probe.line();
    const Clock::duration c = l.characterTime();
    EXPECT_GE(c, std::chrono::nanoseconds(260416));
    EXPECT_LE(c, std::chrono::nanoseconds(260417));

    for (const Clock::duration late : {Clock::duration{}, c * 2 / 5, c * 5 / 2, c * 40}) {
        SCOPED_TRACE(late.count());
        FakeTime time;
        time.late = late;
        SerialLine line = time.line();
        const QByteArray answer(30, 'x');
        std::vector<Written> writes;
        qsizetype handed = 0;
        const Clock::time_point start = time.now;
        ASSERT_TRUE(line.send(answer, [&](const char*, qsizetype n) {
            handed += n;
            writes.push_back({time.now, handed});
            return true;
        }));
        ASSERT_EQ(handed, answer.size());
        for (const Written& w : writes) EXPECT_GE(w.at, start + w.upTo * c);
        // Late by one wake at most, not by one a character.
        EXPECT_LE(writes.back().at, start + answer.size() * c + late);
    }
}

TEST(SerialLine, OneLineForBothWays) {
    FakeTime time;
    SerialLine line = time.line();
    const Clock::duration c = line.characterTime();
    const Clock::time_point t0 = time.now;
    // "?" CR in: handled once its CR has crossed.
    line.receive(2, t0);
    EXPECT_EQ(time.now, t0 + 2 * c);
    // The status after it, then a command the program had written meanwhile: it waits for
    // the line, which still carried the status.
    Clock::time_point last{};
    line.send("0", [&](const char*, qsizetype) {
        last = time.now;
        return true;
    });
    EXPECT_EQ(last, t0 + 3 * c);
    line.receive(3, t0 + c);
    EXPECT_EQ(time.now, t0 + 6 * c);
    // An idle line starts on the next character at once.
    time.now += 100 * c;
    const Clock::time_point idle = time.now;
    line.receive(1, idle);
    EXPECT_EQ(time.now, idle + c);
    // A failed write ends the answer.
    int calls = 0;
    EXPECT_FALSE(line.send("abc", [&](const char*, qsizetype) { return ++calls > 5; }));
    EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace varnel::sim
