#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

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

const QString kBatch = QStringLiteral(VARNEL_BINARY_DIR "/batch/varnel-batch");
const QString kSimSerial = QStringLiteral(VARNEL_BINARY_DIR "/sim/serial_cli/varnel-sim-serial");

// The lines the exam deck must give; a reader that counts no reading lines reads the sheet
// with the wrong count like any other.
QStringList expectedExamLines(const QString& folder, bool linesCounted) {
    // The form comes from the demo folder under test, the answers from the samples in the source
    // tree. Missing input gives an empty list, which cannot match a data file that has lines.
    const auto form = readFormDefinition(folder + QStringLiteral("/sinav.fmt"));
    const auto answers =
        readTextLines(QStringLiteral(VARNEL_SOURCE_DIR "/samples/answers/sinav.txt"));
    if (!form || !answers) return {};
    sim::AnswerParse parsed = sim::parseAnswerSheets(*answers);
    if (!parsed.batch) return {};
    if (!linesCounted)
        for (sim::AnswerSheet& sheet : parsed.batch->sheets) sheet.linesRead.reset();
    const sim::GeneratedBatch batch = sim::generateBatch(*form, *parsed.batch);
    EXPECT_TRUE(batch.ok()) << batch.error.toStdString();
    return batch.dataLines;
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
    EXPECT_EQ(settings.reader, ReaderKind::SekonicUsb);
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

    // It ends with the batch's report, against the key sheets' data file, and its path.
    EXPECT_TRUE(r.out.endsWith(QStringLiteral("7 kağıt, 39 soru: %1/rapor.html\n7 öğrenci "
                                              "satırı: %1/puanlar.csv\n7 sonuç belgesi: "
                                              "%1/sonuc-belgeleri.pdf\nÇalışma kitabı: "
                                              "%1/rapor.xlsx\nSınıf listesi: 2 öğrencinin kağıdı "
                                              "yok, 1 kağıdın numarası listede yok.\n== the "
                                              "batch's report: %1/rapor.html\n")
                                   .arg(folder)))
        << r.out.toStdString();
    EXPECT_TRUE(bytesOf(folder + QStringLiteral("/rapor.html")).contains("<h1>Sınav raporu</h1>"));
    EXPECT_EQ(readTextLines(folder + QStringLiteral("/puanlar.csv")).value_or(QStringList{}).size(),
              8);
    // The students named by the class list, with net scores.
    EXPECT_TRUE(readTextLines(folder + QStringLiteral("/puanlar.csv"))
                    .value_or(QStringList{})
                    .value(0)
                    .contains(QStringLiteral(",Sınıf,S.No,Kitapçık Türü,Puan,Net,")));
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/rapor.xlsx")));
}

// The choices the demo offers in the settings panel read the same deck: "Com1" through the
// simulated serial reader on a pseudo-terminal, "Nanhao" through the simulated OmrUsb.
TEST(Demo, EveryConnectionReadsTheExamDeck) {
    if (!QFile::exists(kBatch) || !QFile::exists(kSimSerial))
        GTEST_SKIP() << "varnel-batch or varnel-sim-serial is not built";
    const struct {
        const char* name;
        Connection connection;
        bool nanhao;
        QStringList answers;
    } cases[] = {
        {"serial", Connection::Com1, false, {u"Yes"_qs, u"text:B"_qs, u"No"_qs, u"Yes"_qs}},
        {"nanhao", Connection::Usb, true, {u"Yes"_qs, u"text:B"_qs, u"No"_qs}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir tmp;
        const QString folder = tmp.filePath(QStringLiteral("demo"));
        const ToolRun made = runTool(QStringLiteral("bash"),
                                     {QStringLiteral(VARNEL_SOURCE_DIR "/tools/make-demo-folder"),
                                      folder, QStringLiteral(VARNEL_BINARY_DIR)});
        ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
        Settings settings = readSettingsFile(folder);
        selectReader(settings, c.nanhao ? ReaderKind::Nanhao : ReaderKind::SekonicSerial);
        selectConnection(settings, c.connection);
        ASSERT_TRUE(writeSettingsFile(folder, settings));
        ASSERT_TRUE(writeTextLines(tmp.filePath(QStringLiteral("answers.txt")), c.answers));

        QProcess reader;
        if (!c.nanhao) {
            reader.start(kSimSerial,
                         {QStringLiteral("--folder"), folder, QStringLiteral("--deck"),
                          folder + QStringLiteral("/sim-deck.txt"), QStringLiteral("--port"),
                          QStringLiteral("1"), QStringLiteral("--no-pace")});
            ASSERT_TRUE(reader.waitForStarted());
            for (int k = 0; k < 100 && !QFileInfo(folder + QStringLiteral("/COM1")).isSymLink();
                 ++k)
                QThread::msleep(50);
            ASSERT_TRUE(QFileInfo(folder + QStringLiteral("/COM1")).isSymLink())
                << "no COM1 link after 5 s: " << reader.readAllStandardError().toStdString();
        }
        const QString data = folder + QStringLiteral("/sinav.dat");
        const ToolRun r = runTool(
            kBatch, {QStringLiteral("--dir"), folder, QStringLiteral("--form"),
                     QStringLiteral("sinav"), QStringLiteral("--data"), data,
                     QStringLiteral("--answers"), tmp.filePath(QStringLiteral("answers.txt"))});
        if (!c.nanhao) {
            reader.terminate();
            reader.waitForFinished();
        }
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(readTextLines(data), expectedExamLines(folder, !c.nanhao)) << r.out.toStdString();
    }
}

// The script empties a folder before laying it out, so a folder it did not make is refused
// and keeps its files.
TEST(Demo, FolderScriptLeavesAForeignFolderAlone) {
    // An existing folder with an ordinary file in it stands for one the script did not make.
    QTemporaryDir tmp;
    ASSERT_TRUE(writeTextLines(tmp.filePath(QStringLiteral("sinav.dat")), {QStringLiteral("x")}));
    const ToolRun r = runTool(QStringLiteral("bash"),
                              {QStringLiteral(VARNEL_SOURCE_DIR "/tools/make-demo-folder"),
                               tmp.path(), QStringLiteral(VARNEL_BINARY_DIR)});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("is not a demo folder"))) << r.err.toStdString();
    // The old content must still be there, so the refusal has to come before any emptying.
    EXPECT_EQ(readTextLines(tmp.filePath(QStringLiteral("sinav.dat"))),
              QStringList{QStringLiteral("x")});
    // No settings file appeared, so the layout was not begun either.
    EXPECT_FALSE(QFile::exists(tmp.filePath(QStringLiteral("sekonic.ini"))));
}

// Started from the menu, whatever the launcher prints is seen by nobody: the window gets a
// box with the steps and the places of the folder, the data file and the report, the folder
// is one the operator finds, and the report is opened after the exit. Stand-ins beside the
// launcher play the window and the report, and one on the PATH the desktop's opener.
TEST(Demo, TheLauncherTellsTheOperatorInTheWindowAndOpensTheReport) {
    QTemporaryDir tmp;
    const QString bin = tmp.filePath(QStringLiteral("bin"));
    const QString opener = tmp.filePath(QStringLiteral("path"));
    const QString installed = tmp.filePath(QStringLiteral("share/varnel/demo"));
    for (const QString& dir : {bin, opener, installed}) ASSERT_TRUE(QDir().mkpath(dir));
    for (const char* file : {"sim-deck.txt", "sinav.fmt", "sinav-anahtar.dat"})
        ASSERT_TRUE(
            QFile::copy(QStringLiteral(VARNEL_BINARY_DIR "/demo-folder/") + QString::fromUtf8(file),
                        installed + u'/' + QString::fromUtf8(file)));
    ASSERT_TRUE(QFile::copy(QStringLiteral(VARNEL_BINARY_DIR "/tools/varnel-demo"),
                            bin + QStringLiteral("/varnel-demo")));
    const QString log = tmp.filePath(QStringLiteral("log"));
    const auto script = [](const QString& path, const QString& body) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("#!/bin/sh\n%1\n").arg(body).toUtf8());
        f.close();
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    };
    // The window: keeps its arguments and names the data file as the operator would.
    script(
        bin + QStringLiteral("/varnel"),
        QStringLiteral("printf '%s\\0' \"$@\" > '%1.varnel'\nprintf 'x\\r\\n' > \"$2/sinav.dat\"")
            .arg(log));
    script(bin + QStringLiteral("/varnel-report"),
           QStringLiteral("while [ $# -gt 0 ]; do [ \"$1\" = --out ] && out=$2; shift; done\n"
                          "echo rapor > \"$out\""));
    script(opener + QStringLiteral("/xdg-open"),
           QStringLiteral("echo \"$1\" > '%1.opened'").arg(log));

    QProcessEnvironment env = headlessEnvironment();
    env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":99"));
    env.insert(QStringLiteral("HOME"), tmp.filePath(QStringLiteral("home")));
    env.insert(QStringLiteral("PATH"), opener + u':' + env.value(QStringLiteral("PATH")));
    const ToolRun r = runTool(bin + QStringLiteral("/varnel-demo"), {}, env);
    ASSERT_EQ(r.exitCode, 0) << r.out.toStdString() << r.err.toStdString();

    const QString folder = tmp.filePath(QStringLiteral("home/varnel-demo"));
    const QStringList args = QString::fromUtf8(bytesOf(log + QStringLiteral(".varnel")))
                                 .split(u'\0', Qt::SkipEmptyParts);
    ASSERT_EQ(args.size(), 4) << args.join(u'|').toStdString();
    EXPECT_EQ(args.mid(0, 3),
              (QStringList{QStringLiteral("--dir"), folder, QStringLiteral("--notice")}));
    const QString notice = args[3];
    for (const QString& said :
         {QStringLiteral("\"sinav\""), QStringLiteral("Deneme klasörü: ") + folder,
          QStringLiteral("Veri dosyası: ") + folder + QStringLiteral("/sinav.dat"),
          QStringLiteral("Rapor: ") + folder + QStringLiteral("/rapor.html")})
        EXPECT_TRUE(notice.contains(said)) << said.toStdString() << "\n" << notice.toStdString();

    // The opener runs in the background, so that the launcher does not wait for a browser.
    const QString opened = log + QStringLiteral(".opened");
    for (int i = 0; i < 200 && bytesOf(opened).isEmpty(); ++i) QThread::msleep(50);
    EXPECT_EQ(QString::fromUtf8(bytesOf(opened)), folder + QStringLiteral("/rapor.html\n"));
}
