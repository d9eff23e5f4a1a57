// Whole batches through the engine with a scripted operator and a fake reader: the data
// file, the error file, the trays and the questions.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "batch/batch_runner.h"
#include "settings/settings_file.h"
#include "support/fake_omrapi.h"
#include "text/cp1254.h"
#include "text/textfile.h"

using namespace varnel;
using varnel::testing::FakeOmr;
using varnel::testing::FakeSheet;

namespace {

// A window of layout "Y": one character per reading line, the bubbles across.
struct RowWindow {
    // The first reading line and the first bubble position, both from 1.
    int x1, y1;
    QString Cozx;
    // The marks that spell `text`; a character not in Cozx leaves its row empty.
    void mark(std::vector<std::pair<int, int>>& marks, const QString& text) const {
        for (int r = 0; r < text.size(); ++r) {
            const qsizetype k = Cozx.indexOf(text[r]);
            if (k >= 0) marks.emplace_back(y1 + static_cast<int>(k), x1 + r);
        }
    }
};

// What one batch left behind. data and errors are the raw file bytes, so code page and line ends
// are compared too.
struct Outcome {
    int status = 0;
    QStringList transcript;
    QByteArray data, errors;
    QStringList trays;
};

// googletest builds a new fixture for each test, so folder, settings and fake reader start fresh.
// A test writes its form and fills reader.tray, then calls run().
class Engine : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        settings.connection = Connection::Usb;
    }

    void form(const QStringList& lines) {
        ASSERT_TRUE(writeTextLines(dir.filePath(u"sinav.fmt"_qs), lines));
    }

    // Settings are written only here, so a test may change them up to this call. The form must
    // already be in the folder as sinav.fmt, the name that formName refers to.
    Outcome run(const QStringList& answers = {}, int stopAfter = 0, bool cont = false) {
        writeSettingsFile(dir.path(), settings);
        RunnerOptions options;
        options.programDir = dir.path();
        options.formName = u"sinav"_qs;
        options.dataFile = dir.filePath(u"cevap.txt"_qs);
        options.answers = answers;
        options.stopAfter = stopAfter;
        options.continueAfterStop = cont;
        options.omrApi = reader.table();
        Outcome r;
        r.status = runBatch(options, [&r](const QString& line) { r.transcript.append(line); });
        // The chosen name was cevap.txt, but the rows are looked for in cevap.dat and the errors
        // in cevap.hat.
        r.data = read(u"cevap.dat"_qs);
        r.errors = read(u"cevap.hat"_qs);
        r.trays = reader.log;
        return r;
    }

    // A file that is missing reads as empty, so an empty result does not prove that the file was
    // made.
    QByteArray read(const QString& name) const {
        QFile f(dir.filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Builds the expected file bytes: each row in code page 1254, ended by CR LF.
    static QByteArray lines(const QStringList& list) {
        QByteArray bytes;
        for (const QString& l : list) bytes += toCp1254(l) + "\r\n";
        return bytes;
    }

    static QStringList only(const QStringList& transcript, const QString& prefix) {
        QStringList picked;
        for (const QString& l : transcript)
            if (l.startsWith(prefix)) picked.append(l);
        return picked;
    }

    QTemporaryDir dir;
    Settings settings;
    FakeOmr reader;
};

const RowWindow kNumber{1, 1, u"0123456789"_qs};
const RowWindow kAnswers{5, 1, u"ABCDE"_qs};

FakeSheet examSheet(const QString& name, const QString& number, const QString& answers) {
    FakeSheet s;
    s.name = name;
    kNumber.mark(s.front, number);
    kAnswers.mark(s.front, answers);
    return s;
}

const QStringList kExamForm = {
    u"40=48=5=D==="_qs,
    u"01=03=01=10=x=Y=0123456789=E1=No="_qs,
    u"05=09=01=05=x=Y=ABCDE=Y1=Cevap="_qs,
};

}  // namespace

TEST_F(Engine, PlainExamReadsEverySheetUntilTheTrayIsEmpty) {
    form(kExamForm);
    reader.tray = {examSheet(u"s1"_qs, u"123"_qs, u"ABCDE"_qs),
                   examSheet(u"s2"_qs, u"456"_qs, u"EDC A"_qs)};
    const Outcome r = run();
    EXPECT_EQ(r.status, kRunExited);
    EXPECT_EQ(r.data.toStdString(), lines({u"123ABCDE"_qs, u"456EDC A"_qs}).toStdString());
    EXPECT_EQ(r.trays, (QStringList{u"s1 tray 1"_qs, u"s2 tray 1"_qs}));
    EXPECT_EQ(only(r.transcript, u"sheet"_qs),
              (QStringList{u"sheet 1 accepted"_qs, u"sheet 2 accepted"_qs}));
    EXPECT_EQ(r.transcript.last(), u"exit"_qs);
    for (const QString& l : r.transcript) std::printf("%s\n", l.toUtf8().constData());
}

// googletest skips names beginning with DISABLED_ unless told to run them. This one puts 200 equal
// sheets through a batch for its running time and checks only how it ended.
TEST_F(Engine, DISABLED_Timing) {
    form(kExamForm);
    for (int k = 0; k < 200; ++k) reader.tray.push_back(examSheet(u"s"_qs, u"123"_qs, u"ABCDE"_qs));
    const Outcome r = run();
    EXPECT_EQ(r.status, kRunExited);
}

// Prints the transcript and the data bytes in hex for reading by eye; the batch result itself is
// not checked.
TEST_F(Engine, DISABLED_Probe) {
    form({u"40=48=5=D==="_qs, u"01=01=01=03=x=Y=Evet~Hayır~Boş~=Y1=L="_qs, u"02=02=01=03=x=Y=ABC=Y2=M="_qs,
          u"03=03=01=01=x=K=X=K5=C="_qs, u"04=05=01=03=x=D=ABC=U1=D="_qs});
    FakeSheet s;
    s.name = u"p"_qs;
    s.front = {{2, 1}, {1, 2}, {3, 2}, {1, 3}, {1, 4}};
    reader.tray = {s};
    const Outcome r = run({u"Yes"_qs, u"text:Q"_qs});
    for (const QString& l : r.transcript) std::printf("%s\n", l.toUtf8().constData());
    std::printf("[%s]\n", r.data.toHex(' ').constData());
}
