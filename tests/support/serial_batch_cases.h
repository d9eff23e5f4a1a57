#pragma once
// Whole batches over the simulated serial reader: a small form, sheets that carry known
// answers, and what the data file, the error file, the tray log and the operator's boxes
// must show for each.

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>

#include "batch/batch_start.h"
#include "batch/program.h"
#include "batch/program_state.h"
#include "formdef/form_reader.h"
#include "settings/settings_file.h"
#include "sim/deck_generator.h"
#include "sim/serial_reader.h"
#include "tests/support/fake_operator.h"
#include "tests/support/program_readers.h"
#include "text/textfile.h"

namespace varnel::testing {

using sim::SerialReaderSim;
using sim::SimSerialPort;

// Window 1: three answers A-E on lines 1-3 (T). Window 2: a three-digit number, digits on
// lines 5-14 (H, the key). Window 3: a box of 2 lines by 3 positions on lines 16-17, set
// A-F (K). Window 4: a fixed value four characters wide.
inline const char* kForm =
    "25=48=5=D=*= =\r\n"
    "01=03=01=05=x=Y=ABCDE=G1=Cevap=\r\n"
    "05=14=01=03=x=D=0123456789=E1=Numara=\r\n"
    "16=17=01=03=x=K=ABCDEF=H1=Kutu=\r\n"
    "18=21=01=01=x=Y= =D1=Sabit=\r\n";

// Back-side window for two-sided paper: one answer line on line 2 of the back.
inline const char* kFormTwoSided =
    "25=48=5=D=*= =\r\n"
    "01=03=01=05=x=Y=ABCDE=G1=Cevap=\r\n"
    "05=14=01=03=x=D=0123456789=E1=Numara=\r\n"
    "16=17=01=03=x=K=ABCDEF=H1=Kutu=\r\n"
    "18=21=01=01=x=Y= =D1=Sabit=\r\n"
    "/02=02=01=05=x=Y=ABCDE=G1=Arka=\r\n";

// A barcode window after the others.
inline const char* kFormBarcode =
    "25=48=5=D=*= =\r\n"
    "01=03=01=05=x=Y=ABCDE=G1=Cevap=\r\n"
    "05=14=01=03=x=D=0123456789=E1=Numara=\r\n"
    "16=17=01=03=x=K=ABCDEF=H1=Kutu=\r\n"
    "18=21=01=01=x=Y= =D1=Sabit=\r\n"
    "22=22=01=08=x=D= =A1=Barkod=\r\n";

// The rows of one sheet side that carry answers "BDA", number 307 and box cell D.
inline QString sideRows(const char* answers, const char* number, int boxCell) {
    QStringList rows;
    for (int line = 0; line < 3; ++line) {
        QString row(5, u'.');
        row[answers[line] - 'A'] = u'F';
        rows << QStringLiteral("%1: ").arg(line + 1, 3, 10, QChar(u'0')) + row;
    }
    for (int digitLine = 0; digitLine < 10; ++digitLine) {
        QString row(3, u'.');
        for (int p = 0; p < 3; ++p)
            if (number[p] - '0' == digitLine) row[p] = u'F';
        rows << QStringLiteral("%1: ").arg(5 + digitLine, 3, 10, QChar(u'0')) + row;
    }
    QString box(6, u'.');
    box[boxCell - 1] = u'F';
    rows << QStringLiteral("016: ") + box.left(3) << QStringLiteral("017: ") + box.mid(3);
    return rows.join(u'\n');
}

struct BatchRun {
    QStringList data;
    QStringList errors;
    QStringList trays;
    std::vector<QString> messages;
    bool ended = false;  // the program ended at once
    QString caption;
};

struct Scenario {
    const char* name;
    QByteArray form = kForm;
    QString deck;
    std::function<void(Settings&)> settings = [](Settings&) {};
    std::deque<Answer> answers;
    std::deque<std::optional<QString>> inputs = {QStringLiteral("AB")};
    bool duplexMachine = false;
    bool silentReader = false;
    int readingLines = 25;    // what the reader reports without a "lines" entry
    QStringList script = {};  // varnel-batch's answers when inputs and questions interleave
    int statusDelayMs = 0;    // varnel-sim-serial holds every answer to "?" back this long
    bool pressDevam = false;  // varnel-batch presses "Devam" once after the batch stops
};

// Where the reader sits: in-process behind the port seam, or varnel-sim-serial on a
// pseudo-terminal reached through the Qt port of the program folder, by the program's code
// in this process or by varnel-batch.
enum class ReaderPlace { InProcess, Pty, VarnelBatch };

// The operator's answers in the order varnel-batch's scripted operator takes them: the
// scenario's script, else the input boxes of the batch start and then the questions.
inline QStringList operatorScript(const Scenario& s) {
    if (!s.script.isEmpty()) return s.script;
    QStringList script;
    for (const auto& input : s.inputs) script << (input ? u"text:"_qs + *input : u"cancel"_qs);
    for (Answer a : s.answers) script << (a == Answer::Yes ? u"Yes"_qs : u"No"_qs);
    return script;
}

// The boxes of a varnel-batch transcript: "message <buttons> <text>" lines.
inline std::vector<QString> transcriptMessages(const QByteArray& out) {
    std::vector<QString> texts;
    for (const QString& line : QString::fromUtf8(out).split(u'\n')) {
        if (!line.startsWith(u"message ")) continue;
        QString text = line.mid(line.indexOf(u' ', 8) + 1);
        texts.push_back(text.replace(u"\\r"_qs, u"\r"_qs).replace(u"\\n"_qs, u"\n"_qs));
    }
    return texts;
}

// varnel-batch over the simulator: the settings go into "sekonic.ini" of the folder.
inline void runVarnelBatch(const Scenario& s, const QTemporaryDir& dir, BatchRun& run) {
    Settings settings;
    s.settings(settings);
    settings.connection = Connection::Com1;
    EXPECT_TRUE(writeSettingsFile(dir.path(), settings));
    const QString answers = dir.filePath(u"answers.txt"_qs);
    QFile file(answers);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    for (const QString& line : operatorScript(s)) file.write(line.toUtf8() + '\n');
    file.close();
    QStringList arguments = {u"--dir"_qs,     dir.path(),   u"--form"_qs,
                             u"sinav"_qs,     u"--data"_qs, dir.filePath(u"cikti.txt"_qs),
                             u"--answers"_qs, answers};
    if (s.pressDevam) arguments << u"--continue"_qs;
    QProcess batch;
    batch.start(QStringLiteral(VARNEL_BINARY_DIR "/batch/varnel-batch"), arguments);
    EXPECT_TRUE(batch.waitForFinished(120000)) << s.name;
    const QByteArray out = batch.readAllStandardOutput();
    EXPECT_TRUE(batch.exitCode() == 0 || batch.exitCode() == 3) << out.constData();
    run.ended = batch.exitCode() == 3;
    run.messages = transcriptMessages(out);
}

inline BatchRun runBatch(const Scenario& s, ReaderPlace place) {
    QTemporaryDir dir;
    BatchRun run;
    EXPECT_TRUE(dir.isValid());
    {
        QFile form(dir.filePath(QStringLiteral("sinav.fmt")));
        EXPECT_TRUE(form.open(QIODevice::WriteOnly));
        form.write(s.form);
    }
    const sim::DeckParse parsed = sim::parseDeck(s.deck);
    EXPECT_TRUE(parsed.deck.has_value()) << parsed.error.toStdString();
    if (!parsed.deck) return run;
    sim::SerialReaderOptions options;
    options.duplexMachine = s.duplexMachine;
    options.readingLines = s.readingLines;
    SerialReaderSim reader(*parsed.deck, options);

    QProcess simulator;
    const QString trayFile = dir.filePath(QStringLiteral("trays.txt"));
    if (place != ReaderPlace::InProcess) {
        const QString deckFile = dir.filePath(QStringLiteral("deck.txt"));
        EXPECT_TRUE(writeTextLines(deckFile, s.deck.split(u'\n')));
        QStringList args{u"--folder"_qs, dir.path(), u"--deck"_qs, deckFile, u"--port"_qs, u"1"_qs};
        args << u"--lines"_qs << QString::number(s.readingLines) << u"--trays"_qs << trayFile;
        if (s.duplexMachine) args << u"--duplex"_qs;
        if (s.statusDelayMs > 0) args << u"--status-delay"_qs << QString::number(s.statusDelayMs);
        simulator.start(QStringLiteral(VARNEL_BINARY_DIR "/sim/serial_cli/varnel-sim-serial"),
                        args);
        EXPECT_TRUE(simulator.waitForStarted());
        // The simulator says so once the COM1 link is in place.
        EXPECT_TRUE(simulator.waitForReadyRead(10000));
        simulator.readAllStandardOutput();
    }

    FakeOperator op;
    if (place == ReaderPlace::VarnelBatch) runVarnelBatch(s, dir, run);
    if (place != ReaderPlace::VarnelBatch) {
        op.answers = s.answers;
        op.inputs = s.inputs;
        // Over a real terminal the silent reader's limit runs on 10 000 polls rather than
        // 1 000, so that a slow answer before the silence is not taken for it.
        if (place == ReaderPlace::Pty && s.silentReader) op.msPerYield = 1;
        op.files = {dir.filePath(QStringLiteral("cikti.txt"))};
        {
            ProgramState state(op);
            programStart(state, dir.path());
            s.settings(state.settings);
            state.settings.TwoSidedReading =
                state.settings.duplexMachine && state.settings.duplexPaper;
            if (place == ReaderPlace::InProcess) {
                serialConnection(state).port = std::make_unique<SimSerialPort>(reader);
            } else {
                state.settings.connection = Connection::Com1;
                // A loaded machine must not turn a slow answer into a silent reader; the silent
                // reader's case keeps the real limit.
                if (!s.silentReader) serialConnection(state).waitLimitMs = 600000;
            }
            try {
                startOrContinueBatch(state, QStringLiteral("sinav"));
                programExit(state, QString());
            } catch (const ProgramEnd&) {
                run.ended = true;
            }
            run.caption =
                op.texts.count(Control::Command1) ? op.texts.at(Control::Command1) : QString();
        }
        run.messages = op.messageTexts();
    }
    run.data = readTextLines(dir.filePath(QStringLiteral("cikti.dat"))).value_or(QStringList());
    run.errors = readTextLines(dir.filePath(QStringLiteral("cikti.hat"))).value_or(QStringList());
    if (place == ReaderPlace::InProcess) {
        run.trays = reader.trayLog();
        EXPECT_TRUE(reader.unknownCommands().empty()) << s.name;
    } else {
        simulator.terminate();
        EXPECT_TRUE(simulator.waitForFinished(10000));
        // Unknown commands are reported on its error output.
        EXPECT_EQ(simulator.readAllStandardError(), QByteArray()) << s.name;
        run.trays = readTextLines(trayFile).value_or(QStringList());
    }
    return run;
}

inline QString sheet(const char* answers, const char* number, int boxCell,
                     const QString& extra = {}) {
    return QStringLiteral("sheet\n") + extra + sideRows(answers, number, boxCell) + u'\n';
}

inline const QString Q = QStringLiteral("\rDevam edilecek mi?");
inline const QString kTrayEmpty = QStringLiteral("Tepsi boş") + Q;

struct SerialBatchCase {
    Scenario scenario;
    QStringList data;
    QStringList errors;
    QStringList trays;
    std::vector<QString> messages;
    bool ended = false;
};
// The sample exam form with sheets laid by the deck generator, and the data lines it says
// they must give.
inline SerialBatchCase generatedCase() {
    SerialBatchCase c;
    c.scenario.name = "sample exam, generated deck";
    QFile file(QStringLiteral(VARNEL_SOURCE_DIR "/samples/sinav.fmt"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    c.scenario.form = file.readAll();
    c.scenario.readingLines = 63;
    c.scenario.answers = {Answer::No};
    c.scenario.inputs = {};
    const std::optional<FormDefinition> form = readFormDefinition(file.fileName(), {});
    EXPECT_TRUE(form.has_value());
    if (!form) return c;
    const QString answers = u"ABCDEABCDEEDCBAEDCBA"_qs;
    const std::vector<sim::SheetAnswers> sheets = {
        {{u"1234567890"_qs, u"A"_qs, u"C"_qs, u"AYŞE YILMAZ    "_qs, answers, answers}, {}},
        {{u"0987654321"_qs, u"B"_qs, u"F"_qs, u"ÇAĞRI ÖZ       "_qs, u"EEEEEEEEEEEEEEEEEEEE"_qs,
          u"* ABCDEABCDEABCDEA"_qs},
         {}},
        {{u"5555555555"_qs, u"A"_qs, u"A"_qs, u"İ"_qs, answers, answers}, {}},
    };
    const sim::GeneratedDeck generated = sim::generateDeck(*form, sheets);
    EXPECT_TRUE(generated.ok()) << generated.error.toStdString();
    c.scenario.deck = sim::writeDeck(generated.deck);
    c.data = generated.dataLines;
    c.trays = {u"sheet 1 tray 1"_qs, u"sheet 2 tray 1"_qs, u"sheet 3 tray 1"_qs};
    c.messages = {kTrayEmpty};
    return c;
}

inline std::vector<SerialBatchCase> serialBatchCases() {
    return {
        {{"one-sided",
          kForm,
          sheet("BDA", "307", 4) + sheet("EEC", "512", 6),
          [](Settings&) {},
          {Answer::No}},
         {u"BDA307DAB  "_qs, u"EEC512FAB  "_qs},
         {},
         {u"sheet 1 tray 1"_qs, u"sheet 2 tray 1"_qs},
         {kTrayEmpty}},
        {{"status condition answered Yes",
          kForm,
          sheet("BDA", "307", 4) + sheet("EEC", "512", 6, u"fault serial 1\n"_qs),
          [](Settings&) {},
          {Answer::Yes, Answer::No},
          {u"AB"_qs, u"CD"_qs},
          false,
          false,
          25,
          {u"text:AB"_qs, u"Yes"_qs, u"text:CD"_qs, u"No"_qs}},
         {u"BDA307DAB  "_qs, u"EEC512FCD  "_qs},
         {},
         {u"sheet 1 tray 1"_qs, u"sheet 2 tray 1"_qs},
         {QStringLiteral("Kağıt sıkıştı") + Q, kTrayEmpty}},
        {{"status condition answered No",
          kForm,
          sheet("BDA", "307", 4) + sheet("EEC", "512", 6, u"fault serial 5\n"_qs),
          [](Settings&) {},
          {Answer::No}},
         {u"BDA307DAB  "_qs},
         {},
         {u"sheet 1 tray 1"_qs},
         {QStringLiteral("Kağıt bitti.") + Q}},
        {{"wrong line count, second tray takes it unasked",
          kForm,
          sheet("BDA", "307", 4) + sheet("EEC", "512", 6, u"lines 24\n"_qs) +
              sheet("ACE", "100", 1),
          [](Settings& s) { s.secondTray = true; },
          {Answer::No}},
         {u"BDA307DAB  "_qs, u"ACE100AAB  "_qs},
         // The error sheet is written with the texts the previous sheet left.
         {u"BDA307DAB  "_qs},
         {u"sheet 1 tray 1"_qs, u"sheet 2 tray 2"_qs, u"sheet 3 tray 1"_qs},
         {kTrayEmpty}},
        {{"wrong line count asked without a second tray",
          kForm,
          sheet("BDA", "307", 4, u"lines 3\n"_qs),
          [](Settings&) {},
          {Answer::No}},
         {},
         {},
         {},
         {QStringLiteral("Okuma çizgisi hatası") + Q}},
        {{"two-sided machine and paper",
          kFormTwoSided,
          sheet("BDA", "307", 4) + u"back\n002: ..F..\n"_qs,
          [](Settings& s) {
              s.duplexMachine = true;
              s.duplexPaper = true;
          },
          {Answer::No},
          {u"AB"_qs},
          true},
         {u"BDA307DAB  C"_qs},
         {},
         {u"sheet 1 tray 1"_qs},
         {kTrayEmpty}},
        {{"two-sided machine, one-sided paper",
          kForm,
          sheet("CCC", "999", 2),
          [](Settings& s) { s.duplexMachine = true; },
          {Answer::No},
          {u"AB"_qs},
          true},
         {u"CCC999BAB  "_qs},
         {},
         {u"sheet 1 tray 1"_qs},
         {kTrayEmpty}},
        {{"barcodes good and bad",
          kFormBarcode,
          sheet("BDA", "307", 4, u"barcode B12345678X\n"_qs) +
              sheet("EEC", "512", 6, u"barcode ?1\n"_qs) +
              sheet("ACE", "100", 1, u"barcode ?2 nothing\n"_qs) +
              sheet("AAA", "111", 2, u"barcode B9876\n"_qs),
          [](Settings& s) { s.check3 = 1; },
          {Answer::No}},
         {u"BDA307DAB  12345678"_qs, u"AAA111BAB  9876    "_qs},
         {},
         {u"sheet 1 tray 1"_qs, u"sheet 4 tray 1"_qs},
         {u"Barkod hatası"_qs, u"Barkod hatası"_qs, kTrayEmpty}},
        // The SR-410 table has no box decoder (the box stays blank) and gets no trays.
        {{"SR-410",
          kForm,
          sheet("BDA", "307", 4) + sheet("EEC", "512", 6),
          [](Settings& s) { s.check7 = 1; },
          {Answer::No}},
         {u"BDA307 AB  "_qs, u"EEC512 AB  "_qs},
         {},
         {},
         {kTrayEmpty}},
        {{"reset refused",
          kForm,
          u"reset-fails 1\n"_qs + sheet("BDA", "307", 4),
          [](Settings&) {},
          {},
          {}},
         {},
         {},
         {},
         {u"Bağlantı Noktası Hatası"_qs, u"Bağlantı noktasını kontrol edin"_qs},
         true},
        {{"reader stops answering, operator ends",
          kForm,
          sheet("BDA", "307", 4) + u"sheet\nfault silent\n"_qs,
          [](Settings&) {},
          {Answer::No},
          {u"AB"_qs},
          false,
          true,
          25,
          {}},
         {},
         {},
         {u"sheet 1 tray 1"_qs},
         {QStringLiteral("Optik Okuyucu Komut Almıyor. Devam Edilecek mi?")},
         true},
    };
}

// Every case, and the generated one, read at `place`, compared with what it expects.
inline void expectEveryCase(ReaderPlace place) {
    std::vector<SerialBatchCase> cases = serialBatchCases();
    cases.push_back(generatedCase());
    for (const SerialBatchCase& c : cases) {
        SCOPED_TRACE(c.scenario.name);
        const BatchRun run = runBatch(c.scenario, place);
        EXPECT_EQ(run.data, c.data);
        EXPECT_EQ(run.errors, c.errors);
        EXPECT_EQ(run.trays, c.trays);
        EXPECT_EQ(run.messages, c.messages);
        EXPECT_EQ(run.ended, c.ended);
    }
}

}  // namespace varnel::testing
