// The class list: read whatever a spreadsheet saved it as, matched on the student number,
// and the report grouped by its classes.

#include <gtest/gtest.h>

#include <QStringEncoder>
#include <QTemporaryDir>

#include "report/report_error.h"
#include "report/roster.h"
#include "tests/support/report_page.h"
#include "text/cp1254.h"

using namespace varnel;
using namespace varnel::report;
using namespace varnel::testing;

namespace {

// The encoder is stateful and writes the byte order mark ahead of the first characters it
// converts, so a fresh one is made for every call. The text arrives as the bytes FF FE followed by
// little-endian pairs.
QByteArray utf16(const QString& text) {
    QStringEncoder encoder(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
    return encoder(text);
}

}  // namespace

// The columns are found by their names whatever the program that saved the list: its
// encoding, its delimiter, its quotes, its case, name and class in one column or two.
TEST(ReportRoster, ColumnsAreFoundByTheirNames) {
    QTemporaryDir dir;
    // extraHeaders and extras run in parallel: the headings that were not taken as number, name or
    // class, and the row's cells under them. "S.No" belongs there although it ends in "No",
    // because "Öğrenci No" is the number column of that list.
    const struct {
        const char* name;
        QByteArray bytes;
        QString number, student, klass;
        QStringList extraHeaders, extras;
    } cases[] = {
        {"1254 with ';', name in two columns, a sequence number",
         toCp1254(u"S.No;Öğrenci No;Adı;Soyadı;Sınıfı\r\n1;2024100001;AYŞE;KARA;9-A\r\n"),
         u"2024100001"_qs,
         u"AYŞE KARA"_qs,
         u"9-A"_qs,
         {u"S.No"_qs},
         {u"1"_qs}},
        {"UTF-8 with its mark, ',' and LF, another column",
         "\xEF\xBB\xBF" +
             QStringLiteral("Numara,Ad Soyad,Şube,Veli\n42,Ali Veli,10-B,Ayşe\n").toUtf8(),
         u"42"_qs,
         u"Ali Veli"_qs,
         u"10-B"_qs,
         {u"Veli"_qs},
         {u"Ayşe"_qs}},
        {"UTF-8 in capitals, tabs, a quoted name",
         QStringLiteral("ÖĞRENCİ NO\tADI SOYADI\tSINIF\n0042\t\"KARA, \"\"AYŞE\"\"\"\t9-A\n")
             .toUtf8(),
         u"0042"_qs,
         u"KARA, \"AYŞE\""_qs,
         u"9-A"_qs,
         {},
         {}},
        {"UTF-16 of Excel's Unicode text, class and branch apart",
         utf16(u"No;İsim;Sınıfı;Şubesi\r\n7;Can;9;A\r\n"_qs),
         u"7"_qs,
         u"Can"_qs,
         u"9-A"_qs,
         {},
         {}},
    };
    // Every case goes to the same path, so the file name cannot help the reader tell the formats
    // apart; only the bytes differ.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(u"liste.csv"_qs);
        writeBytes(path, c.bytes);
        const Roster r = readRoster(path);
        // Fatal on purpose, since entries[0] is read right after it. A failure here also ends the
        // loop, and the remaining cases do not run.
        ASSERT_EQ(r.entries.size(), 1u);
        // The number stays as the list wrote it, "0042" with its zeros. Dropping them is left to
        // matchKey, checked below.
        EXPECT_EQ(r.entries[0].number, c.number);
        // Two name columns are joined with a space, "AYŞE" and "KARA" giving "AYŞE KARA". Inside a
        // quoted cell the comma is text and a doubled quote stands for one.
        EXPECT_EQ(r.entries[0].name, c.student);
        // When class and branch have columns of their own they are joined with a hyphen: "9" and
        // "A" become "9-A".
        EXPECT_EQ(r.entries[0].klass, c.klass);
        EXPECT_EQ(r.extraHeaders, c.extraHeaders);
        EXPECT_EQ(r.entries[0].extras, c.extras);
    }
    // The key drops surrounding spaces and leading zeros, so " 0042 " and "42" meet. A number made
    // up of zeros keeps one, or its key would be empty, and the zero in "A01" stays because a
    // letter comes before it.
    EXPECT_EQ(matchKey(u" 0042 "), u"42");
    EXPECT_EQ(matchKey(u"000"), u"0");
    EXPECT_EQ(matchKey(u"A01"), u"A01");
}

TEST(ReportRoster, ListsItCannotMatchOnAreRefused) {
    QTemporaryDir dir;
    const QString path = dir.filePath(u"liste.csv"_qs);
    const struct {
        const char* name;
        QByteArray bytes;
        QString message;
    } cases[] = {
        {"no number column", "Ad;Sınıf\r\nAli;9-A\r\n",
         u"Sınıf listesi %1: numara sütunu yok. İlk satır sütunları adlandırmalı: \"Numara\" (ya "
         "da \"Öğrenci No\", \"No\"), \"Adı Soyadı\", \"Sınıf\"... Bulunan sütunlar: \"Ad\", "
         "\"Sınıf\"."_qs},
        {"a number twice, once with a zero in front", "No;Ad\r\n1;Ali\r\n\r\n01;Can\r\n",
         u"Sınıf listesi %1, 4. satır: 01 numarası 2. satırda da var."_qs},
        {"a line without its number", "No;Ad\r\n;Ali\r\n",
         u"Sınıf listesi %1, 2. satır: numara boş."_qs},
        {"nothing in it", "\r\n;;\r\n", u"Sınıf listesi boş: %1"_qs},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(path, c.bytes);
        try {
            readRoster(path);
            // Reached only when the list was read without an exception. The failure is not fatal,
            // so the other cases still run.
            ADD_FAILURE() << "accepted";
        } catch (const ReportError& e) {
            EXPECT_EQ(e.message, c.message.arg(path));
        }
    }
}

// The demo exam with its class list: names and classes from the list, a table a class with
// its averages, who has no sheet and which sheet is not on the list, each class's figures;
// ranks in the class, the net rule and two tests.
TEST(ReportRoster, ListNamesTheStudentsAndGroupsThemByClass) {
    QTemporaryDir dir;
    ASSERT_TRUE(writeDemoExam(dir));
    const QString html = dir.filePath(u"rapor.html"_qs);
    const QString csv = dir.filePath(u"puanlar.csv"_qs);
    // --net 4 takes a quarter point off for each wrong answer, and multiple marks count as wrong.
    // Zeynep has 33 right, 2 wrong and 4 multiple, so 33 - 6/4 = 31,50.
    const ToolRun r = runReport(
        {u"--form"_qs, QStringLiteral(VARNEL_SOURCE_DIR "/samples/sinav.fmt"), u"--data"_qs,
         dir.filePath(u"sinav.dat"_qs), u"--key"_qs, dir.filePath(u"anahtar.dat"_qs),
         u"--roster"_qs, QStringLiteral(VARNEL_SOURCE_DIR "/samples/rosters/sinav.csv"),
         u"--net"_qs, u"4"_qs, u"--tests"_qs, u"Türkçe:1-20,Matematik:Cevaplar 21-40"_qs,
         u"--by-class"_qs, u"--out"_qs, html, u"--csv"_qs, csv});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.endsWith(
        u"Sınıf listesi: 2 öğrencinin kağıdı yok, 1 kağıdın numarası listede yok.\n"_qs))
        << r.out.toStdString();

    const QJsonObject tables = figures(html)[u"tables"_qs].toObject();
    const QJsonObject nineA = tables[u"ogrenciler-1"_qs].toObject();
    // The list's extra column follows the class, and each test adds four columns. A percentile is
    // the share of sheets below plus half of those level, the student included. Ayşe shares first
    // place of seven, (5 + 2/2) / 7 = 85,7; alone at the top of her class of three she gets 2,5 /
    // 3 = 83,3.
    EXPECT_EQ(
        strings(nineA[u"header"_qs]),
        (QStringList{
            u"Sıra"_qs,        u"Öğrenci No"_qs,    u"Adı Soyadı"_qs,   u"Sınıf"_qs,
            u"S.No"_qs,        u"Kitapçık Türü"_qs, u"Puan"_qs,         u"Net"_qs,
            u"Doğru"_qs,       u"Yanlış"_qs,        u"Boş"_qs,          u"Çoklu"_qs,
            u"Türkçe D"_qs,    u"Türkçe Y"_qs,      u"Türkçe B"_qs,     u"Türkçe Net"_qs,
            u"Matematik D"_qs, u"Matematik Y"_qs,   u"Matematik B"_qs,  u"Matematik Net"_qs,
            u"Genel sıra"_qs,  u"Yüzdelik"_qs,      u"Sınıf sırası"_qs, u"Sınıf yüzdeliği"_qs}));
    // 9-A by net: Ayşe, Zeynep (her multiple marks are wrong), Elif; ranks of the seven and
    // of the three.
    EXPECT_EQ(plainRows(nineA),
              (std::vector<QStringList>{
                  {u"1"_qs,  u"2024100001"_qs, u"AYŞE KARA"_qs, u"9-A"_qs,   u"1"_qs,  u"A"_qs,
                   u"37"_qs, u"36,50"_qs,      u"37"_qs,        u"2"_qs,     u"0"_qs,  u"0"_qs,
                   u"18"_qs, u"1"_qs,          u"0"_qs,         u"17,75"_qs, u"19"_qs, u"1"_qs,
                   u"0"_qs,  u"18,75"_qs,      u"1"_qs,         u"85,7"_qs,  u"1"_qs,  u"83,3"_qs},
                  {u"3"_qs,     u"2024100003"_qs, u"ZEYNEP ÇELİK"_qs,
                   u"9-A"_qs,   u"2"_qs,          u"A"_qs,
                   u"33"_qs,    u"31,50"_qs,      u"33"_qs,
                   u"2"_qs,     u"0"_qs,          u"4"_qs,
                   u"15"_qs,    u"4"_qs,          u"0"_qs,
                   u"14,00"_qs, u"18"_qs,         u"2"_qs,
                   u"0"_qs,     u"17,50"_qs,      u"3"_qs,
                   u"64,3"_qs,  u"2"_qs,          u"50,0"_qs},
                  {u"5"_qs, u"2024100005"_qs, u"ELİF DOĞAN"_qs, u"9-A"_qs,  u"3"_qs, u"B"_qs,
                   u"9"_qs, u"1,50"_qs,       u"9"_qs,          u"30"_qs,   u"0"_qs, u"0"_qs,
                   u"5"_qs, u"14"_qs,         u"0"_qs,          u"1,50"_qs, u"4"_qs, u"16"_qs,
                   u"0"_qs, u"0,00"_qs,       u"4"_qs,          u"50,0"_qs, u"3"_qs, u"16,7"_qs}}));
    // (37 + 33 + 9) / 3 = 26,33 for the score and (36,50 + 31,50 + 1,50) / 3 = 23,17 for the net.
    EXPECT_EQ(rowCells(nineA, u"ogrenciler-1-ortalama"_qs).mid(0, 8),
              (QStringList{u"Sınıf ortalaması"_qs, u""_qs, u""_qs, u""_qs, u""_qs, u""_qs,
                           u"26,33"_qs, u"23,17"_qs}));
    // The sheet not on the list comes last, without a class.
    EXPECT_EQ(plainRows(tables[u"ogrenciler-3"_qs].toObject()).at(0).mid(0, 4),
              (QStringList{u"7"_qs, u"2024100009"_qs, u""_qs, u""_qs}));
    EXPECT_EQ(plainRows(tables[u"kagidi-olmayanlar"_qs].toObject()),
              (std::vector<QStringList>{{u"5"_qs, u"2024100007"_qs, u"EMRE YILDIZ"_qs, u"9-A"_qs},
                                        {u"8"_qs, u"2024100006"_qs, u"CAN ARSLAN"_qs, u"9-B"_qs}}));
    // A net may fall below zero and is not cut off there: 6 - 33/4 = -2,25.
    EXPECT_EQ(plainRows(tables[u"listede-olmayanlar"_qs].toObject()),
              (std::vector<QStringList>{
                  {u"7"_qs, u"2024100009"_qs, u""_qs, u"A"_qs, u"6"_qs, u"-2,25"_qs}}));

    const QJsonObject classes = tables[u"siniflar"_qs].toObject();
    EXPECT_EQ(
        strings(classes[u"header"_qs]),
        (QStringList{u"Sınıf"_qs, u"Listede"_qs, u"Kağıt"_qs, u"Kağıdı yok"_qs, u"Ortalama puan"_qs,
                     u"Standart sapma"_qs, u"En düşük puan"_qs, u"En yüksek puan"_qs,
                     u"Ortalama net"_qs, u"Türkçe ortalama net"_qs, u"Matematik ortalama net"_qs}));
    // The standard deviation divides by the number of sheets, not by one less: scores 37, 7 and 5
    // around 16,33 give 14,64. The two test nets add up to the whole, 5,25 + 6,25 = 11,50.
    EXPECT_EQ(rowCells(classes, u"sinif-2"_qs),
              (QStringList{u"9-B"_qs, u"4"_qs, u"3"_qs, u"1"_qs, u"16,33"_qs, u"14,64"_qs, u"5"_qs,
                           u"37"_qs, u"11,50"_qs, u"5,25"_qs, u"6,25"_qs}));
    EXPECT_EQ(rowCells(classes, u"sinif-3"_qs).mid(0, 5),
              (QStringList{u"Sınıfı yok"_qs, u"0"_qs, u"1"_qs, u"0"_qs, u"6,00"_qs}));
    // Of 8 listed students 2 have no sheet, and the unlisted sheet brings the 6 left to 7. The
    // average is taken over sheets, 134 / 7 = 19,14, not over the class averages.
    EXPECT_EQ(rowCells(classes, u"sinif-tumu"_qs).mid(0, 5),
              (QStringList{u"Tümü"_qs, u"8"_qs, u"7"_qs, u"2"_qs, u"19,14"_qs}));
}

// Without a list, --class takes the class from a field of the form.
TEST(ReportRoster, ClassFromAFieldOfTheForm) {
    QTemporaryDir dir;
    ASSERT_TRUE(writeDemoExam(dir));
    const QString html = dir.filePath(u"rapor.html"_qs);
    const ToolRun r = runReport(
        {u"--form"_qs, QStringLiteral(VARNEL_SOURCE_DIR "/samples/sinav.fmt"), u"--data"_qs,
         dir.filePath(u"sinav.dat"_qs), u"--key"_qs, dir.filePath(u"anahtar.dat"_qs), u"--class"_qs,
         u"Şube"_qs, u"--by-class"_qs, u"--out"_qs, html});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonObject page = figures(html);
    const QJsonObject tables = page[u"tables"_qs].toObject();
    // Şube A: the first and the fourth sheet; then B, C, D, E, F.
    EXPECT_EQ(strings(tables[u"ogrenciler-1"_qs].toObject()[u"header"_qs]).value(2), u"Şube"_qs);
    const std::vector<QStringList> a = plainRows(tables[u"ogrenciler-1"_qs].toObject());
    // Guards a[0] and a[1] below.
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(a[0].mid(0, 3), (QStringList{u"1"_qs, u"2024100001"_qs, u"A"_qs}));
    EXPECT_EQ(a[1].mid(0, 3), (QStringList{u"4"_qs, u"2024100004"_qs, u"A"_qs}));
    // Seven sheets with two in A leave six classes, hence a sixth table.
    EXPECT_TRUE(tables.contains(u"ogrenciler-6"_qs));
    EXPECT_EQ(rowCells(tables[u"siniflar"_qs].toObject(), u"sinif-1"_qs).mid(0, 2),
              (QStringList{u"A"_qs, u"2"_qs}));
    // Without a class, --by-class is a command line the report does not take.
    const ToolRun refused =
        runReport({u"--form"_qs, QStringLiteral(VARNEL_SOURCE_DIR "/samples/sinav.fmt"),
                   u"--data"_qs, dir.filePath(u"sinav.dat"_qs), u"--key"_qs,
                   dir.filePath(u"anahtar.dat"_qs), u"--by-class"_qs, u"--out"_qs, html});
    // The page from the first run is still at this path, so the refusal is judged by exit code and
    // message, not by whether the file exists.
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_TRUE(refused.err.startsWith(
        u"varnel-report: --by-class öğrencilerin sınıfını ister: --roster LİSTE.csv ya da "
        "--class ALAN\n"_qs));
}
