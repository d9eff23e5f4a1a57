#include <gtest/gtest.h>

#include <QRegularExpression>

#include "tests/support/tool_run.h"

using namespace varnel::testing;

namespace {

struct Program {
    const char* name;
    QString path;
};

const Program kPrograms[] = {
    {"varnel", QStringLiteral(VARNEL_BINARY_DIR "/ui/app/varnel")},
    {"varnel-batch", QStringLiteral(VARNEL_BINARY_DIR "/batch/varnel-batch")},
    {"varnel-form", QStringLiteral(VARNEL_BINARY_DIR "/formdef/varnel-form")},
    {"varnel-center", QStringLiteral(VARNEL_BINARY_DIR "/center/varnel-center")},
    {"varnel-report", QStringLiteral(VARNEL_BINARY_DIR "/report/varnel-report")},
    {"varnel-deck", QStringLiteral(VARNEL_BINARY_DIR "/sim/varnel-deck")},
    {"varnel-sim-serial", QStringLiteral(VARNEL_BINARY_DIR "/sim/serial_cli/varnel-sim-serial")},
    {"varnel-demo", QStringLiteral(VARNEL_BINARY_DIR "/tools/varnel-demo")},
    {"dizgen", QStringLiteral(VARNEL_BINARY_DIR "/ui/app/dizgen")},
};

// No display at all, and no platform chosen: the window program must still answer.
QProcessEnvironment noDisplay() {
    QProcessEnvironment env = headlessEnvironment();
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    return env;
}

}  // namespace

// Every program answers --help (or -h) with its Turkish usage and --version with its version,
// both with status 0 and before it needs a display, a folder or a server; an unknown option
// is refused with status 2 and the usage on stderr.
TEST(Programs, AnswerHelpAndVersionAndRefuseUnknownOptions) {
    for (const Program& p : kPrograms) {
        SCOPED_TRACE(p.name);
        const QString name = QString::fromUtf8(p.name);
        const QString usage = QStringLiteral("Kullanım: ") + name + u' ';
        for (const char* help : {"--help", "-h"}) {
            const ToolRun r = runTool(p.path, {QString::fromUtf8(help)}, noDisplay());
            EXPECT_EQ(r.exitCode, 0) << help << r.err.toStdString();
            EXPECT_TRUE(r.out.startsWith(usage)) << help << r.out.toStdString();
            EXPECT_TRUE(r.out.contains(u"--version")) << help;
            EXPECT_EQ(r.err, QString()) << help;
        }
        const ToolRun version = runTool(p.path, {QStringLiteral("--version")}, noDisplay());
        EXPECT_EQ(version.exitCode, 0);
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^%1 \\d+\\.\\d+\\n$").arg(name))
                        .match(version.out)
                        .hasMatch())
            << version.out.toStdString();

        const ToolRun wrong = runTool(p.path, {QStringLiteral("--yok-boyle")}, noDisplay());
        EXPECT_EQ(wrong.exitCode, 2) << wrong.err.toStdString();
        EXPECT_TRUE(wrong.err.contains(u"--yok-boyle")) << wrong.err.toStdString();
        EXPECT_TRUE(wrong.err.contains(usage)) << wrong.err.toStdString();
        EXPECT_EQ(wrong.out, QString());
    }
}

// Without a display the window programs say so and end, instead of Qt aborting them.
TEST(Programs, TheWindowWithoutADisplayEndsWithAMessage) {
    for (const Program& p : {kPrograms[0], kPrograms[std::size(kPrograms) - 1]}) {
        SCOPED_TRACE(p.name);
        const ToolRun r = runTool(p.path, {}, noDisplay());
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_TRUE(r.err.contains(u"ekran yok")) << r.err.toStdString();
    }
}
