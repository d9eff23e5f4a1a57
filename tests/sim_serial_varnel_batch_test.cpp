// Whole batches over the simulated serial reader run by varnel-batch over the real port
// layer (Qt SerialPort, the COM1 link of the program folder) and varnel-sim-serial.

#include <gtest/gtest.h>

#include <QCoreApplication>

#include "tests/support/serial_batch_cases.h"

namespace varnel::testing {
namespace {

TEST(SerialBatchProgram, VarnelBatchThroughVarnelSimSerial) {
    // The simulator's process and the port want an application object, as in the program.
    int argc = 1;
    char name[] = "sim_serial_pty_test";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    expectEveryCase(ReaderPlace::VarnelBatch);
}

}  // namespace
}  // namespace varnel::testing

namespace varnel::testing {
namespace {

// Each transcript line is out as soon as it is told: a runner killed while it waits for the
// reader leaves every line before the wait. The reader holds its first status back far
// longer than the runner's 10 s limit; the lines must come while the runner still waits, not
// only with its question about the silent reader at the exit.
TEST(SerialBatchProgram, AKilledRunnerLeavesEveryLineBeforeItsWait) {
    int argc = 1;
    char name[] = "sim_serial_varnel_batch_test";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    ASSERT_TRUE(writeTextLines(dir.filePath(u"sinav.fmt"_qs),
                               QString::fromLatin1(kForm).split(u"\r\n"_qs)));
    const QString deck = dir.filePath(u"deck.txt"_qs);
    ASSERT_TRUE(writeTextLines(deck, (u"sheet\n"_qs + sideRows("BDA", "307", 4)).split(u'\n')));
    Settings settings;
    settings.connection = Connection::Com1;
    ASSERT_TRUE(writeSettingsFile(dir.path(), settings));
    QProcess reader;
    reader.start(
        QStringLiteral(VARNEL_BINARY_DIR "/sim/serial_cli/varnel-sim-serial"),
        {u"--folder"_qs, dir.path(), u"--deck"_qs, deck, u"--status-delay"_qs, u"600000"_qs});
    ASSERT_TRUE(reader.waitForReadyRead(10000));

    QProcess batch;
    batch.start(QStringLiteral(VARNEL_BINARY_DIR "/batch/varnel-batch"),
                {u"--dir"_qs, dir.path(), u"--form"_qs, u"sinav"_qs, u"--data"_qs,
                 dir.filePath(u"cikti.txt"_qs)});
    QByteArray out;
    // The fixed value's answer is the last line before the first sheet's status.
    while (!out.contains("\nanswer text:") && batch.waitForReadyRead(8000))
        out += batch.readAllStandardOutput();
    batch.kill();
    batch.waitForFinished(10000);
    out += batch.readAllStandardOutput();
    reader.terminate();
    reader.waitForFinished(10000);
    EXPECT_TRUE(out.contains("open Dosya Aç | ")) << out.constData();
    EXPECT_TRUE(out.contains("\nanswer text:")) << out.constData();
    EXPECT_FALSE(out.contains("message ")) << out.constData();
}

}  // namespace
}  // namespace varnel::testing
