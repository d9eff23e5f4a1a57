// Whole batches on the Nanhao reader: the program folder holds the simulated OmrUsb library,
// a deck, the settings and a form; the batch runs as the main window would run it, and the
// data file is compared byte for byte.

#include <gtest/gtest.h>

#include <QFile>

#include "support/program_run.h"

using namespace varnel;
using namespace varnel::sim;

namespace {

// An exam form, straight, threshold 7:
//  1 Numara   down field, lines 2-11 are the digits 0-9, positions 1-4: four digits
//  2 Cinsiyet labels Kız and Erkek across positions 1-2 of line 13
//  3 Cevap    five questions on lines 15-19, bubbles A-E on positions 1-5
//  4 Kutu     a box of lines 21-22 by positions 1-3, "abc" then "def"
//  5 Sube     a fixed value typed at batch start
const QStringList kExamForm = {
    QStringLiteral("40=48=7=D==="),
    QStringLiteral("02=11=01=04=x=D=0123456789=E0=Numara="),
    QStringLiteral("13=13=01=02=x=Y=Kız~Erkek~=Y0=Cinsiyet="),
    QStringLiteral("15=19=01=05=x=Y=ABCDE=U0=Cevap="),
    QStringLiteral("21=22=01=03=x=K=abcdef=Y0=Kutu="),
    QStringLiteral("01=01=10=13=x=D==D0=Sube="),
};

struct SheetMarks {
    QString number;                        // four digits
    int gender = 0;                        // 1 Kız, 2 Erkek, 0 none
    QString answers;                       // five of A-E or blank; "+" marks A and B
    std::vector<std::pair<int, int>> box;  // (line, position)
    SheetFault fault;
};

DeckSheet layMarks(const SheetMarks& m) {
    DeckSheet s;
    auto mark = [&s](int line, int position) { s.front.set(position - 1, line - 1, 12); };
    for (int p = 0; p < m.number.size(); ++p)
        if (m.number[p].isDigit()) mark(2 + m.number[p].digitValue(), 1 + p);
    if (m.gender > 0) mark(13, m.gender);
    for (int q = 0; q < m.answers.size(); ++q) {
        const QChar a = m.answers[q];
        if (a == u'+') {
            mark(15 + q, 1);
            mark(15 + q, 2);
        } else if (a >= u'A' && a <= u'E') {
            mark(15 + q, 1 + (a.unicode() - u'A'));
        }
    }
    for (const auto& [line, position] : m.box) mark(line, position);
    s.fault = m.fault;
    return s;
}

SheetFault fault(FaultKind kind, const QString& code = {}) {
    SheetFault f;
    f.kind = kind;
    f.text = code;
    return f;
}

class NanhaoBatch : public ::testing::Test, public varnel::testing::ProgramRun {
  protected:
    bool library = true;

    NanhaoBatch() {
        form = kExamForm;
        selectReader(settings, ReaderKind::Nanhao);
    }
    bool run(const QStringList& answers, int continues = 0) {
        if (library)
            libraries = {{QStringLiteral(VARNEL_OMRUSB_LIBRARY), QStringLiteral("libOmrUsb.so")}};
        return ProgramRun::run(answers, continues);
    }
};

const QString kQuestion = QStringLiteral("YesNo Hatalı kodlanan alanlar var! Kaydedilsin mi?");
const QString kTrayEmpty = QStringLiteral("YesNo Tepsi boş\\rDevam edilecek mi?");

}  // namespace

TEST_F(NanhaoBatch, ExamSheetsBecomeTheirDataLines) {
    deck.sheets = {
        layMarks({QStringLiteral("1234"), 2, QStringLiteral("ABCDE"), {}, {}}),
        layMarks({QStringLiteral("5678"), 1, QStringLiteral("A +D "), {{22, 1}}, {}}),
        layMarks({QStringLiteral("9012"), 0, QStringLiteral("EEEEE"), {{21, 3}, {22, 2}}, {}}),
    };
    // The third sheet's box holds two marks: "*", the question, and a corrected text.
    ASSERT_TRUE(run({QStringLiteral("text:A-12"), QStringLiteral("Yes"), QStringLiteral("text:c")}))
        << transcript();
    // Numara 4 | Cinsiyet | Cevap 5 | Kutu 3 (the box is as wide as a line of it) | Sube 4
    EXPECT_EQ(dataFile().toStdString(),
              "1234Erkek"
              "ABCDE"
              "   "
              "A-12\r\n"
              "5678Kız  "
              "A *D "
              "d  "
              "A-12\r\n"
              "9012     "
              "EEEEE"
              "c  "
              "A-12\r\n")
        << transcript();
    EXPECT_EQ(messages(), (QStringList{kQuestion, kTrayEmpty}));
    EXPECT_EQ(command1(), u"Devam");

    const auto script = readTextLines(path(QStringLiteral("Gecici.txt")));
    ASSERT_TRUE(script);
    EXPECT_EQ(script->mid(0, 6),
              (QStringList{QStringLiteral("B/"), QStringLiteral("G 03 07 02 05/"),
                           QStringLiteral("D 01 0123456789/"), QStringLiteral("D 02 AB/"),
                           QStringLiteral("D 03 ABCDE/"), QStringLiteral("D 04 abcdef/")}));
}

namespace {

DeckSheet numbered(const QString& number, SheetFault f = {}) {
    return layMarks({number, 0, QString(), {}, f});
}

QString lineOf(const QString& number) {
    return number + QString(13, u' ') + QStringLiteral("A-12\r\n");
}

const QString kLost = QStringLiteral(
    "OK Nanhao bağlantı hatası. Lütfen optik okuyucuyu kapatıp\\r5 saniye bekledikten sonra "
    "tekrar açınız.");
const QString kStartQuestion = QStringLiteral(
    "YesNo Nanhao Optik Okuyucu sıfırlanamadı\\rDevam Edilecek mi? Gerekli durumda lütfen optik "
    "okuyucunuzu kapatıp açın");
const QString kDoubleSheet = QStringLiteral("YesNo Çift kağıt hatası\\rDevam edilecek mi?");

}  // namespace

TEST_F(NanhaoBatch, ReaderErrorCodeAnsweredYesReadsTheSheetAgain) {
    deck.sheets = {
        numbered(QStringLiteral("0001")),
        numbered(QStringLiteral("0002"), fault(FaultKind::NanhaoError, QStringLiteral("03"))),
        numbered(QStringLiteral("0003"))};
    ASSERT_TRUE(run({QStringLiteral("text:A-12"), QStringLiteral("Yes")})) << transcript();
    EXPECT_EQ(dataFile(), lineOf(QStringLiteral("0001")) + lineOf(QStringLiteral("0002")) +
                              lineOf(QStringLiteral("0003")));
    EXPECT_EQ(messages(), (QStringList{kDoubleSheet, kTrayEmpty}));
}

TEST_F(NanhaoBatch, ReaderErrorCodeAnsweredNoEndsTheBatch) {
    deck.sheets = {
        numbered(QStringLiteral("0001")),
        numbered(QStringLiteral("0002"), fault(FaultKind::NanhaoError, QStringLiteral("03"))),
        numbered(QStringLiteral("0003"))};
    ASSERT_TRUE(run({QStringLiteral("text:A-12"), QStringLiteral("No")})) << transcript();
    EXPECT_EQ(dataFile(), lineOf(QStringLiteral("0001")));
    EXPECT_EQ(messages(), QStringList{kDoubleSheet});
    EXPECT_EQ(command1(), u"&Oku");  // not resumable: only an empty tray or "&Dur" leave "Devam"
}

TEST_F(NanhaoBatch, EmptyTrayLeavesTheBatchToContinue) {
    // The tray runs empty after one sheet; "Devam" goes on where the batch stopped, and the
    // reader, given no new sheets, reports the empty tray again.
    deck.sheets = {numbered(QStringLiteral("0001"))};
    ASSERT_TRUE(run({QStringLiteral("text:A-12"), QStringLiteral("No"), QStringLiteral("No")}, 1))
        << transcript();
    EXPECT_EQ(dataFile(), lineOf(QStringLiteral("0001")));
    EXPECT_EQ(messages(), (QStringList{kTrayEmpty, kTrayEmpty}));
    EXPECT_EQ(command1(), u"Devam");
}

TEST_F(NanhaoBatch, LostConnectionEndsTheProgram) {
    deck.sheets = {numbered(QStringLiteral("0001")),
                   numbered(QStringLiteral("0002"), fault(FaultKind::Silent))};
    EXPECT_FALSE(run({QStringLiteral("text:A-12")})) << transcript();
    EXPECT_EQ(messages(), QStringList{kLost});
    EXPECT_EQ(dataFile(), u"<none>");  // the program ended at once: no export
}

TEST_F(NanhaoBatch, FailedReadWithoutErrorCodeIsNoSheet) {
    deck.sheets = {
        numbered(QStringLiteral("0001")),
        numbered(QStringLiteral("0002"), fault(FaultKind::NanhaoError, QStringLiteral("00"))),
        numbered(QStringLiteral("0003"))};
    ASSERT_TRUE(run({QStringLiteral("text:A-12")})) << transcript();
    // No line of blanks for the failed read; the sheet is read on the next turn.
    EXPECT_EQ(dataFile(), lineOf(QStringLiteral("0001")) + lineOf(QStringLiteral("0002")) +
                              lineOf(QStringLiteral("0003")));
    EXPECT_EQ(messages(), QStringList{kTrayEmpty});
}

TEST_F(NanhaoBatch, ReaderThatDoesNotStart) {
    deck.setup.openFailures = 2;
    deck.sheets = {numbered(QStringLiteral("0001"))};
    ASSERT_TRUE(run({QStringLiteral("Yes"), QStringLiteral("Yes"), QStringLiteral("text:A-12")}))
        << transcript();
    EXPECT_EQ(messages(), (QStringList{kStartQuestion, kStartQuestion, kTrayEmpty}));
    EXPECT_EQ(dataFile(), lineOf(QStringLiteral("0001")));
}

TEST_F(NanhaoBatch, ReaderThatDoesNotStartAnsweredNoEndsTheProgram) {
    deck.setup.openFailures = 1;
    EXPECT_FALSE(run({QStringLiteral("No")})) << transcript();
    EXPECT_EQ(messages(), QStringList{kStartQuestion});
}

TEST_F(NanhaoBatch, MissingLibraryRefusesTheBatch) {
    library = false;
    ASSERT_TRUE(run({})) << transcript();
    ASSERT_EQ(messages().size(), 1) << transcript();
    EXPECT_TRUE(messages()[0].startsWith(u"OK ")) << transcript();
    EXPECT_TRUE(messages()[0].contains(u"libOmrUsb.so")) << transcript();
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("Gecici.txt"))));
    EXPECT_EQ(dataFile(), u"<none>");
}

TEST_F(NanhaoBatch, FormOfMoreThanTwentySetsIsRefused) {
    form = {QStringLiteral("40=48=7=D===")};
    for (int k = 0; k < 21; ++k)
        form << QStringLiteral("%1=%1=01=02=x=Y=Q%2=Y0=Soru%2=").arg(k + 10).arg(k);
    deck.sheets = {numbered(QStringLiteral("0001"))};
    ASSERT_TRUE(run({})) << transcript();
    ASSERT_EQ(messages().size(), 1) << transcript();
    EXPECT_TRUE(messages()[0].contains(u"21")) << transcript();
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("Gecici.txt"))));
    EXPECT_EQ(dataFile(), u"<none>");
}

TEST_F(NanhaoBatch, ScriptPauseComesBeforeTheScriptIsLoaded) {
    settings.NanhaoScriptPause = 1;
    deck.sheets = {numbered(QStringLiteral("0001"))};
    // An old script under another case is replaced, not written beside.
    ASSERT_TRUE(writeTextLines(path(QStringLiteral("GECICI.TXT")), {QStringLiteral("eski")}));
    ASSERT_TRUE(run({QStringLiteral("OK"), QStringLiteral("text:A-12")})) << transcript();
    EXPECT_EQ(messages(),
              (QStringList{QStringLiteral("OK Ayarlarınız nedeniyle duruldu. Gecici.txt "
                                          "dosyasını düzenledikten sonra devam edebilirsiniz"),
                           kTrayEmpty}));
    EXPECT_EQ(dataFile(), lineOf(QStringLiteral("0001")));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("Gecici.txt"))));
    const auto log = readTextLines(path(QStringLiteral("sim-omrusb.log")));
    ASSERT_TRUE(log);
    EXPECT_TRUE(log->contains(QStringLiteral("S Gecici.txt/ -> 1")))
        << log->join(u'\n').toStdString();
}

TEST_F(NanhaoBatch, RefusedBatchLeavesAnOldDataFileAlone) {
    library = false;
    ASSERT_TRUE(writeTextLines(path(QStringLiteral("sonuc.dat")), {QStringLiteral("eski satir")}));
    ASSERT_TRUE(run({})) << transcript();
    EXPECT_EQ(dataFile(), u"eski satir\r\n");
}

// The reader puts a sheet out as it reads it. The program ended before storing it (here while
// the operator is asked about it): the next start names it, to be read again.
TEST_F(NanhaoBatch, ASheetReadButNeverStoredIsNamedAtTheNextStart) {
    deck.sheets = {
        layMarks({QStringLiteral("1234"), 2, QStringLiteral("ABCDE"), {}, {}}),
        layMarks({QStringLiteral("5678"), 0, QStringLiteral("ABCDE"), {{21, 1}, {21, 2}}, {}}),
    };
    beforeMessage = [](const QString& text) {
        if (text.startsWith(u"Hatalı kodlanan")) throw ProgramEnd{};
    };
    ASSERT_FALSE(run({QStringLiteral("text:A-12")})) << transcript();

    ScriptedOperator op;
    {
        ProgramState state(op);
        programStart(state, path(QString()));
    }
    EXPECT_EQ(op.transcript().filter(u"message "_qs),
              QStringList{u"message OK Önceki okumadan kalan 1 kağıt "_qs +
                          path(QStringLiteral("sonuc.dat")) +
                          u" dosyasına yazıldı.\\rSon okunan kağıt (2. kağıt) kaydedilmedi: "
                          "yeniden okutunuz."_qs})
        << op.transcript().join(u'\n').toStdString();
}
