#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "tests/support/tool_run.h"
#include "text/textfile.h"

using namespace varnel::testing;

namespace {

// A field of a package's control file.
QString controlField(const QString& deb, const QString& field) {
    return runTool(QStringLiteral("dpkg-deb"), {QStringLiteral("-f"), deb, field}).out.trimmed();
}

// The files of the tree below `root`, relative to it, that are ELF objects.
QStringList elfFiles(const QString& root) {
    QStringList out;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (f.open(QIODevice::ReadOnly) && f.read(4) == QByteArray("\x7f"
                                                                   "ELF"))
            out << QDir(root).relativeFilePath(f.fileName());
    }
    return out;
}

}  // namespace

// The two Debian packages, unpacked together into a scratch root: the program's package holds
// the programs an operator uses, the demo's package the simulated readers and test tools, and
// the demo starts from there headless.
TEST(Package, BothPackagesInstallIntoAScratchRootAndTheDemoStartsHeadless) {
    QTemporaryDir tmp;
    const QString out = tmp.filePath(QStringLiteral("pkg"));
    const ToolRun pack =
        runTool(QStringLiteral("cpack"),
                {QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("--config"),
                 QStringLiteral(VARNEL_BINARY_DIR "/CPackConfig.cmake"), QStringLiteral("-B"), out},
                QProcessEnvironment::systemEnvironment(), 180000);
    ASSERT_EQ(pack.exitCode, 0) << pack.out.toStdString() << pack.err.toStdString();
    const QStringList debs =
        QDir(out).entryList({QStringLiteral("*.deb")}, QDir::Files, QDir::Name);
    ASSERT_EQ(debs.size(), 2) << pack.out.toStdString();
    const QString demoDeb = out + u'/' + debs[0];  // varnel-demo_... sorts first
    const QString mainDeb = out + u'/' + debs[1];
    EXPECT_EQ(controlField(mainDeb, QStringLiteral("Package")), u"varnel");
    EXPECT_EQ(controlField(demoDeb, QStringLiteral("Package")), u"varnel-demo");

    // Dependencies: the linked libraries with versions from dpkg-shlibdeps, and what the
    // program loads at run time.
    const QString depends = controlField(mainDeb, QStringLiteral("Depends"));
    for (const char* needed : {"libsqlite3-0 (>= ", "libqt6widgets6 (>= ", "libqt6sql6-sqlite",
                               "qt6-translations-l10n", "fonts-comic-neue", "fonts-liberation2"})
        EXPECT_TRUE(depends.contains(QString::fromUtf8(needed)))
            << needed << ": " << depends.toStdString();
    EXPECT_TRUE(controlField(demoDeb, QStringLiteral("Depends"))
                    .contains(QStringLiteral("varnel (= %1)")
                                  .arg(controlField(mainDeb, QStringLiteral("Version")))));

    // Each package has a synopsis of its own, and varnel-form is described as what it is.
    const QString mainDescription = controlField(mainDeb, QStringLiteral("Description"));
    const QString demoDescription = controlField(demoDeb, QStringLiteral("Description"));
    EXPECT_NE(mainDescription.section(u'\n', 0, 0), demoDescription.section(u'\n', 0, 0));
    EXPECT_TRUE(mainDescription.contains(QStringLiteral("form inspector varnel-form")))
        << mainDescription.toStdString();
    EXPECT_FALSE(controlField(mainDeb, QStringLiteral("Maintainer")).contains(u"@localhost"));

    // Debian's checker finds nothing to warn of: a copyright file and a changelog in each
    // package, a real maintainer address, both desktop entries with an icon, and programs
    // built hardened (fortified calls, relocations bound at start), which it reports only as
    // information (the sanitizers' tree is built without).
    const ToolRun lint =
        runTool(QStringLiteral("lintian"),
                {QStringLiteral("--display-info"), QStringLiteral("--tag-display-limit"),
                 QStringLiteral("0"), mainDeb, demoDeb},
                QProcessEnvironment::systemEnvironment(), 180000);
    EXPECT_EQ(lint.exitCode, 0) << lint.out.toStdString() << lint.err.toStdString();
    const QRegularExpression unwanted(
        VARNEL_HARDENED
            ? QStringLiteral(
                  "^(E|W): .*|^I: .* (hardening-[a-z-]+|desktop-entry-lacks-icon-entry) .*")
            : QStringLiteral("^(E|W): .*|^I: .* desktop-entry-lacks-icon-entry .*"),
        QRegularExpression::MultilineOption);
    QStringList found;
    for (auto m = unwanted.globalMatch(lint.out); m.hasNext();) found << m.next().captured(0);
    EXPECT_TRUE(found.isEmpty()) << found.join(u'\n').toStdString();

    const QString root = tmp.filePath(QStringLiteral("root"));
    for (const QString& deb : {mainDeb, demoDeb}) {
        const ToolRun unpack =
            runTool(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), deb, root});
        ASSERT_EQ(unpack.exitCode, 0) << unpack.err.toStdString();
    }
    const QString usr = root + QStringLiteral("/usr");
    auto contents = [](const QString& deb) {
        return runTool(QStringLiteral("dpkg-deb"), {QStringLiteral("-c"), deb}).out;
    };
    const QString mainFiles = contents(mainDeb);
    const QString demoFiles = contents(demoDeb);
    struct Where {
        const char* file;
        bool inMain;
    } files[] = {
        {"usr/bin/varnel", true},
        {"usr/bin/dizgen", true},
        {"usr/bin/varnel-batch", true},
        {"usr/bin/varnel-form", true},
        {"usr/share/applications/varnel.desktop", true},
        {"usr/share/icons/hicolor/scalable/apps/varnel.svg", true},
        {"usr/share/doc/varnel/copyright", true},
        {"usr/share/doc/varnel/changelog.gz", true},
        {"usr/share/doc/varnel-demo/copyright", false},
        {"usr/share/doc/varnel-demo/changelog.gz", false},
        {"usr/share/varnel/forms/sinav.fmt", true},
        {"usr/share/man/man1/varnel.1.gz", true},
        {"usr/share/man/man1/dizgen.1.gz", true},
        {"usr/share/man/man1/varnel-batch.1.gz", true},
        {"usr/bin/varnel-demo", false},
        {"usr/bin/varnel-deck", false},
        {"usr/bin/varnel-sim-serial", false},
        {"usr/share/varnel/demo/sim-deck.txt", false},
        {"usr/share/man/man1/varnel-demo.1.gz", false},
        {"usr/share/man/man1/varnel-sim-serial.1.gz", false},
    };
    for (const Where& w : files) {
        const QString path = QStringLiteral("./") + QString::fromUtf8(w.file);
        EXPECT_EQ(mainFiles.contains(path + u'\n'), w.inMain) << w.file;
        EXPECT_EQ(demoFiles.contains(path + u'\n'), !w.inMain) << w.file;
    }
    // Every program has its manual page.
    for (const QString& program : QDir(usr + QStringLiteral("/bin")).entryList(QDir::Files))
        EXPECT_TRUE(QFile::exists(usr + QStringLiteral("/share/man/man1/") + program +
                                  QStringLiteral(".1.gz")))
            << program.toStdString();
    // The simulated libraries are architecture-dependent: under lib/<multiarch>/varnel, and
    // nothing under share is an object file.
    const QStringList libs =
        QDir(usr + QStringLiteral("/lib")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_EQ(libs.size(), 1);
    for (const char* lib : {"libOMRAPI.so", "libOmrUsb.so"})
        EXPECT_TRUE(QFile::exists(usr + QStringLiteral("/lib/") + libs[0] +
                                  QStringLiteral("/varnel/") + QString::fromUtf8(lib)))
            << lib;
    EXPECT_EQ(elfFiles(usr + QStringLiteral("/share")), QStringList());
    EXPECT_FALSE(mainFiles.contains(QStringLiteral(".so\n")));

    // Each desktop entry starts a program of its own package.
    for (const auto& [entry, list] :
         {std::pair{QStringLiteral("varnel.desktop"), mainFiles},
          std::pair{QStringLiteral("varnel-demo.desktop"), demoFiles}}) {
        const auto lines =
            varnel::readTextLines(usr + QStringLiteral("/share/applications/") + entry);
        ASSERT_TRUE(lines) << entry.toStdString();
        const QStringList exec = lines->filter(QRegularExpression(QStringLiteral("^Exec=")));
        ASSERT_EQ(exec.size(), 1);
        EXPECT_TRUE(list.contains(QStringLiteral("./usr/bin/") +
                                  exec[0].mid(5).section(u' ', 0, 0) + u'\n'))
            << exec[0].toStdString();
    }

    // The launcher lays out the user's demo folder, with the simulated libraries linked in,
    // and reads the demo batch headless.
    QProcessEnvironment env = headlessEnvironment();
    env.insert(QStringLiteral("HOME"), tmp.filePath(QStringLiteral("home")));
    env.remove(QStringLiteral("XDG_DATA_HOME"));
    const ToolRun demo = runTool(usr + QStringLiteral("/bin/varnel-demo"), {}, env);
    EXPECT_EQ(demo.exitCode, 0) << demo.out.toStdString() << demo.err.toStdString();
    const QString folder = tmp.filePath(QStringLiteral("home/varnel-demo"));
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/sekonic.ini")));
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/libOMRAPI.so")).isSymLink());
    EXPECT_TRUE(demo.out.contains(QStringLiteral("holds exactly the lines the deck generator")))
        << demo.out.toStdString();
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
