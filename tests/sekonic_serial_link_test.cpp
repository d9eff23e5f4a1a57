// The serial link against an in-memory port: bytes on the wire, the reset, the recovery of
// failed writes and silent readers, reception.

#include <gtest/gtest.h>

#include "device/ticks.h"
#include "sekonic_serial/serial_link.h"
#include "sekonic_serial/serial_protocol.h"
#include "tests/support/condition_rig.h"
#include "tests/support/fake_operator.h"
#include "tests/support/fake_serial_port.h"
#include "tests/support/wire_transcript.h"

namespace varnel {
namespace {

using testing::FakeOperator;
using testing::FakeSerialPort;
using testing::TranscriptReplay;

// The path is absolute from the source tree, so the tests do not depend on the folder they are
// started in.
QString fixture(const char* name) {
    return QStringLiteral(VARNEL_SOURCE_DIR "/tests/fixtures/serial/") + QString::fromLatin1(name);
}

// The order of the members matters: the link is built from the port, the operator, the settings
// and the conditions, so it comes last. Tests change the settings and the port after the link
// exists, and the link works with those same objects. The operator belongs to the conditions and
// is only referred to here.
struct Rig {
    FakeSerialPort port;
    testing::ConditionRig conditions;
    FakeOperator& op = conditions.op;
    Settings settings;
    SerialLink link{port, op, settings, kReaderWaitLimitMs, conditions.answer()};
};

// Answers the reset with a lone ACK and anything else with silence, which lets a recovery succeed
// while ordinary commands get no reply.
std::vector<QByteArray> ack(const QByteArray& written) {
    if (written == serialwire::kReset) return {QByteArray(1, serialwire::kAck)};
    return {};
}

TEST(SerialProtocol, EveryCommandOnTheWire) {
    struct Case {
        QByteArray command;
        const char* wire;  // as Port_Yaz writes it
    };
    using namespace serialwire;
    // Some literals are split after the control byte because a hex escape takes in every hex digit
    // that follows: "\x13BA01" would read B, A, 0 and 1 as part of the escape. The commands carry
    // no CR of their own; for the feed wait, the prefix plus "05" goes out as M105 and then CR.
    const Case cases[] = {
        {kBarcodeOn,
         "\x13"
         "BA01\r"},
        {kBarcodeSetUp,
         "\x13"
         "BA10999000\r"},
        {kHeadS, "\x10S\r"},
        {kHeadStart, "\x02/\r*\r"},
        {kHeadQ, "\x10Q\r"},
        {kBackHeadS, "/\x10S\r"},
        {kBackHeadQ, "/\x10Q\r"},
        {kFeedWait + "05", "\x13M105\r"},
        {kWindowFront, "\x10W\r"},
        {kWindowBack, "/\x10W\r"},
        {kReadSheet, "?\r"},
        {kLineCount, "\x05T\r"},
        {kFrontData, "\x10R*\r"},
        {kBackData, "/\x10R*\r"},
        {kSr410Data + "040",
         "\x10"
         "ED001040\r"},
        {kBarcodeRead,
         "\x13"
         "BA05\r"},
        {kTrayRecord, "\x13R04\r"},
        {kTrayError, "\x13R05\r"},
        {kPrint10, "\x13P10\r"},
        {kEnquire, "\x05\r"},
    };
    for (const Case& c : cases) {
        Rig rig;
        EXPECT_TRUE(Port_Yaz(rig.link, c.command));
        // The command and its CR must leave in a single write.
        ASSERT_EQ(rig.port.writes.size(), 1u);
        EXPECT_EQ(rig.port.writes[0], QByteArray(c.wire)) << c.wire;
    }
    // Unlike the commands above, the reset constant already contains its CR, which is why the
    // fakes can compare a written block with it directly.
    EXPECT_EQ(kReset, QByteArray("\x18\r"));
}

TEST(SerialReset, WritesTheSetUpOfTheTranscript) {
    struct Case {
        const char* transcript;
        bool barcode;
        bool twoSided;
        const char* feedWait;
        std::size_t commandsAfterBarcode;
    };
    const Case cases[] = {
        {"reset_one_sided.txt", false, false, "05", 4},
        {"reset_two_sided_barcode.txt", true, true, "12", 7},
    };
    for (const Case& c : cases) {
        Rig rig;
        rig.settings.check3 = c.barcode ? 1 : 0;
        rig.settings.TwoSidedReading = c.twoSided;
        rig.settings.FeedWaitSeconds = QString::fromLatin1(c.feedWait);
        TranscriptReplay replay = testing::replayOf(fixture(c.transcript));
        ASSERT_FALSE(replay.steps.empty());
        // std::ref keeps the port working on this very replay; with a copy, the faults and the
        // progress checked below would stay untouched.
        rig.port.respond = std::ref(replay);
        EXPECT_TRUE(Reset(rig.link)) << c.transcript;
        EXPECT_TRUE(replay.faults.isEmpty()) << replay.faults.join(u'\n').toStdString();
        EXPECT_TRUE(replay.done()) << c.transcript;
        // The reset itself, then the barcode set-up when asked for.
        EXPECT_EQ(rig.port.writes.size() - 1 - (c.barcode ? 2 : 0), c.commandsAfterBarcode);
        EXPECT_TRUE(rig.op.messages.empty());
    }
}

TEST(SerialReset, RefusesWhatIsNotAckAlone) {
    struct Case {
        QByteArray answer;
        bool dsr, cts;
        bool ok;
        bool message;  // "Bağlantı Noktası Hatası"
    };
    // An extra byte before or after the ACK is refused just like a wrong byte, each with a
    // message. When DSR or CTS is down the reset fails without one, even though the answer would
    // have been right.
    const Case cases[] = {
        {QByteArray(1, serialwire::kAck), true, true, true, false},
        {QByteArray(1, serialwire::kAck) + "x", true, true, false, true},
        {"x" + QByteArray(1, serialwire::kAck), true, true, false, true},
        {"0", true, true, false, true},
        {QByteArray(1, serialwire::kAck), false, true, false, false},
        {QByteArray(1, serialwire::kAck), true, false, false, false},
    };
    for (const Case& c : cases) {
        Rig rig;
        rig.port.lineDsr = c.dsr;
        rig.port.lineCts = c.cts;
        rig.port.respond = [&](const QByteArray& w) {
            return w == serialwire::kReset ? std::vector<QByteArray>{c.answer}
                                           : std::vector<QByteArray>{};
        };
        EXPECT_EQ(Reset(rig.link), c.ok);
        // A refused reset must leave the port closed, whatever the reason.
        EXPECT_EQ(rig.port.isOpen(), c.ok);
        EXPECT_EQ(rig.op.messages.size(), c.message ? 1u : 0u);
        if (c.message) {
            EXPECT_EQ(rig.op.messages[0].text, QStringLiteral("Bağlantı Noktası Hatası"));
        }
        // Lines down: nothing is written at all.
        if (!c.dsr || !c.cts) {
            EXPECT_TRUE(rig.port.writes.empty());
        }
    }
}

// Reset says nothing when a line is down, so the single message expected here is the one about
// checking the port. ProgramEnd is thrown as an exception, which lets the test look at the message
// and the port afterwards.
TEST(SerialReset, OpenPortEndsTheProgramWhenTheReaderRefuses) {
    Rig rig;
    rig.port.lineCts = false;
    EXPECT_THROW(Open_Port(rig.link), ProgramEnd);
    ASSERT_EQ(rig.op.messages.size(), 1u);
    EXPECT_EQ(rig.op.messages[0].text, QStringLiteral("Bağlantı noktasını kontrol edin"));
    EXPECT_FALSE(rig.port.isOpen());
}

TEST(SerialReset, SilentReaderIsAskedAboutAfterTheTimeLimit) {
    // No: the program ends. Yes: the port is opened again and the reset repeated.
    {
        Rig rig;
        rig.op.answers = {Answer::No};
        EXPECT_THROW(Reset(rig.link), ProgramEnd);
        ASSERT_EQ(rig.op.messages.size(), 1u);
        EXPECT_EQ(rig.op.messages[0].text,
                  QStringLiteral("Optik Okuyucu Komut Almıyor. Devam Edilecek mi?"));
        // The question may not come before the limit has passed on the operator's clock.
        EXPECT_GE(rig.op.clockMs, kReaderWaitLimitMs);
    }
    {
        Rig rig;
        rig.op.answers = {Answer::Yes};
        int resets = 0;
        rig.port.respond = [&](const QByteArray& w) {
            // The counter moves only for reset writes, because the first condition cuts the
            // expression short for others. The first reset meets silence and the second gets its
            // ACK.
            if (w != serialwire::kReset || ++resets < 2) return std::vector<QByteArray>{};
            return std::vector<QByteArray>{QByteArray(1, serialwire::kAck)};
        };
        EXPECT_TRUE(Reset(rig.link));
        EXPECT_EQ(resets, 2);
        // The fake port starts out open, so the one open counted is the reopening after Yes.
        EXPECT_EQ(rig.port.opens, 1);
        EXPECT_EQ(rig.op.messages.size(), 1u);
    }
}

TEST(SerialPortYaz, FailedWriteAsksAndRecovers) {
    // No ends the program.
    {
        Rig rig;
        rig.op.answers = {Answer::No};
        rig.port.failWrites = true;
        EXPECT_THROW(Port_Yaz(rig.link, serialwire::kReadSheet), ProgramEnd);
    }
    // Yes: the port is reopened and reset, the command is not written again, false.
    {
        Rig rig;
        rig.port.respond = ack;
        rig.op.answers = {Answer::Yes};
        rig.port.close();  // a closed port makes the write fail
        // False tells the caller that the command did not go out, although the port is usable
        // again; repeating it is left to the caller.
        EXPECT_FALSE(Port_Yaz(rig.link, serialwire::kReadSheet));
        EXPECT_TRUE(rig.port.isOpen());
        ASSERT_FALSE(rig.port.writes.empty());
        // The failed write leaves no entry, so the reset of the recovery is the first one
        // recorded.
        EXPECT_EQ(rig.port.writes[0], serialwire::kReset);
        for (const QByteArray& w : rig.port.writes) EXPECT_NE(w, QByteArray("?\r"));
        EXPECT_EQ(rig.op.messages.size(), 1u);
    }
}

TEST(SerialWindow, DefinitionOnTheWire) {
    struct Case {
        const char* Win;
        const char* Tip;
        std::vector<QByteArray> wire;
    };
    // A leading slash in Win selects the back: it moves to the window command and is dropped from
    // the definition. Tip decides the ending, 112 for H and T, 122 for K. So "/051003030401" with
    // K would send the back window command, then STX, 051003030401122 and CR.
    const Case cases[] = {
        {"/051003030401",
         "H",
         {"/\x10W\r",
          "\x02"
          "051003030401112\r"}},
        {"051003030401",
         "K",
         {"\x10W\r",
          "\x02"
          "051003030401122\r"}},
        {"100101010501",
         "T",
         {"\x10W\r",
          "\x02"
          "100101010501112\r"}},
        {"/100101010501",
         "K",
         {"/\x10W\r",
          "\x02"
          "100101010501122\r"}},
    };
    for (const Case& c : cases) {
        Rig rig;
        sendWindow(rig.link, QString::fromLatin1(c.Win), QString::fromLatin1(c.Tip));
        EXPECT_EQ(rig.port.writes, c.wire) << c.Win << ' ' << c.Tip;
    }
}

TEST(SerialOkut, JoinsChunksTrimmedAtTheirEnds) {
    Rig rig;
    rig.port.incoming = {" 12/ ", "  34\r", " ", "5 6 "};
    // Only spaces at the ends of each chunk go. The CR after 34 stays, the chunk of one space adds
    // nothing, and the space inside "5 6" is kept.
    EXPECT_EQ(Okut(rig.link), QStringLiteral("12/34\r5 6"));
    EXPECT_EQ(rig.port.bytesWaiting(), 0);
    // With nothing waiting, the result is an empty string and not a wait.
    EXPECT_EQ(Okut(rig.link), QString());
}

// A port whose reply comes in fragments, one every `gap` polls.
struct TricklePort : FakeSerialPort {
    std::deque<QByteArray> pending;
    long gap = 1;
    // Time is counted in calls, not on a clock: with a gap of 5, fragments arrive on polls 5, 10
    // and 15. The first operand is evaluated on each call, so the base class's counter also shows
    // how many polls a wait took.
    void waitForNewBytes(int) override {
        if (++waits % gap == 0 && !pending.empty()) {
            incoming.push_back(pending.front());
            pending.pop_front();
        }
    }
};

TEST(SerialReception, IdlePollsEndTheReply) {
    struct Case {
        long gap;
        int idleLimit;
        QString collected;
    };
    // The limit itself is still in time: a gap of 8 against a limit of 8 collects everything,
    // while 9 against 7 gives up before the first fragment. Each fragment starts the idle count
    // again, or 22/ and 33/ would be lost in the first row.
    const Case cases[] = {
        {5, 10, QStringLiteral("11/22/33/")},  // gaps shorter than the limit: all of it
        {20, 10, QString()},                   // the first fragment comes too late
        {8, 8, QStringLiteral("11/22/33/")},
        {9, 7, QString()},
    };
    for (const Case& c : cases) {
        TricklePort port;
        FakeOperator op;
        Settings settings;
        SerialLink link{port, op, settings};
        port.gap = c.gap;
        port.pending = {"11/", "22/", "33/"};
        // No line count is passed, so only the idle rule can end the wait.
        waitForReplyEnd(link, c.idleLimit);
        EXPECT_EQ(Okut(link), c.collected) << c.gap << ' ' << c.idleLimit;
    }
}

TEST(SerialReception, ACompleteReplyEndsOnceItsGuardHasPassed) {
    struct Case {
        const char* what;
        std::deque<QByteArray> fragments;  // one every 5 polls
        int lines;                         // the lines the reply owes
        bool baud38400;
        QString collected;
        bool complete;  // else the idle rule ends it
    };
    // A reply is complete when it has as many CRs as lines are owed, however they are split: "22/"
    // and its CR arrive apart in the first row. With 0 lines the count is unknown and even a whole
    // reply has to run out the idle limit.
    const Case cases[] = {
        {"complete", {"11/\r", "22/", "\r"}, 2, true, QStringLiteral("11/\r22/\r"), true},
        {"at 19200 baud", {"11/\r", "22/\r"}, 2, false, QStringLiteral("11/\r22/\r"), true},
        // A byte after the last CR, within the guard, comes with the reply.
        {"trailing byte", {"11/\r", "22/\r", "x"}, 2, true, QStringLiteral("11/\r22/\rx"), true},
        {"one line short", {"11/\r"}, 2, true, QStringLiteral("11/\r"), false},
        {"lines not known", {"11/\r", "22/\r"}, 0, true, QStringLiteral("11/\r22/\r"), false},
    };
    constexpr long kGap = 5;
    constexpr int kIdleLimit = 300;
    for (const Case& c : cases) {
        TricklePort port;
        FakeOperator op;
        Settings settings;
        settings.baud38400 = c.baud38400;
        SerialLink link{port, op, settings};
        port.gap = kGap;
        port.pending = c.fragments;
        waitForReplyEnd(link, kIdleLimit, c.lines);
        // Both endings count from the last fragment, so a late byte restarts the guard: the
        // trailing x comes on poll 15 and the wait ends at 15 + 42 = 57, not at 10 + 42. A reply
        // one line short ends at 5 + 300 + 1 = 306.
        const long lastFragment = kGap * static_cast<long>(c.fragments.size());
        const long polls =
            c.complete ? lastFragment + replyGuardPolls(settings) : lastFragment + kIdleLimit + 1;
        EXPECT_EQ(port.waits, polls) << c.what;
        EXPECT_EQ(Okut(link), c.collected) << c.what;
    }
    Settings at38400;
    Settings at19200;
    at19200.baud38400 = false;
    // Eight character times of 10 bits, in polls of 50 us.
    EXPECT_EQ(replyGuardPolls(at38400), 42);
    EXPECT_EQ(replyGuardPolls(at19200), 84);
}

TEST(SerialWaits, CountWaitTimesOutIntoTheQuestion) {
    Rig rig;
    // Without this ACK the reset inside the recovery would meet silence too and ask a second
    // question.
    rig.port.respond = ack;
    rig.op.answers = {Answer::Yes};
    // Even after a successful recovery the result is false, because the two awaited bytes never
    // came.
    EXPECT_FALSE(waitForWaiting(rig.link, 2));
    EXPECT_EQ(
        rig.op.messageTexts(),
        std::vector<QString>{QStringLiteral("Optik Okuyucu Komut Almıyor. Devam Edilecek mi?")});
    EXPECT_EQ(rig.port.writes.front(), serialwire::kReset);  // reopened and reset
    // Two chunks of one byte each: the wait counts bytes waiting, not arrivals.
    rig.port.incoming = {"0", "0"};
    EXPECT_TRUE(waitForWaiting(rig.link, 2));
}

TEST(SerialServiceButtons, Command8Transcript) {
    Rig rig;
    TranscriptReplay replay = testing::replayOf(fixture("command8.txt"));
    rig.port.respond = std::ref(replay);
    Command8(rig.link);
    EXPECT_TRUE(replay.faults.isEmpty()) << replay.faults.join(u'\n').toStdString();
    EXPECT_TRUE(replay.done());
    // The rig sets neither the port number nor the line settings, so these checks pin the values
    // that go with Command8. The shown text keeps the reader's CR, and the port is closed at the
    // end.
    EXPECT_EQ(rig.port.number, 1);
    EXPECT_EQ(rig.port.lineSettings, QStringLiteral("38400,n,7,2"));
    EXPECT_EQ(rig.op.messageTexts(), std::vector<QString>{QStringLiteral("012345678\r")});
    EXPECT_FALSE(rig.port.isOpen());
}

TEST(SerialServiceButtons, Command8LineMessages) {
    struct Case {
        bool dsr, cts;
        QString text;
    };
    // With DSR down the text has both parts whatever CTS says; with only CTS down it has the
    // second part alone. Either way it is a single message and nothing is written.
    const Case cases[] = {
        {false, true, QStringLiteral("Connect Err\rComm Port Err")},
        {false, false, QStringLiteral("Connect Err\rComm Port Err")},
        {true, false, QStringLiteral("Comm Port Err")},
    };
    for (const Case& c : cases) {
        Rig rig;
        rig.port.lineDsr = c.dsr;
        rig.port.lineCts = c.cts;
        Command8(rig.link);
        ASSERT_EQ(rig.op.messages.size(), 1u);
        EXPECT_EQ(rig.op.messages[0].text, c.text);
        EXPECT_EQ(rig.op.messages[0].icon, Icon::Error);
        EXPECT_EQ(rig.op.messages[0].title, std::optional<QString>(QStringLiteral("SR-607")));
        EXPECT_TRUE(rig.port.writes.empty());
        EXPECT_FALSE(rig.port.isOpen());
    }
}

TEST(SerialServiceButtons, Command9ShowsOneCharacterAndKeepsThePortOpen) {
    Rig rig;
    // Starts from a closed port to show that Command9 opens it by itself.
    rig.port.opened = false;
    rig.port.respond = [](const QByteArray&) { return std::vector<QByteArray>{"0A"}; };
    Command9(rig.link);
    EXPECT_EQ(rig.port.writes, std::vector<QByteArray>{QByteArray("\x05\r")});
    // The reader sends two characters, but only the first is shown.
    EXPECT_EQ(rig.op.messageTexts(), std::vector<QString>{QStringLiteral("0")});
    EXPECT_TRUE(rig.port.isOpen());
}

TEST(TickCounter, WrapsPast32000) {
    struct Case {
        int from;
        int after;
    };
    // 32000 is itself a valid count and the tick after it gives 0, so a full round takes 32001
    // ticks.
    const Case cases[] = {{0, 1}, {31999, 32000}, {32000, 0}, {5, 6}};
    for (const Case& c : cases) {
        TickCounter t;
        t.TickCount = c.from;
        t.tick();
        EXPECT_EQ(t.TickCount, c.after) << c.from;
    }
}

}  // namespace
}  // namespace varnel
