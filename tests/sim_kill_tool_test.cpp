// tools/kill-test itself: a run in which the program never lives long enough to be killed
// is a failed run, not a pass with nothing lost.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "tests/support/tool_run.h"

using namespace varnel::testing;

namespace {

void writeScript(const QString& path, const QByteArray& body) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\n" + body + "\n");
    f.close();
    ASSERT_TRUE(f.setPermissions(f.permissions() | QFileDevice::ExeOwner));
}

}  // namespace

TEST(KillTool, FailsWhenFewerKillsHappenedThanAsked) {
    // A build whose varnel-batch ends at once, and batches of no sheet, so the kill waits for
    // the end of a tray that never comes: no kill can land.
    QTemporaryDir build;
    ASSERT_TRUE(QDir(build.path()).mkpath(QStringLiteral("batch")));
    ASSERT_TRUE(QDir(build.path()).mkpath(QStringLiteral("sim/omrapi")));
    ASSERT_TRUE(QDir(build.path()).mkpath(QStringLiteral("sim/omrusb")));
    writeScript(build.filePath(QStringLiteral("batch/varnel-batch")), "exit 0");
    writeScript(build.filePath(QStringLiteral("sim/varnel-deck")), ": >\"$4\"");
    writeScript(build.filePath(QStringLiteral("sim/omrapi/libOMRAPI.so")), "");
    writeScript(build.filePath(QStringLiteral("sim/omrusb/libOmrUsb.so")), "");

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KILL_TEST_SHEETS"), QStringLiteral("0"));
    const ToolRun r = runTool(
        QStringLiteral("bash"),
        {QStringLiteral(VARNEL_SOURCE_DIR "/tools/kill-test"), QStringLiteral("2"), build.path()},
        env);
    EXPECT_EQ(r.exitCode, 1) << r.out.toStdString() << r.err.toStdString();
    EXPECT_TRUE(r.out.startsWith(QStringLiteral("kill-test: 0 kills, 10 restarts")))
        << r.out.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("only 0 of the 2 kills asked for happened")))
        << r.err.toStdString();
}
