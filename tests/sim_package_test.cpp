#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "tests/support/tool_run.h"
#include "text/textfile.h"

using namespace varnel::testing;

// The Debian package, unpacked into a scratch root: its programs start from there and find
// the demo folder beside them, and the simulated libraries stay out of the program folder.
TEST(Package, InstallsIntoAScratchRootAndStartsHeadless) {
    QTemporaryDir tmp;
    const QString out = tmp.filePath(QStringLiteral("pkg"));
    const ToolRun pack = runTool(
        QStringLiteral("cpack"),
        {QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("--config"),
         QStringLiteral(VARNEL_BINARY_DIR "/CPackConfig.cmake"), QStringLiteral("-B"), out});
    ASSERT_EQ(pack.exitCode, 0) << pack.out.toStdString() << pack.err.toStdString();
    const QStringList debs = QDir(out).entryList({QStringLiteral("*.deb")});
    ASSERT_EQ(debs.size(), 1) << pack.out.toStdString();

    const QString root = tmp.filePath(QStringLiteral("root"));
    const ToolRun unpack =
        runTool(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), out + u'/' + debs[0], root});
    ASSERT_EQ(unpack.exitCode, 0) << unpack.err.toStdString();
    const ToolRun control =
        runTool(QStringLiteral("dpkg-deb"),
                {QStringLiteral("-f"), out + u'/' + debs[0], QStringLiteral("Depends")});
    EXPECT_TRUE(control.out.contains(QStringLiteral("libqt6sql6-sqlite")))
        << control.out.toStdString();

    const QString usr = root + QStringLiteral("/usr");
    for (const char* file :
         {"bin/varnel", "bin/varnel-demo", "bin/varnel-report", "share/applications/varnel.desktop",
          "share/varnel/forms/sinav.fmt", "share/varnel/demo/libOMRAPI.so",
          "share/varnel/demo/libOmrUsb.so", "share/varnel/demo/sim-deck.txt"})
        EXPECT_TRUE(QFile::exists(usr + u'/' + QString::fromUtf8(file))) << file;
    EXPECT_TRUE(QDir(usr + QStringLiteral("/bin")).entryList({QStringLiteral("*.so")}).isEmpty());
    // The desktop entry starts a program the package holds.
    const auto entry =
        varnel::readTextLines(usr + QStringLiteral("/share/applications/varnel.desktop"));
    ASSERT_TRUE(entry);
    const QStringList exec = entry->filter(QRegularExpression(QStringLiteral("^Exec=")));
    ASSERT_EQ(exec.size(), 1);
    EXPECT_TRUE(QFileInfo(usr + QStringLiteral("/bin/") + exec[0].mid(5).section(u' ', 0, 0))
                    .isExecutable())
        << exec[0].toStdString();

    // The launcher lays out the user's demo folder from the package and runs headless.
    QProcessEnvironment env = headlessEnvironment();
    env.insert(QStringLiteral("HOME"), tmp.filePath(QStringLiteral("home")));
    env.remove(QStringLiteral("XDG_DATA_HOME"));
    const ToolRun demo = runTool(usr + QStringLiteral("/bin/varnel-demo"), {}, env);
    EXPECT_EQ(demo.exitCode, 0) << demo.out.toStdString() << demo.err.toStdString();
    const QString folder = tmp.filePath(QStringLiteral("home/.local/share/varnel/demo"));
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/sekonic.ini")));
    EXPECT_TRUE(
        demo.out.endsWith(QStringLiteral("== the batch's report: %1/rapor.html\n").arg(folder)))
        << demo.out.toStdString();

    // The main window starts on the offscreen platform and keeps running until it is ended.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess window;
    window.setProcessEnvironment(env);
    window.start(usr + QStringLiteral("/bin/varnel"), {QStringLiteral("--dir"), folder});
    ASSERT_TRUE(window.waitForStarted());
    EXPECT_FALSE(window.waitForFinished(1500)) << window.readAllStandardError().toStdString();
    window.kill();
    window.waitForFinished();
}
