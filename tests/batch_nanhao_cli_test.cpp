// varnel-batch itself on the Nanhao reader: the program as a process, its folder holding the
// simulated OmrUsb library, a deck, the settings and a form.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "settings/settings_file.h"
#include "sim/deck.h"
#include "text/cp1254.h"
#include "text/textfile.h"

using namespace varnel;
using namespace varnel::sim;

namespace {

struct CliRun {
    // Holds -1 until runCli() puts the exit code of the process here.
    int status = -1;
    QStringList transcript;  // stdout, one line each
    QString data;            // the data file, "<none>" when there is none
};

// Exam form: a four-digit number read down lines 2-11, five answers A-E on lines 15-19, a
// box of lines 21-22 by positions 1-3, a fixed value.
const QStringList kForm = {
    QStringLiteral("40=48=7=D==="),
    QStringLiteral("02=11=01=04=x=D=0123456789=E0=Numara="),
    QStringLiteral("15=19=01=05=x=Y=ABCDE=U0=Cevap="),
    QStringLiteral("21=22=01=03=x=K=abcdef=X0=Kutu="),
    QStringLiteral("01=01=10=13=x=D==D0=Sube="),
};

DeckSheet sheet(const QString& number, const QString& answers, std::vector<std::pair<int, int>> box,
                SheetFault fault = {}) {
    DeckSheet s;
    // Form lines and positions count from 1, the sheet's cells from 0, with the position first.
    // The level 12 lies above the form's threshold of 7, so it reads as a mark.
    auto mark = [&s](int line, int position) { s.front.set(position - 1, line - 1, 12); };
    for (int p = 0; p < number.size(); ++p) mark(2 + number[p].digitValue(), 1 + p);
    for (int q = 0; q < answers.size(); ++q)
        if (answers[q] != u' ') mark(15 + q, 1 + (answers[q].unicode() - u'A'));
    for (const auto& [line, position] : box) mark(line, position);
    s.fault = fault;
    return s;
}

CliRun runCli(const Deck& deck, const QStringList& answers) {
    // QCoreApplication keeps references to argc and argv, so they must live as long as it does.
    static int argc = 1;
    static char name[] = "batch_nanhao_cli_test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app =
        QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    (void)app;

    // The folder is deleted on return, so the data file has to be read into the result before
    // that.
    QTemporaryDir dir;
    EXPECT_TRUE(QFile::copy(QStringLiteral(VARNEL_OMRUSB_LIBRARY),
                            dir.filePath(QStringLiteral("libOmrUsb.so"))));
    Settings settings;
    selectReader(settings, ReaderKind::Nanhao);
    EXPECT_TRUE(writeSettingsFile(dir.path(), settings));
    EXPECT_TRUE(writeTextLines(dir.filePath(QStringLiteral("sinav.fmt")), kForm));
    EXPECT_TRUE(writeDeckFile(dir.filePath(QStringLiteral("sim-deck.txt")), deck));
    QFile answerFile(dir.filePath(QStringLiteral("cevaplar.txt")));
    EXPECT_TRUE(answerFile.open(QIODevice::WriteOnly));
    for (const QString& a : answers) answerFile.write(a.toUtf8() + '\n');
    // Closing flushes the buffered answers to disk before the process starts and reads them.
    answerFile.close();

    QProcess p;
    p.start(QStringLiteral(VARNEL_BATCH_PROGRAM),
            {QStringLiteral("--dir"), dir.path(), QStringLiteral("--form"), QStringLiteral("sinav"),
             QStringLiteral("--data"), dir.filePath(QStringLiteral("sonuc.dat")),
             QStringLiteral("--answers"), answerFile.fileName()});
    EXPECT_TRUE(p.waitForFinished(60000));
    CliRun run;
    run.status = p.exitCode();
    // Dropping empty parts removes the one after the final newline, so transcript.last() is the
    // last printed line.
    run.transcript = QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    QFile data(dir.filePath(QStringLiteral("sonuc.dat")));
    run.data =
        data.open(QIODevice::ReadOnly) ? fromCp1254(data.readAll()) : QStringLiteral("<none>");
    return run;
}

QStringList picked(const QStringList& lines, const QString& prefix) {
    QStringList out;
    for (const QString& l : lines)
        if (l.startsWith(prefix)) out << l;
    return out;
}

}  // namespace

TEST(NanhaoCli, ExamBatchWithAReaderErrorAnsweredYes) {
    SheetFault doubleSheet;
    doubleSheet.kind = FaultKind::NanhaoError;
    doubleSheet.text = QStringLiteral("03");
    Deck deck;
    deck.sheets = {sheet(QStringLiteral("1234"), QStringLiteral("ABCDE"), {}),
                   sheet(QStringLiteral("5678"), QStringLiteral("EDCBA"), {{22, 1}}, doubleSheet),
                   sheet(QStringLiteral("9012"), QStringLiteral("A C E"), {{21, 3}, {22, 2}})};
    // The answers serve the fixed value and the reader error in that order. After "Yes" the second
    // sheet is read again and keeps its place in the data file. The tray question comes when the
    // list is used up, and the run still ends with status 0.
    const CliRun run = runCli(deck, {QStringLiteral("text:A-12"), QStringLiteral("Yes")});
    const std::string shown = run.transcript.join(u'\n').toStdString();
    EXPECT_EQ(run.status, 0) << shown;
    // The box: no mark, "d", and "*" for two marks, each in a field as wide as a box line.
    EXPECT_EQ(run.data.toStdString(),
              "1234ABCDE   A-12\r\n"
              "5678EDCBAd  A-12\r\n"
              "9012A C E*  A-12\r\n")
        << shown;
    EXPECT_EQ(picked(run.transcript, u"message "_qs),
              (QStringList{QStringLiteral("message YesNo Çift kağıt hatası\\rDevam edilecek mi?"),
                           QStringLiteral("message YesNo Tepsi boş\\rDevam edilecek mi?")}))
        << shown;
    // The failed read adds no "sheet " line of its own: three sheets give three lines.
    EXPECT_EQ(picked(run.transcript, u"sheet "_qs).size(), 3) << shown;
    EXPECT_EQ(run.transcript.last(), u"exit") << shown;
}

// The second sheet's silence ends the program with status 3 and "program end" instead of "exit".
// The first sheet was read without a fault, yet no data file appears, because this ending skips
// the export.
TEST(NanhaoCli, LostConnectionEndsTheProgram) {
    SheetFault lost;
    lost.kind = FaultKind::Silent;
    Deck deck;
    deck.sheets = {sheet(QStringLiteral("1234"), QStringLiteral("ABCDE"), {}),
                   sheet(QStringLiteral("5678"), QStringLiteral("EDCBA"), {}, lost)};
    const CliRun run = runCli(deck, {QStringLiteral("text:A-12")});
    const std::string shown = run.transcript.join(u'\n').toStdString();
    EXPECT_EQ(run.status, 3) << shown;
    EXPECT_EQ(run.transcript.last(), u"program end") << shown;
    EXPECT_EQ(run.data, u"<none>");
}
