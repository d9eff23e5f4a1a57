// The Nanhao turn against a scripted reader table: what the program sends, how it answers
// each result, and how a reply is cut into the windows' texts.

#include <gtest/gtest.h>

#include <QByteArray>
#include <cstring>
#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

#include "batch/program_state.h"
#include "batch/sheet_cycle.h"
#include "nanhao/nanhao_backend.h"
#include "support/fake_operator.h"
#include "support/program_readers.h"

using namespace varnel;
using varnel::testing::FakeOperator;
using varnel::testing::nanhaoReader;
using varnel::testing::turnOf;

namespace {

// The reader: results queued per command, every command recorded.
struct FakeReader {
    // Results are handed out in order, one a call; an empty queue falls back to the default in
    // fakeTable: 0 for init, 1 for ready and fetch.
    std::deque<std::int16_t> init, ready, fetch;
    std::deque<std::string> errors;
    // Stays in place after a fetch, so a second read of the sheet gets the same characters.
    std::string reply;
    std::vector<std::string> sent;
};
// The table's lambdas capture nothing and reach the running test's fake through this pointer, so
// it must be set before one of them is called.
FakeReader* reader = nullptr;

std::int16_t pop(std::deque<std::int16_t>& q, std::int16_t otherwise) {
    if (q.empty()) return otherwise;
    const std::int16_t v = q.front();
    q.pop_front();
    return v;
}

OmrUsbApi fakeTable() {
    OmrUsbApi api;
    api.OmrInit = [](std::int16_t) { return pop(reader->init, 0); };
    api.OmrS = [](const char* command) -> std::int16_t {
        reader->sent.emplace_back(command);
        if (reader->sent.back() == "R/") return pop(reader->ready, 1);
        if (reader->sent.back() == "r A 0001 2976") return pop(reader->fetch, 1);
        return 1;
    };
    api.OmrG = [](char* buffer) -> std::int16_t {
        std::string r = reader->reply;
        // Pads with blanks, or cuts, to exactly the 2976 bytes copied next, so the copy never
        // reads past the string; the caller's buffer must hold that many.
        r.resize(2976, ' ');
        std::memcpy(buffer, r.data(), 2976);
        return 0;
    };
    api.OmrGetError = [](char* buffer) -> std::int16_t {
        // Each call uses up one code, and once they are gone the answer is "00", no error. A code
        // needs at least two characters, as two are copied, without a terminator.
        std::string code = reader->errors.empty() ? "00" : reader->errors.front();
        if (!reader->errors.empty()) reader->errors.pop_front();
        std::memcpy(buffer, code.data(), 2);
        return 0;
    };
    return api;
}

WindowDef win(int x1, int x2, const QString& layout, const QString& size, const QString& code,
              const QString& cozx = QString()) {
    WindowDef w;
    w.x1 = x1;
    w.x2 = x2;
    w.Layout = layout;
    w.FieldSize = size;
    w.OutWidth = size.toInt();
    w.FieldCode = code;
    w.Cozx = cozx;
    return w;
}

struct NanhaoTurn : ::testing::Test {
    FakeReader fake;
    // Stands before state because members are built in the order of declaration and state takes op
    // in its constructor.
    FakeOperator op;
    ProgramState state{op};

    void SetUp() override {
        reader = &fake;
        nanhaoReader(state).useLibrary(fakeTable());
    }
    void TearDown() override { reader = nullptr; }
};

}  // namespace

// The windows take their characters one after another behind the leader "x". The first Y window
// takes three, its size, and "A.>" becomes "A *": a dot is a blank and ">" a star. The YK windows
// also take three, x1 to x2, although their size is 4: ".b." gives "b", and "a.c" with its two
// marks gives "*".
TEST_F(NanhaoTurn, ReplyIsCutIntoTheWindows) {
    FormDefinition& f = state.batch.form;
    f.windows = {
        win(1, 1, QStringLiteral("Y"), QStringLiteral("3"), QStringLiteral("Y0")),
        win(1, 3, QStringLiteral("YK"), QStringLiteral("4"), QStringLiteral("Y0")),  // none
        win(1, 3, QStringLiteral("YK"), QStringLiteral("4"), QStringLiteral("Y0")),  // one
        win(1, 3, QStringLiteral("YK"), QStringLiteral("4"), QStringLiteral("Y0")),  // two
        win(1, 1, QStringLiteral("D"), QStringLiteral("4"), QStringLiteral("D0")),
        win(1, 1, QStringLiteral("Y"), QStringLiteral("2"), QStringLiteral("R0")),
        win(1, 1, QStringLiteral("Y"), QStringLiteral("3"), QStringLiteral("C0"),
            QStringLiteral("Evet~Hayır~Boş~")),
        win(1, 1, QStringLiteral("Y"), QStringLiteral("2"), QStringLiteral("Y0")),
    };
    f.WindowCount = static_cast<int>(f.windows.size());
    // window() counts from 1: 5 is the D window, 6 the R0 counter.
    f.window(5).FixedValue = QStringLiteral("AB");
    f.window(6).CounterValue = QStringLiteral("7");
    //            leader | A.> | ... | .b. | a.c | XXXX (fixed) | 12 | A.C (labels) | ..
    fake.reply = "xA.>....b.a.cXXXX12A.C..";
    EXPECT_EQ(turnOf(state, nanhaoReader(state)), TurnOutcome::Sheet);
    EXPECT_EQ(fake.sent, (std::vector<std::string>{"R/", "r A 0001 2976"}));
    // In the label text each of the three places is five wide, the length of "Hayır": "A" gives
    // "Evet" and a blank, the dot five blanks, "C" gives "Boş" and two blanks.
    const QStringList expected = {
        QStringLiteral("A *"),
        QString(),  // a box without a mark: empty
        QStringLiteral("b"),
        QStringLiteral("*"),
        QStringLiteral("AB  "),  // the fixed value, padded to the window's width
        QStringLiteral("12"),    // counters keep what the reader gave
        // the labels, Nanhao form: the bubble's place selects the label
        QStringLiteral("Evet ") + QString(5, u' ') + QStringLiteral("Boş  "),
        QStringLiteral("  "),
    };
    EXPECT_EQ(state.WindowText.first(f.WindowCount), expected);
    EXPECT_EQ(f.window(6).CounterValue, u"7");
    EXPECT_TRUE(op.messages.empty());
}

TEST_F(NanhaoTurn, FailedReadIsAnsweredByTheErrorCode) {
    struct Case {
        const char* what;
        std::string code;
        std::deque<Answer> answers;
        TurnOutcome outcome;
        std::vector<std::string> sent;
        int questions;
    } cases[] = {
        {"Yes reads the sheet again",
         "07",
         {Answer::Yes},
         TurnOutcome::Sheet,
         {"R/", "r A 0001 2976", "R/", "r A 0001 2976"},
         1},
        {"No ends the batch",
         "07",
         {Answer::No},
         TurnOutcome::EndBatch,
         {"R/", "r A 0001 2976"},
         1},
        {"no code is no sheet", "00", {}, TurnOutcome::NoSheet, {"R/", "r A 0001 2976"}, 0},
    };
    for (const Case& c : cases) {
        fake = FakeReader{};
        // Only the first fetch fails. After Yes the queue is empty and the second fetch gets the
        // default 1, so four commands are sent; the other two cases stop after two.
        fake.fetch = {0};
        fake.errors = {c.code};
        fake.reply = "xAB";
        op.messages.clear();
        op.answers = c.answers;
        state.batch.form.windows = {
            win(1, 2, QStringLiteral("Y"), QStringLiteral("2"), QStringLiteral("Y0"))};
        state.batch.form.WindowCount = 1;
        // A leftover text shows that a turn without a sheet leaves WindowText alone.
        state.WindowText[1] = QStringLiteral("old");
        EXPECT_EQ(turnOf(state, nanhaoReader(state)), c.outcome) << c.what;
        EXPECT_EQ(fake.sent, c.sent) << c.what;
        EXPECT_EQ(static_cast<int>(op.messages.size()), c.questions) << c.what;
        EXPECT_EQ(state.WindowText[1], c.outcome == TurnOutcome::Sheet ? u"AB" : u"old") << c.what;
    }
}

TEST_F(NanhaoTurn, LostConnectionEndsTheProgram) {
    // A result of -1 to "R/" stops the turn before the fetch, so sent holds one command.
    fake.ready = {-1};
    EXPECT_THROW(turnOf(state, nanhaoReader(state)), ProgramEnd);
    EXPECT_EQ(fake.sent, std::vector<std::string>{"R/"});
    ASSERT_EQ(op.messages.size(), 1u);
    EXPECT_EQ(op.messages[0].buttons, Buttons::Ok);
}

// The answer changes just the text of the second message; open() throws after Yes as well as after
// No.
TEST_F(NanhaoTurn, ReaderErrorAtStartEndsTheProgramEitherWay) {
    struct Case {
        Answer answer;
        const char16_t* last;
    } cases[] = {{Answer::Yes, u"Hata"}, {Answer::No, u"2 nolu hata"}};
    for (const Case& c : cases) {
        fake = FakeReader{};
        fake.errors = {"08"};
        op.messages.clear();
        op.answers = {c.answer};
        EXPECT_THROW(nanhaoReader(state).open(), ProgramEnd);
        ASSERT_EQ(op.messages.size(), 2u);
        EXPECT_EQ(op.messages[0].text, QStringLiteral("Çevrimdışı\rDevam edilecek mi?"));
        EXPECT_EQ(op.messages[1].text, QString::fromUtf16(c.last));
    }
}

// The pause waits for the timers instead of spinning through the event loop: here every wait
// ends with a tick, and a pass that does not wait never ticks.
TEST(NanhaoPause, LastsTwoTicksFromZeroWaitingOnTheTimer) {
    struct TickingOperator : FakeOperator {
        TickCounter* ticks = nullptr;
        int waits = 0;
        // Throwing after 1000 passes turns an endless loop into a failed test instead of a hang.
        void yield() override {
            if (++yields > 1000) throw std::runtime_error("the pause spins");
        }
        void waitForEvents() override {
            ++waits;
            ticks->tick();
        }
    } op;
    ProgramState state(op);
    // Can be set only now: state needs op first, and the counter belongs to state.
    op.ticks = &state.ticks;
    // A start of 5 proves the reset: the pause counts from 0 and two waits bring it to 2, so ticks
    // from before do not shorten it.
    state.ticks.TickCount = 5;
    pauseTicks(state, nanhaoReader(state).ticksAfterTurn());
    EXPECT_EQ(op.waits, 2);
    EXPECT_EQ(op.yields, 0);
    EXPECT_EQ(state.ticks.TickCount, 2);
}
