#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "formdef/form_reader.h"
#include "settings/settings_file.h"
#include "sim/answer_sheets.h"
#include "tests/support/tool_run.h"
#include "text/textfile.h"

using namespace varnel;
using namespace varnel::testing;

namespace {

QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

// README's first command, on the built tree: it lays out the demo folder and, without a
// display, reads the exam deck through varnel-batch.
TEST(Demo, HeadlessRunWritesTheLinesTheGeneratorExpects) {
    QTemporaryDir tmp;
    const QString folder = tmp.filePath(QStringLiteral("demo-run"));
    QProcessEnvironment env = headlessEnvironment();
    env.insert(QStringLiteral("VARNEL_DEMO_SKIP_SETUP"), QStringLiteral("1"));
    env.insert(QStringLiteral("VARNEL_BUILD_DIR"), QStringLiteral(VARNEL_BINARY_DIR));
    env.insert(QStringLiteral("VARNEL_DEMO_FOLDER"), folder);
    const ToolRun r =
        runTool(QStringLiteral("bash"), {QStringLiteral(VARNEL_SOURCE_DIR "/tools/demo")}, env);
    ASSERT_EQ(r.exitCode, 0) << r.out.toStdString() << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("No display"))) << r.out.toStdString();

    // The settings select the simulated USB reader of the Sekonic family, written exactly as
    // the program writes them.
    Settings settings = readSettingsFile(folder);
    EXPECT_TRUE(settings.usb());
    EXPECT_EQ(settings.ReaderKind(), QStringLiteral("Sekonic"));
    const QStringList lines =
        readTextLines(folder + QStringLiteral("/sekonic.ini")).value_or(QStringList{});
    EXPECT_EQ(lines.mid(0, 25), settingsLines(settings));

    if (!QFile::exists(QStringLiteral(VARNEL_BINARY_DIR "/batch/varnel-batch")))
        GTEST_SKIP() << "varnel-batch is not built";
    const auto form = readFormDefinition(folder + QStringLiteral("/sinav.fmt"));
    const auto answers =
        readTextLines(QStringLiteral(VARNEL_SOURCE_DIR "/samples/answers/sinav.txt"));
    ASSERT_TRUE(form && answers);
    const sim::AnswerParse parsed = sim::parseAnswerSheets(*answers);
    ASSERT_TRUE(parsed.batch) << parsed.error.toStdString();
    const sim::GeneratedBatch expected = sim::generateBatch(*form, *parsed.batch);
    ASSERT_TRUE(expected.ok()) << expected.error.toStdString();
    EXPECT_EQ(readTextLines(folder + QStringLiteral("/sinav.dat")), expected.dataLines)
        << r.out.toStdString();
    // The exit appended the form's name to the settings.
    EXPECT_EQ(lines.mid(25), QStringList{QStringLiteral("sinav")});
    EXPECT_EQ(bytesOf(folder + QStringLiteral("/sinav.dat")),
              bytesOf(folder + QStringLiteral("/decks/sinav.expected.dat")));
}
