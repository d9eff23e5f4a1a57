// Whole batches over the simulated OMRAPI reader, through the same runner as varnel-batch:
// the deck generator says what every sheet must become, and the data file, the error file
// and the reader's trays are compared byte for byte.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <functional>
#include <memory>

#include "batch/batch_runner.h"
#include "batch/batch_start.h"
#include "batch/program.h"
#include "batch/program_state.h"
#include "batch/scripted_operator.h"
#include "formdef/form_reader.h"
#include "sekonic_usb/omrapi_library.h"
#include "settings/settings_file.h"
#include "sim/deck_generator.h"
#include "support/faulty_vfs.h"
#include "support/sim_folder.h"
#include "text/cp1254.h"

using namespace varnel;
using namespace varnel::sim;
using varnel::testing::SimFolder;

namespace {

QByteArray crlf(const QStringList& lines) {
    QByteArray bytes;
    for (const QString& l : lines) bytes += toCp1254(l) + "\r\n";
    return bytes;
}

QStringList starting(const QStringList& lines, const QString& prefix) {
    QStringList picked;
    for (const QString& l : lines)
        if (l.startsWith(prefix)) picked.append(l);
    return picked;
}

QString eject(int tray, int sheet) {
    return QStringLiteral("OMR_EjectSheet %1 #%2 => 1").arg(tray).arg(sheet);
}

struct Batch {
    int status = -1;
    QStringList transcript;
    QByteArray data, errors;
    QStringList ejects, prints;
    GeneratedDeck generated;

    QStringList questions() const { return starting(transcript, u"message "_qs); }
    // The data lines of the given sheets (from 1), as the generator made them.
    QByteArray dataOf(std::initializer_list<int> sheets) const {
        QStringList lines;
        for (int s : sheets) lines.append(generated.dataLines[static_cast<std::size_t>(s - 1)]);
        return crlf(lines);
    }
};

// One program folder with the simulated reader, a form, settings and a deck.
class UsbBatch : public ::testing::Test {
  protected:
    UsbBatch() {
        selectReader(settings, ReaderKind::SekonicUsb);
        static int argc = 1;
        static char name[] = "batch_usb_e2e_test";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
    }

    // The values the operator types for "D" and "R" windows, for the generator.
    FormDefinition parsedForm() const {
        FormDefinition form = parseFormDefinition(formLines);
        for (auto& [window, value] : typed) {
            WindowDef& w = form.window(window);
            (w.kind() == u'D' ? w.FixedValue : w.CounterValue) = value;
        }
        return form;
    }

    // The program folder: the reader library, its deck, the form and the settings.
    GeneratedDeck prepare() {
        GeneratedDeck generated =
            generateDeck(parsedForm(), sheets, {15, deckTwoSided.value_or(settings.duplexPaper)});
        EXPECT_TRUE(generated.ok()) << generated.error.toStdString();
        Deck deck = generated.deck;
        if (tweak) tweak(deck);
        folder = std::make_unique<SimFolder>(VARNEL_SIM_OMRAPI, omrApiFileName(), writeDeck(deck));
        EXPECT_TRUE(writeTextLines(folder->filePath(u"sinav.fmt"_qs), formLines));
        EXPECT_TRUE(writeSettingsFile(folder->path(), settings));
        if (before) before(*folder);
        return generated;
    }

    Batch run(const QStringList& answers = {}) {
        Batch b;
        b.generated = prepare();
        RunnerOptions options;
        options.programDir = folder->path();
        options.formName = formName;
        // an empty choice is the dialog cancelled
        const QString chosen = dataChoice.value_or(u"cevap.txt"_qs);
        options.dataFile = chosen.isEmpty() ? QString() : folder->filePath(chosen);
        options.answers = answers;
        options.stopAfter = stopAfter;
        options.continueAfterStop = continueAfterStop;
        if (leftoverChoice) options.leftoverFile = folder->filePath(*leftoverChoice);
        b.status = runBatch(options, [&b](const QString& line) { b.transcript.append(line); });
        b.data = bytes(u"cevap.dat"_qs);
        b.errors = bytes(u"cevap.hat"_qs);
        const QStringList log = folder->log();
        b.ejects = starting(log, u"OMR_EjectSheet"_qs);
        b.prints = starting(log, u"OMR_SetPrintString 1"_qs);
        return b;
    }

    QByteArray bytes(const QString& name) const {
        QFile f(folder->filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    Settings settings;
    QStringList formLines;
    std::vector<std::pair<int, QString>> typed;
    std::vector<SheetAnswers> sheets;
    std::function<void(Deck&)> tweak;
    std::function<void(SimFolder&)> before;
    QString formName = u"sinav"_qs;
    std::optional<QString> dataChoice;      // in the folder; cevap.txt when not set
    std::optional<QString> leftoverChoice;  // varnel-batch's --leftover-data, in the folder
    std::optional<bool> deckTwoSided;       // sheets printed on both sides; the setting by default
    int stopAfter = 0;
    bool continueAfterStop = false;
    std::unique_ptr<SimFolder> folder;
};

const QString kTrayEmpty = u"message YesNo Tepsi Boş \\rDevam edilecek mi?"_qs;

// Key "No" (three digits, down the lines) and five answers A-E.
const QStringList kExam = {
    u"40=48=5=D==="_qs,
    u"01=03=01=10=x=Y=0123456789=E1=No="_qs,
    u"05=09=01=05=x=Y=ABCDE=Y1=Cevap="_qs,
};

SheetAnswers exam(const QString& key, const QString& answers) {
    return {{key, answers}, {}};
}

}  // namespace

TEST_F(UsbBatch, PlainExamUntilTheTrayIsEmpty) {
    formLines = kExam;
    sheets = {exam(u"123"_qs, u"ABCDE"_qs), exam(u"456"_qs, u"EDC A"_qs),
              exam(u"789"_qs, u"  B  "_qs)};
    const Batch b = run();
    EXPECT_EQ(b.status, kRunExited);
    EXPECT_EQ(b.data, b.dataOf({1, 2, 3}));
    EXPECT_EQ(b.ejects, (QStringList{eject(1, 1), eject(1, 2), eject(1, 3)}));
    EXPECT_EQ(
        starting(b.transcript, u"sheet"_qs),
        (QStringList{u"sheet 1 accepted"_qs, u"sheet 2 accepted"_qs, u"sheet 3 accepted"_qs}));
    // the tray-empty question, answered No by default, ends the batch and leaves "Devam"
    EXPECT_EQ(b.questions(), QStringList{kTrayEmpty});
    EXPECT_TRUE(b.transcript.contains(u"caption Command1 Devam"_qs));
    EXPECT_TRUE(b.transcript.contains(u"caption Label2(0) 3"_qs));
    EXPECT_EQ(b.transcript.mid(b.transcript.size() - 2),
              (QStringList{u"batch end"_qs, u"exit"_qs}));
    // the display shows the key window (a plain window) under the ruler, blanks as "_"
    EXPECT_TRUE(
        b.transcript.contains(u"display _________1_________2_________3_________4_________5\\r"
                              u"12345678901234567890123456789012345678901234567890\\r789\\r"_qs));
}

TEST_F(UsbBatch, DuplicateKeysAreAskedAndCorrectedOrRejected) {
    formLines = kExam;
    sheets = {exam(u"123"_qs, u"AAAAA"_qs), exam(u"456"_qs, u"BBBBB"_qs),
              exam(u"123"_qs, u"CCCCC"_qs), exam(u"123"_qs, u"DDDDD"_qs)};
    const Batch b = run({u"Yes"_qs, u"text:789"_qs, u"No"_qs});
    const QString asked = u"message YesNo Önceden okutulmuştu  -->  123 ! Kaydedilsin mi?"_qs;
    EXPECT_EQ(b.questions(), (QStringList{asked, asked, kTrayEmpty}));
    EXPECT_TRUE(b.transcript.contains(u"input Lütfen yazınız | 123"_qs));
    EXPECT_EQ(b.data, crlf({b.generated.dataLines[0], b.generated.dataLines[1], u"789CCCCC"_qs}));
    // the rejected sheet is put aside, not left in the reader to be fed again
    EXPECT_EQ(b.ejects, (QStringList{eject(1, 1), eject(1, 2), eject(1, 3), eject(2, 4)}));
    EXPECT_EQ(starting(b.transcript, u"sheet 4"_qs), QStringList{u"sheet 4 rejected"_qs});
}

TEST_F(UsbBatch, RangeFieldIsCorrectedUntilItFits) {
    formLines = {u"40=48=5=D==="_qs, u"01=01=01=10=x=Y=0123456789=B1=1=5="_qs,
                 u"03=07=01=05=x=Y=ABCDE=Y1=Cevap="_qs};
    sheets = {
        {{u"7"_qs, u"ABCDE"_qs}, {}}, {{u"8"_qs, u"EDCBA"_qs}, {}}, {{u"4"_qs, u"AAAAA"_qs}, {}}};
    // sheet 1: 7, then 9 typed (still too big), then 3; sheet 2: No
    const Batch b = run({u"Yes"_qs, u"text:9"_qs, u"Yes"_qs, u"text:3"_qs, u"No"_qs});
    EXPECT_EQ(starting(b.transcript, u"input"_qs),
              (QStringList{u"input Lütfen yazınız | 7"_qs, u"input Lütfen yazınız | 9"_qs}));
    EXPECT_EQ(b.questions().size(), 4);
    EXPECT_EQ(b.data, crlf({u"3ABCDE"_qs, b.generated.dataLines[2]}));
    // the range check corrects without painting the preview
    EXPECT_TRUE(starting(b.transcript, u"paint"_qs).isEmpty());
}

TEST_F(UsbBatch, FixedValuesAndCountersAreAskedOnceAndCountOn) {
    formLines = {u"40=48=5=D==="_qs, u"01=03=01=10=x=Y=0123456789=E1=No="_qs,
                 u"10=12=20=20=x=Y==D1=Okul="_qs, u"13=16=21=21=x=Y==R1= ="_qs};
    typed = {{2, u"ANK"_qs}, {3, u"7"_qs}};
    sheets = {{{u"123"_qs}, {}}, {{u"456"_qs}, {}}, {{u"789"_qs}, {}}};
    const Batch b = run({u"text:ANK"_qs, u"text:7"_qs});
    EXPECT_EQ(
        starting(b.transcript, u"input"_qs),
        (QStringList{u"input Okul alanını giriniz | "_qs, u"input  3. değeri giriniz | "_qs}));
    EXPECT_EQ(starting(b.transcript, u"paint"_qs),
              (QStringList{u"paint 2 16 4 230"_qs, u"paint 3 16 4 230"_qs}));
    EXPECT_EQ(b.data, crlf({u"123ANK0007"_qs, u"456ANK0008"_qs, u"789ANK0009"_qs}));
    EXPECT_EQ(b.data, b.dataOf({1, 2, 3}));
}

TEST_F(UsbBatch, LabelWindows) {
    formLines = {u"40=48=5=D==="_qs, u"01=03=01=10=x=Y=0123456789=E1=No="_qs,
                 u"05=06=01=03=x=Y=1~2~3~=X1=Sira="_qs, u"07=09=01=03=x=Y=Ç~Ş~Ö~=X1=Harf="_qs};
    sheets = {{{u"123"_qs, u"CA"_qs, u"B C"_qs}, {}}, {{u"456"_qs, u"B*"_qs, u"AAB"_qs}, {}}};
    const Batch b = run();
    EXPECT_EQ(b.data, b.dataOf({1, 2}));
    EXPECT_EQ(b.data, crlf({u"12331Ş Ö"_qs, u"4562*ÇÇŞ"_qs}));
}

TEST_F(UsbBatch, ThreeHundredWindows) {
    formLines = {u"155=48=5=D==="_qs};
    for (int i = 1; i <= 300; ++i) {
        const int line = (i - 1) % 150 + 1, first = (i - 1) / 150 * 10 + 1;
        formLines.append(QStringLiteral("%1=%1=%2=%3=x=Y=0123456789=X0=A%4=")
                             .arg(line, 2, 10, QChar(u'0'))
                             .arg(first, 2, 10, QChar(u'0'))
                             .arg(first + 9)
                             .arg(i));
    }
    for (int s = 0; s < 3; ++s) {
        SheetAnswers a;
        for (int i = 1; i <= 300; ++i) a.answers.append(QString::number((i * 7 + s) % 10));
        sheets.push_back(a);
    }
    const Batch b = run();
    ASSERT_EQ(b.generated.dataLines[0].size(), 300);
    EXPECT_EQ(b.data, b.dataOf({1, 2, 3}));
}

TEST_F(UsbBatch, TwoSidedPaperReadsTheBackWindows) {
    settings.duplexMachine = settings.duplexPaper = true;
    formLines = {u"40=48=5=D==="_qs, u"01=03=01=10=x=Y=0123456789=E1=No="_qs,
                 u"/05=09=01=05=x=Y=ABCDE=Y1=Arka="_qs, u"/11=11=01=03=x=Y=ABC=X1=Kisa="_qs};
    sheets = {{{u"123"_qs, u"ABCDE"_qs, u"C"_qs}, {}}, {{u"456"_qs, u"EDCBA"_qs, u"A"_qs}, {}}};
    const Batch b = run();
    EXPECT_EQ(b.data, b.dataOf({1, 2}));
    EXPECT_EQ(b.data, crlf({u"123ABCDEC"_qs, u"456EDCBAA"_qs}));
}

// Windows no decoder runs for keep the text they had: a layout without a decoder kind on the
// front, a box and a counter on the back (the counter is decoded by its layout there and
// does not count on).
TEST_F(UsbBatch, WindowsWithoutADecoderKeepTheirText) {
    settings.duplexMachine = settings.duplexPaper = true;
    formLines = {u"40=48=5=D==="_qs, u"01=03=01=10=x=Y=0123456789=E1=No="_qs,
                 u"05=05=01=03=x=Z=ABC=X1=Yok="_qs, u"/05=06=01=03=x=K=ABCDEF=X1=Kutu="_qs,
                 u"/08=09=01=10=x=Y=0123456789=R1=Sayac="_qs};
    typed = {{4, u"5"_qs}};
    sheets = {{{u"123"_qs, u""_qs, u""_qs, u"42"_qs}, {}},
              {{u"456"_qs, u""_qs, u""_qs, u"17"_qs}, {}}};
    const Batch b = run({u"text:5"_qs});
    EXPECT_EQ(b.data, b.dataOf({1, 2}));
    EXPECT_EQ(b.data, crlf({u"123  42"_qs, u"456  17"_qs}));  // never set: blanks
}

TEST_F(UsbBatch, TwoSidedPaperWithAFrontOnlyFormKeepsTheFrontTexts) {
    settings.duplexMachine = settings.duplexPaper = true;
    deckTwoSided = false;
    formLines = kExam;
    sheets = {exam(u"123"_qs, u"ABCDE"_qs)};
    const Batch b = run();
    EXPECT_EQ(b.data, crlf({u"123ABCDE"_qs}));
}

// A key, a "U" (two rows), a "Q", a condition box "K5", and "V5" and "S5" that only count
// when the box is marked.
const QStringList kTrayForm = {
    u"40=48=5=D==="_qs,
    u"01=03=01=10=x=Y=0123456789=E1=No="_qs,
    u"05=06=01=04=x=Y=ABCD=U1=U="_qs,
    u"07=07=01=04=x=Y=ABCD=Q1=Q="_qs,
    u"09=09=01=01=x=K=X=K5=Kosul="_qs,
    u"10=10=01=04=x=Y=ABCD=V5=V="_qs,
    u"11=11=01=04=x=Y=ABCD=S5=S="_qs,
};

TEST_F(UsbBatch, DoubleTrayPutsFaultySheetsAside) {
    settings.secondTray = true;
    settings.check4 = settings.PrinterEnabled = 1;
    settings.check5 = {1, 1, 0};
    formLines = kTrayForm;
    sheets = {
        {{u"101"_qs, u"AB"_qs, u"C"_qs, u"X"_qs, u"D"_qs, u"A"_qs}, {}},  // fine
        {{u"102"_qs, u" B"_qs, u"C"_qs, u"X"_qs, u"D"_qs, u"A"_qs}, {}},  // U blank
        {{u"103"_qs, u"AB"_qs, u"*"_qs, u"X"_qs, u"D"_qs, u"A"_qs}, {}},  // Q multiple
        {{u"104"_qs, u"AB"_qs, u"C"_qs, u" "_qs, u" "_qs, u"*"_qs}, {}},  // no condition
        {{u"105"_qs, u"AB"_qs, u"C"_qs, u"X"_qs, u" "_qs, u"*"_qs}, {}},  // V and S count
        {{u"106"_qs, u"*"_qs, u"C"_qs, u"X"_qs, u"*"_qs, u"A"_qs}, {}},   // U twice, V
    };
    struct Case {
        int StopOnError;
        QStringList messages;
    } cases[] = {
        {0, {}},
        {1,
         {u"message OK  2 nolu pencere(ler)de hata var!"_qs,
          u"message OK  3 nolu pencere(ler)de hata var!"_qs,
          u"message OK  5 6 nolu pencere(ler)de hata var!"_qs,
          u"message OK  2 2 5 nolu pencere(ler)de hata var!"_qs}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.StopOnError);
        settings.check2 = settings.StopOnError = c.StopOnError;
        const Batch b = run();
        EXPECT_EQ(b.data, b.dataOf({1, 4}));
        QStringList errorLines;
        for (int s : {2, 3, 5, 6}) {
            const QStringList& t = b.generated.windowTexts[static_cast<std::size_t>(s - 1)];
            errorLines.append(t[0] + t[1] + t[3] + t[4] + t[5]);  // "Q" is left out
        }
        EXPECT_EQ(b.errors, crlf(errorLines));
        EXPECT_EQ(b.ejects, (QStringList{eject(1, 1), eject(2, 2), eject(2, 3), eject(1, 4),
                                         eject(2, 5), eject(2, 6)}));
        EXPECT_EQ(starting(b.transcript, u"message OK"_qs), c.messages);
        EXPECT_TRUE(b.transcript.contains(u"caption Label2(3) 4"_qs));
        // the sheets the check pass made error sheets are imprinted and numbered too
        ASSERT_EQ(b.prints.size(), 6);
        EXPECT_TRUE(b.prints[5].startsWith(u"OMR_SetPrintString 1 \" 5 Okundu "_qs));
    }
}

// A sheet put aside before it was decoded (the reader's front-line fault, with the second
// tray) has no windows in error: the windows of the error sheet before are not told again.
TEST_F(UsbBatch, AnUndecodedErrorSheetNamesNoWindows) {
    settings.secondTray = true;
    settings.check2 = settings.StopOnError = 1;
    formLines = kTrayForm;
    sheets = {{{u"101"_qs, u" B"_qs, u"C"_qs, u"X"_qs, u"D"_qs, u"A"_qs}, {}},  // U blank
              {{u"102"_qs, u"AB"_qs, u"C"_qs, u"X"_qs, u"D"_qs, u"A"_qs}, {}}};
    tweak = [](Deck& deck) {
        SheetFault& f = deck.sheets[1].fault;
        f.kind = FaultKind::OmrStatus;
        f.status = 0x41120003;
        f.phase = FaultPhase::Feed;
    };
    const Batch b = run();
    EXPECT_EQ(b.ejects, (QStringList{eject(2, 1), eject(2, 2)}));
    EXPECT_EQ(starting(b.transcript, u"message OK"_qs),
              QStringList{u"message OK  2 nolu pencere(ler)de hata var!"_qs});
}

TEST_F(UsbBatch, WrongReadingLineCountOnEveryBranch) {
    formLines = kExam;
    sheets = {exam(u"101"_qs, u"AAAAA"_qs), exam(u"102"_qs, u"BBBBB"_qs),
              exam(u"103"_qs, u"CCCCC"_qs)};
    tweak = [](Deck& deck) { deck.sheets[1].linesRead = 38; };
    settings.check4 = settings.PrinterEnabled = 1;
    const QString asked = u"message YesNo Okuma çizgisi sayısı yanlış  38\\rDevam edilecek mi?"_qs;
    struct Case {
        const char* name;
        bool secondTray;
        int StopOnError;
        QString answer;
        QStringList questions;
        std::vector<int> accepted;
        QStringList ejects;
        int errorLines;
    } cases[] = {
        {"no tray, Yes",
         false,
         0,
         u"Yes"_qs,
         {asked, kTrayEmpty},
         {1, 3},
         {eject(1, 1), eject(2, 2), eject(1, 3)},
         0},
        {"no tray, No", false, 1, u"No"_qs, {asked}, {1}, {eject(1, 1), eject(2, 2)}, 0},
        {"tray, no stop",
         true,
         0,
         u"No"_qs,
         {kTrayEmpty},
         {1, 3},
         {eject(1, 1), eject(2, 2), u"OMR_EjectSheet 2 #- => 1"_qs, eject(1, 3)},
         1},
        {"tray, stop, Yes",
         true,
         1,
         u"Yes"_qs,
         {asked, kTrayEmpty},
         {1, 3},
         {eject(1, 1), eject(2, 2), eject(1, 3)},
         0},
        {"tray, stop, No",
         true,
         1,
         u"No"_qs,
         {asked, kTrayEmpty},
         {1, 2, 3},
         {eject(1, 1), eject(1, 2), eject(1, 3)},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings.secondTray = c.secondTray;
        settings.check2 = settings.StopOnError = c.StopOnError;
        const Batch b = run({c.answer});
        EXPECT_EQ(b.questions(), c.questions);
        QStringList lines;
        for (int s : c.accepted)
            lines.append(b.generated.dataLines[static_cast<std::size_t>(s - 1)]);
        EXPECT_EQ(b.data, crlf(lines));
        EXPECT_EQ(b.ejects, c.ejects);
        // only sheets that went through the check pass are imprinted
        EXPECT_EQ(b.prints.size(), static_cast<qsizetype>(c.accepted.size()));
        // the error sheet was never decoded: its line holds the sheet before's texts
        EXPECT_EQ(b.errors, c.errorLines ? crlf({b.generated.dataLines[0]}) : QByteArray());
    }
}

TEST_F(UsbBatch, StopAndContinueWithImprinting) {
    settings.check4 = settings.PrinterEnabled = 1;
    settings.check5 = {1, 0, 0};
    formLines = kExam;
    for (int s = 1; s <= 4; ++s) sheets.push_back(exam(QStringLiteral("10%1").arg(s), u"ABCDE"_qs));
    stopAfter = 2;
    continueAfterStop = true;
    const Batch b = run();
    EXPECT_EQ(b.data, b.dataOf({1, 2, 3, 4}));
    // "&Dur" in the second turn: that sheet is still recorded, then the batch stops
    const qsizetype stop = b.transcript.indexOf(u"caption Command1 Devam"_qs);
    ASSERT_GE(stop, 0);
    EXPECT_EQ(b.transcript.mid(stop - 1, 3),
              (QStringList{u"sheet 2 accepted"_qs, u"caption Command1 Devam"_qs, u"batch end"_qs}));
    // "Devam" asks nothing of the set-up again, and the running number starts again at 0
    EXPECT_EQ(starting(b.transcript, u"open"_qs).size(), 1);
    EXPECT_EQ(starting(b.transcript, u"batch end"_qs).size(), 2);
    const QString blank(40, u' ');
    EXPECT_EQ(b.prints, (QStringList{u"OMR_SetPrintString 1 \" 0"_qs + blank + u"\" #1 => 1"_qs,
                                     u"OMR_SetPrintString 1 \" 1"_qs + blank + u"\" #2 => 1"_qs,
                                     u"OMR_SetPrintString 1 \" 0"_qs + blank + u"\" #3 => 1"_qs,
                                     u"OMR_SetPrintString 1 \" 1"_qs + blank + u"\" #4 => 1"_qs}));
}

TEST_F(UsbBatch, StopWithoutContinueExportsWhatWasRead) {
    formLines = kExam;
    for (int s = 1; s <= 4; ++s) sheets.push_back(exam(QStringLiteral("10%1").arg(s), u"ABCDE"_qs));
    stopAfter = 1;
    const Batch b = run();
    EXPECT_EQ(b.status, kRunExited);
    EXPECT_EQ(b.data, b.dataOf({1}));
    EXPECT_EQ(b.ejects, QStringList{eject(1, 1)});
}

TEST_F(UsbBatch, TrayEmptyAnsweredYesAsksAgain) {
    formLines = kExam;
    sheets = {exam(u"123"_qs, u"ABCDE"_qs)};
    const Batch b = run({u"Yes"_qs, u"No"_qs});
    EXPECT_EQ(b.questions(), (QStringList{kTrayEmpty, kTrayEmpty}));
    EXPECT_EQ(b.data, b.dataOf({1}));
}

TEST_F(UsbBatch, AnExistingDataFileIsAppendedToOrReplaced) {
    formLines = kExam;
    sheets = {exam(u"123"_qs, u"ABCDE"_qs)};
    const QByteArray old = "old line 1\r\nold line 2\r\n";
    before = [&old](SimFolder& f) {
        QFile data(f.filePath(u"cevap.dat"_qs));
        ASSERT_TRUE(data.open(QIODevice::WriteOnly));
        data.write(old);
    };
    const QString asked =
        u"message YesNoCancel Daha önceden okutulan kağıt sayısı : 2\\r"
        u"Bu kağıtlar önceden okutulan kağıtların üzerine eklensin mi?"_qs;
    {
        const Batch b = run({u"Yes"_qs});
        EXPECT_EQ(b.questions().first(), asked);
        EXPECT_EQ(b.data, old + b.dataOf({1}));
        EXPECT_TRUE(b.transcript.contains(u"caption Label2(0) 3"_qs));  // "Sira" counts on
    }
    {
        const Batch b = run({u"No"_qs});
        EXPECT_EQ(b.data, b.dataOf({1}));
    }
    {
        const Batch b = run({u"Cancel"_qs});
        EXPECT_EQ(b.status, kRunProgramEnded);
        EXPECT_EQ(b.transcript.last(), u"program end"_qs);
        EXPECT_EQ(b.data, old);
        EXPECT_TRUE(b.ejects.isEmpty());
    }
}

TEST_F(UsbBatch, BatchStartRefusals) {
    formLines = kExam;
    sheets = {exam(u"123"_qs, u"ABCDE"_qs)};
    const QString missing =
        u"message OK Dosya bulunamadı. Lütfen başka dosya ismi girin ya da yeni form "
        u"hazırlayınız."_qs;
    {
        formName = u"yok"_qs;
        const Batch b = run();
        EXPECT_EQ(b.questions(), QStringList{missing});
        EXPECT_TRUE(b.data.isEmpty());
        EXPECT_EQ(b.status, kRunExited);
        formName = u"sinav"_qs;
    }
    {
        formName = u"SINAV"_qs;  // the folder is searched whatever the case
        const Batch b = run();
        EXPECT_EQ(b.data, b.dataOf({1}));
        formName = u"sinav"_qs;
    }
    {
        dataChoice = QString();  // the dialog is cancelled
        const Batch b = run();
        EXPECT_TRUE(b.questions().isEmpty());
        EXPECT_TRUE(b.ejects.isEmpty());
        dataChoice.reset();
    }
    {
        QStringList big = {u"40=48=5=D==="_qs};
        for (int i = 0; i < 501; ++i) big.append(u"01=01=01=01=x=Y=1=X0=A="_qs);
        formLines = big;
        sheets.clear();
        const Batch b = run();
        ASSERT_EQ(b.questions().size(), 1);
        EXPECT_TRUE(b.questions().first().contains(u"500"_qs));
        EXPECT_TRUE(b.ejects.isEmpty());
    }
}

TEST_F(UsbBatch, DataFileNameIsCutAtTheFileNamesOwnDot) {
    formLines = kExam;
    sheets = {exam(u"123"_qs, u"ABCDE"_qs)};
    before = [](SimFolder& f) { QDir(f.path()).mkdir(u"veri.2024"_qs); };
    dataChoice = u"veri.2024/liste"_qs;
    const Batch b = run();
    QFile data(folder->filePath(u"veri.2024/liste.dat"_qs));
    ASSERT_TRUE(data.open(QIODevice::ReadOnly));
    EXPECT_EQ(data.readAll(), b.dataOf({1}));
    EXPECT_FALSE(QFile::exists(folder->filePath(u"veri.dat"_qs)));
}

TEST(UsbBatchLibrary, WithoutTheReaderLibraryTheBatchIsRefused) {
    QTemporaryDir dir;
    ASSERT_TRUE(writeTextLines(dir.filePath(u"sinav.fmt"_qs), kExam));
    Settings settings;
    selectReader(settings, ReaderKind::SekonicUsb);
    ASSERT_TRUE(writeSettingsFile(dir.path(), settings));
    RunnerOptions options;
    options.programDir = dir.path();
    options.formName = u"sinav"_qs;
    options.dataFile = dir.filePath(u"cevap.txt"_qs);
    QStringList transcript;
    EXPECT_EQ(runBatch(options, [&](const QString& l) { transcript.append(l); }), kRunExited);
    const QStringList asked = starting(transcript, u"message"_qs);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked.first().contains(u"OMRAPI"_qs)) << asked.first().toStdString();
    EXPECT_FALSE(QFile::exists(dir.filePath(u"cevap.dat"_qs)));
}

// A data file (or, with the second tray, its ".hat") that the exit could not write is found at
// batch start: the batch is refused with the reason before any sheet is read.
TEST_F(UsbBatch, ADataFileThatCannotBeWrittenRefusesTheBatch) {
    formLines = kExam;
    sheets = {exam(u"101"_qs, u"AAAAA"_qs)};
    const QString longName = QString(300, u'a') + u".txt"_qs;
    struct Case {
        const char* what;
        QString choice;
        QString extension = u"dat"_qs;
        bool secondTray = false;
        QString file;  // the file named, in the folder
        QString reason;
        QString kind = u"Veri"_qs;
    } cases[] = {
        {"a name of 300 characters", longName, u"dat"_qs, false, QString(300, u'a') + u".dat"_qs,
         u"Dosya adı çok uzun."_qs},
        {"an extension of /..", u"cevap.txt"_qs, u"/.."_qs, false, u"cevap./.."_qs,
         u"Dosyanın klasörü bulunamadı."_qs},
        {"the results database", u"okuma.txt"_qs, u"mdb"_qs, false, u"okuma.mdb"_qs,
         u"Bu ad programın kendi dosyalarından birinin adı."_qs},
        {"a folder by the error file's name", u"cevap.txt"_qs, u"dat"_qs, true, u"cevap.hat"_qs,
         u"Bu adda bir klasör var."_qs, u"Hata"_qs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        settings.extensionText = settings.DataExtension = c.extension;
        settings.secondTray = c.secondTray;
        dataChoice = c.choice;
        before = [&c](SimFolder& f) {
            if (c.secondTray) ASSERT_TRUE(QDir().mkdir(f.filePath(u"cevap.hat"_qs)));
        };
        const Batch b = run();
        EXPECT_EQ(b.status, kRunFilesUnusable);
        EXPECT_EQ(b.questions(), QStringList{u"message OK "_qs + c.kind +
                                             u" dosyası yazılamaz: "_qs + folder->filePath(c.file) +
                                             u"\\r"_qs + c.reason + u"\\rOkuma başlatılmadı."_qs})
            << b.transcript.join(u'\n').toStdString();
        EXPECT_TRUE(starting(folder->log(), u"OMR_FeedSheet"_qs).isEmpty());
        EXPECT_EQ(b.data, QByteArray());
    }
}

// An "okuma.mdb" that is no database of ours (an old Access file) is told at start, left as
// it is, and no batch reads sheets it could not store.
TEST(UsbBatchDatabase, AnUnusableDatabaseIsToldAtStartAndNoBatchRuns) {
    QTemporaryDir dir;
    ASSERT_TRUE(writeTextLines(dir.filePath(u"sinav.fmt"_qs), kExam));
    Settings settings;
    selectReader(settings, ReaderKind::SekonicUsb);
    ASSERT_TRUE(writeSettingsFile(dir.path(), settings));
    ASSERT_TRUE(QFile::copy(QStringLiteral(VARNEL_SIM_OMRAPI), dir.filePath(u"libOMRAPI.so"_qs)));
    static const char kJet[] = "\x00\x01\x00\x00Standard Jet DB\x00 and more of an old file";
    const QByteArray access(kJet, sizeof kJet - 1);
    {
        QFile old(dir.filePath(u"okuma.mdb"_qs));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write(access);
    }
    RunnerOptions options;
    options.programDir = dir.path();
    options.formName = u"sinav"_qs;
    options.dataFile = dir.filePath(u"cevap.txt"_qs);
    QStringList transcript;
    EXPECT_EQ(runBatch(options, [&](const QString& l) { transcript.append(l); }),
              kRunFilesUnusable);
    const QStringList asked = starting(transcript, u"message"_qs);
    ASSERT_EQ(asked.size(), 2) << transcript.join(u'\n').toStdString();
    for (const QString& message : asked)
        EXPECT_TRUE(message.contains(u"okuma.mdb"_qs)) << message.toStdString();
    EXPECT_FALSE(transcript.join(u'\n').contains(u"\nsheet "_qs));
    EXPECT_FALSE(QFile::exists(dir.filePath(u"cevap.dat"_qs)));
    QFile kept(dir.filePath(u"okuma.mdb"_qs));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), access);
}

// A batch that a reader condition ended leaves "&Oku" on the button: the next Click sets a
// new batch up. The rows still in the tables go to their own data file first.
TEST_F(UsbBatch, ANewBatchExportsTheRowsTheBatchBeforeLeft) {
    formLines = kExam;
    sheets = {exam(u"101"_qs, u"AAAAA"_qs), exam(u"102"_qs, u"BBBBB"_qs),
              exam(u"103"_qs, u"CCCCC"_qs)};
    tweak = [](Deck& deck) { deck.sheets[1].linesRead = 38; };
    const GeneratedDeck generated = prepare();

    ScriptedOperator op({u"No"_qs});  // the wrong line count ends the first batch
    ProgramState state(op);
    programStart(state, folder->path());
    op.setOpenFileAnswer(folder->filePath(u"birinci.txt"_qs));
    startOrContinueBatch(state, u"sinav"_qs);
    EXPECT_EQ(command1Caption(state), u"&Oku"_qs);
    op.setOpenFileAnswer(folder->filePath(u"ikinci.txt"_qs));
    startOrContinueBatch(state, u"sinav"_qs);
    programExit(state, u"sinav"_qs);

    const QString told = u"message OK Önceki okumadan kalan 1 kağıt "_qs +
                         folder->filePath(u"birinci.dat"_qs) + u" dosyasına yazıldı."_qs;
    EXPECT_TRUE(op.transcript().contains(told)) << op.transcript().join(u'\n').toStdString();
    EXPECT_EQ(bytes(u"birinci.dat"_qs), crlf({generated.dataLines[0]}));
    EXPECT_EQ(bytes(u"ikinci.dat"_qs), crlf({generated.dataLines[2]}));
}

// A stopped batch keeps the reader it was set up with. Settings that keep that reader leave
// "Devam"; settings that choose another reader end the batch, so "Devam" never reads with a
// reader that was not set up for it: the next Click sets a new batch up, and the rows of the
// batch that ended go to its own data file first.
TEST_F(UsbBatch, ChangingTheReaderWhileStoppedEndsTheBatch) {
    formLines = kExam;
    sheets = {exam(u"101"_qs, u"AAAAA"_qs), exam(u"102"_qs, u"BBBBB"_qs)};
    const GeneratedDeck generated = prepare();
    ScriptedOperator op;
    ProgramState state(op);
    op.setStopAfter(1, [&state] { requestStop(state); });
    state.events.turnStarted = [&op] { op.turnStarted(); };
    programStart(state, folder->path());
    op.setOpenFileAnswer(folder->filePath(u"birinci.txt"_qs));
    startOrContinueBatch(state, u"sinav"_qs);
    ASSERT_EQ(command1Caption(state), u"Devam"_qs);

    state.settings.StopOnError = 1;  // the same reader
    settingsChanged(state);
    EXPECT_EQ(command1Caption(state), u"Devam"_qs);

    selectConnection(state.settings, Connection::Com1);  // the serial reader
    settingsChanged(state);
    EXPECT_EQ(command1Caption(state), u"&Oku"_qs);
    EXPECT_EQ(op.transcript().last(), u"caption Command1 &Oku"_qs);
    selectConnection(state.settings, Connection::Usb);  // back: the ended batch stays ended
    settingsChanged(state);
    EXPECT_EQ(command1Caption(state), u"&Oku"_qs);

    op.setOpenFileAnswer(folder->filePath(u"ikinci.txt"_qs));
    startOrContinueBatch(state, u"sinav"_qs);
    programExit(state, u"sinav"_qs);
    EXPECT_EQ(starting(op.transcript(), u"open "_qs).size(), 2);
    const QString told = u"message OK Önceki okumadan kalan 1 kağıt "_qs +
                         folder->filePath(u"birinci.dat"_qs) + u" dosyasına yazıldı."_qs;
    EXPECT_TRUE(op.transcript().contains(told)) << op.transcript().join(u'\n').toStdString();
    EXPECT_EQ(bytes(u"birinci.dat"_qs), crlf({generated.dataLines[0]}));
    EXPECT_EQ(bytes(u"ikinci.dat"_qs), crlf({generated.dataLines[1]}));
}

// "Devam" after the tray-empty question answered No (which closed the error file): the
// continued batch's error sheets still reach the error file; when it cannot be opened again,
// the operator is told and the batch goes on without it.
TEST_F(UsbBatch, ContinuedBatchKeepsWritingTheErrorFile) {
    for (const bool blocked : {false, true}) {
        SCOPED_TRACE(blocked ? "error file blocked" : "error file reopened");
        settings.secondTray = true;
        formLines = kTrayForm;
        sheets = {{{u"101"_qs, u" B"_qs, u"C"_qs, u"X"_qs, u"D"_qs, u"A"_qs}, {}},
                  {{u"102"_qs, u"A "_qs, u"C"_qs, u"X"_qs, u"D"_qs, u"A"_qs}, {}}};
        // the second sheet's first feed reports an empty tray
        tweak = [](Deck& deck) {
            SheetFault& f = deck.sheets[1].fault;
            f.kind = FaultKind::OmrStatus;
            f.status = 0x40110000;
            f.phase = FaultPhase::Feed;
            f.times = 1;
        };
        const GeneratedDeck generated = prepare();
        ScriptedOperator op;
        ProgramState state(op);
        programStart(state, folder->path());
        op.setOpenFileAnswer(folder->filePath(u"cevap.txt"_qs));
        startOrContinueBatch(state, u"sinav"_qs);
        ASSERT_EQ(command1Caption(state), u"Devam"_qs);
        EXPECT_FALSE(state.ErrorFile.isOpen());
        const QString hat = folder->filePath(u"cevap.hat"_qs);
        if (blocked) {
            ASSERT_TRUE(QFile::remove(hat));
            ASSERT_TRUE(QDir().mkdir(hat));
        }
        ASSERT_NO_THROW(startOrContinueBatch(state, u"sinav"_qs));
        programExit(state, u"sinav"_qs);
        QStringList lines;
        for (const QStringList& t : generated.windowTexts)
            lines.append(t[0] + t[1] + t[3] + t[4] + t[5]);
        const QString told =
            u"message OK Hata dosyası açılamadı: "_qs + hat +
            u"\\rOkuma hata dosyası olmadan sürüyor; hatalı kağıtlar yine ikinci çıkış tepsisine "
            "ayrılıyor."_qs;
        EXPECT_EQ(op.transcript().contains(told), blocked)
            << op.transcript().join(u'\n').toStdString();
        if (!blocked) {
            EXPECT_EQ(bytes(u"cevap.hat"_qs), crlf(lines));
        }
        EXPECT_EQ(state.batch.ErrorSheetCount, 2);
        EXPECT_EQ(starting(folder->log(), u"OMR_EjectSheet 2"_qs).size(), 2);
    }
}

// The disk of okuma.mdb fills up during the batch: the sheet that could not be stored goes to
// the second tray and the batch stops with one message, as "&Dur" stops it; with room made,
// "Devam" goes on and no sheet is lost.
TEST_F(UsbBatch, AFailedStoreStopsTheBatchWithOneMessage) {
    formLines = kExam;
    for (int s = 1; s <= 4; ++s) sheets.push_back(exam(QStringLiteral("10%1").arg(s), u"ABCDE"_qs));
    const GeneratedDeck generated = prepare();
    varnel::testing::FaultyVfs::Scope faults;
    ScriptedOperator op;
    ProgramState state(op);
    programStart(state, folder->path());
    op.setOpenFileAnswer(folder->filePath(u"cevap.txt"_qs));
    state.events.sheetDone = [&](SheetResult result) {
        if (result == SheetResult::Accepted && state.batch.SheetCount == 1) faults->writeBudget = 0;
    };
    startOrContinueBatch(state, u"sinav"_qs);
    const QStringList told = starting(op.transcript(), u"message "_qs);
    ASSERT_EQ(told.size(), 1) << op.transcript().join(u'\n').toStdString();
    EXPECT_TRUE(told[0].startsWith(
        u"message OK Kağıt kaydedilemedi, ikinci çıkış tepsisine ayrıldı.\\rokuma.mdb: Dosyanın "
        "bulunduğu diskte yer kalmadı.\\rOkuma durduruldu; kaydedilen kağıtlar yerinde. Sorunu "
        "giderip \"Devam\" ile sürdürünüz, ayrılan kağıdı yeniden okutunuz."_qs))
        << told[0].toStdString();
    EXPECT_EQ(command1Caption(state), u"Devam"_qs);
    EXPECT_EQ(starting(folder->log(), u"OMR_EjectSheet"_qs),
              (QStringList{eject(1, 1), eject(2, 2)}));
    EXPECT_EQ(state.results.untrayedSheets().count, 0);  // the stored sheet reached its tray

    faults->clear();
    startOrContinueBatch(state, u"sinav"_qs);
    programExit(state, u"sinav"_qs);
    EXPECT_EQ(bytes(u"cevap.dat"_qs),
              crlf({generated.dataLines[0], generated.dataLines[2], generated.dataLines[3]}));
    EXPECT_EQ(starting(folder->log(), u"OMR_EjectSheet 1"_qs).size(), 3);
}

// The disk fills up just after a sheet was stored: it still reaches its tray, and the note of
// that is kept however full the disk is, so the start after the program died does not send the
// operator looking for it in the reader.
TEST_F(UsbBatch, AFullDiskLosesNoTrayNote) {
    formLines = kExam;
    for (int s = 1; s <= 3; ++s) sheets.push_back(exam(QStringLiteral("10%1").arg(s), u"ABCDE"_qs));
    const GeneratedDeck generated = prepare();
    varnel::testing::FaultyVfs::Scope faults;
    // The disk is full from the moment the first sheet's row is on it (its display is shown
    // between the commit and the tray).
    struct FillsTheDisk : ScriptedOperator {
        void showDisplay(const QString& text) override {
            ScriptedOperator::showDisplay(text);
            varnel::testing::FaultyVfs::instance().writeBudget = 0;
        }
    } op;
    {
        ProgramState state(op);
        programStart(state, folder->path());
        op.setOpenFileAnswer(folder->filePath(u"cevap.txt"_qs));
        startOrContinueBatch(state, u"sinav"_qs);
        ASSERT_EQ(starting(op.transcript(), u"message OK Kağıt kaydedilemedi"_qs).size(), 1)
            << op.transcript().join(u'\n').toStdString();
        EXPECT_EQ(starting(folder->log(), u"OMR_EjectSheet"_qs),
                  (QStringList{eject(1, 1), eject(2, 2)}));
    }  // the program dies here, without its exit
    faults->clear();
    ScriptedOperator restarted;
    ProgramState state(restarted);
    programStart(state, folder->path());
    EXPECT_EQ(starting(restarted.transcript(), u"message "_qs),
              QStringList{u"message OK Önceki okumadan kalan 1 kağıt "_qs +
                          folder->filePath(u"cevap.dat"_qs) + u" dosyasına yazıldı."_qs});
    EXPECT_EQ(bytes(u"cevap.dat"_qs), crlf({generated.dataLines[0]}));
}

// "okuma.mdb"'s log deleted while the program runs (another program, a cleaner): the batch
// start says so and reads nothing, and the exit says so and still writes every stored sheet.
TEST_F(UsbBatch, ADeletedLogIsToldAtBatchStartAndAtTheExit) {
    formLines = kExam;
    for (int s = 1; s <= 2; ++s) sheets.push_back(exam(QStringLiteral("10%1").arg(s), u"ABCDE"_qs));
    const GeneratedDeck generated = prepare();
    ScriptedOperator op({u"No"_qs});  // the empty tray
    ProgramState state(op);
    programStart(state, folder->path());
    op.setOpenFileAnswer(folder->filePath(u"cevap.txt"_qs));
    startOrContinueBatch(state, u"sinav"_qs);
    ASSERT_EQ(state.results.recordCount(), 2);
    ASSERT_TRUE(QFile::remove(folder->filePath(u"okuma.mdb-wal"_qs)));
    const qsizetype before = op.transcript().size();
    startOrContinueBatch(state, u"sinav"_qs);
    programExit(state, u"sinav"_qs);
    const QStringList told = starting(op.transcript().mid(before), u"message OK"_qs);
    ASSERT_EQ(told.size(), 2) << op.transcript().join(u'\n').toStdString();
    for (const QString& message : told)
        EXPECT_TRUE(message.contains(u"okuma.mdb-wal) program çalışırken silindi"_qs))
            << message.toStdString();
    EXPECT_EQ(starting(folder->log(), u"OMR_FeedSheet"_qs).size(), 3);  // two sheets, empty tray
    EXPECT_EQ(bytes(u"cevap.dat"_qs), crlf({generated.dataLines[0], generated.dataLines[1]}));
}

// Rows an earlier batch left whose own data file cannot be written (its folder is gone): the
// operator is asked whether to write them to another file, and varnel-batch's
// --leftover-data answers for it. A No refuses the batch and keeps the rows.
TEST_F(UsbBatch, LeftRowsThatCannotReachTheirFileGoToAnotherOne) {
    formLines = kExam;
    sheets = {exam(u"201"_qs, u"EEEEE"_qs)};
    before = [](SimFolder& f) {
        ResultsDb db;
        ASSERT_NE(db.open(f.path()), ResultsDb::OpenStatus::Unusable);
        ASSERT_TRUE(db.rebuild(parseFormDefinition(kExam)));
        ASSERT_TRUE(db.setBatchInfo({f.filePath(u"yok/eski.dat"_qs), 7}));
        ASSERT_TRUE(db.addRecord({u"101"_qs, u"AAAAA"_qs}, 1));
        ASSERT_TRUE(db.sheetInTray());
    };
    const QString question = u"message YesNo Bu kağıtlar başka bir dosyaya yazılsın mı?"_qs;
    {
        SCOPED_TRACE("--leftover-data");
        leftoverChoice = u"kalan.txt"_qs;
        const Batch b = run();
        EXPECT_EQ(b.status, kRunExited);
        EXPECT_EQ(b.transcript.mid(b.transcript.indexOf(question), 3),
                  (QStringList{question, u"answer Yes"_qs,
                               u"open Kalan Kağıtlar İçin Dosya Aç | "_qs +
                                   folder->filePath(u"kalan.txt"_qs)}))
            << b.transcript.join(u'\n').toStdString();
        EXPECT_EQ(bytes(u"kalan.dat"_qs), QByteArray("101AAAAA\r\n"));
        EXPECT_EQ(b.data, b.dataOf({1}));
    }
    {
        SCOPED_TRACE("answered No");
        leftoverChoice.reset();
        const Batch b = run();
        EXPECT_TRUE(b.transcript.contains(question));
        EXPECT_TRUE(b.ejects.isEmpty());
        EXPECT_EQ(b.data, QByteArray());
        ResultsDb db;
        ASSERT_EQ(db.open(folder->path()), ResultsDb::OpenStatus::Opened);
        EXPECT_EQ(db.recordCount(), 1);
    }
}

// Like the dialog, varnel-batch takes no data file whose folder does not exist: no sheet is
// read that could not be written at the exit.
TEST_F(UsbBatch, ADataFileInAFolderThatIsGoneReadsNoSheet) {
    formLines = kExam;
    sheets = {exam(u"101"_qs, u"AAAAA"_qs)};
    dataChoice = u"yok/cevap.txt"_qs;
    const Batch b = run();
    EXPECT_EQ(b.status, kRunExited);
    const qsizetype open =
        b.transcript.indexOf(u"open Dosya Aç | "_qs + folder->filePath(u"yok/cevap.txt"_qs));
    ASSERT_GE(open, 0) << b.transcript.join(u'\n').toStdString();
    EXPECT_EQ(b.transcript.value(open + 1), u"answer cancel"_qs);
    EXPECT_TRUE(b.ejects.isEmpty());
}

// A batch refused after it named its data file (the tables could not be made) leaves the
// names of the batch before: the exit empties no file that batch only named.
TEST_F(UsbBatch, ARefusedBatchEmptiesNoFile) {
    formLines = kExam;
    sheets = {exam(u"101"_qs, u"AAAAA"_qs)};
    prepare();
    ASSERT_TRUE(writeTextLines(folder->filePath(u"cevap.dat"_qs), {u"eski"_qs}));
    varnel::testing::FaultyVfs::Scope faults;  // before the database is opened
    ScriptedOperator op({u"No"_qs});           // replace the data file
    ProgramState state(op);
    programStart(state, folder->path());
    op.setOpenFileAnswer(folder->filePath(u"cevap.txt"_qs));
    faults->writeBudget = 0;
    startOrContinueBatch(state, u"sinav"_qs);
    faults->clear();
    EXPECT_EQ(starting(op.transcript(), u"message OK Sonuç tabloları oluşturulamadı."_qs).size(), 1)
        << op.transcript().join(u'\n').toStdString();
    EXPECT_EQ(state.batch.DataFile, QString());
    programExit(state, u"sinav"_qs);
    EXPECT_EQ(bytes(u"cevap.dat"_qs), QByteArray("eski\r\n"));
}

// Rows whose data file nobody recorded: a No to deleting them offers another file.
TEST_F(UsbBatch, LeftRowsOfNoKnownFileCanGoToAnotherOne) {
    formLines = kExam;
    sheets = {exam(u"201"_qs, u"EEEEE"_qs)};
    before = [](SimFolder& f) {
        ResultsDb db;
        ASSERT_NE(db.open(f.path()), ResultsDb::OpenStatus::Unusable);
        ASSERT_TRUE(db.rebuild(parseFormDefinition(kExam)));
        ASSERT_TRUE(db.addRecord({u"101"_qs, u"AAAAA"_qs}, 1));
    };
    leftoverChoice = u"kalan.txt"_qs;
    const Batch b = run({u"No"_qs});
    EXPECT_EQ(b.questions().mid(0, 2),
              (QStringList{u"message YesNo Sonuç tablosunda veri dosyası bilinmeyen 1 kağıt "
                           "var.\\rBu kağıtlar silinsin mi?"_qs,
                           u"message YesNo Bu kağıtlar başka bir dosyaya yazılsın mı?"_qs}))
        << b.transcript.join(u'\n').toStdString();
    EXPECT_EQ(bytes(u"kalan.dat"_qs), QByteArray("101AAAAA\r\n"));
    EXPECT_EQ(b.data, b.dataOf({1}));
}
