// varnel-batch waits for a real reader in real time: a status that comes 3 s after "?" is
// waited for, one that comes after 12 s gets the question of a reader that takes no command.

#include <gtest/gtest.h>

#include <QCoreApplication>

#include "tests/support/serial_batch_cases.h"

namespace varnel::testing {
namespace {

struct LateStatus {
    int delayMs;
    QStringList data;
    std::vector<QString> messages;
    bool ended;
};

void expectLateStatus(const LateStatus& c) {
    int argc = 1;
    char name[] = "sim_serial_real_time_test";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    Scenario s{"late status", kForm, sheet("BDA", "307", 4), [](Settings&) {}, {Answer::No}};
    s.statusDelayMs = c.delayMs;
    const BatchRun run = runBatch(s, ReaderPlace::VarnelBatch);
    EXPECT_EQ(run.data, c.data);
    EXPECT_EQ(run.messages, c.messages);
    EXPECT_EQ(run.ended, c.ended);
}

TEST(SerialRealTime, AStatusThreeSecondsLateIsWaitedForWithoutAQuestion) {
    expectLateStatus({3000, {u"BDA307DAB  "_qs}, {kTrayEmpty}, false});
}

TEST(SerialRealTime, AStatusTwelveSecondsLateGetsTheQuestion) {
    expectLateStatus(
        {12000, {}, {QStringLiteral("Optik Okuyucu Komut Almıyor. Devam Edilecek mi?")}, true});
}

}  // namespace
}  // namespace varnel::testing
