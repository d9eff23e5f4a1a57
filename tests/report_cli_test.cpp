/*
 * Runs the report tool on small exam batches and checks what a user would see: exit status,
 * console text, the HTML page and the CSV. Each test creates its own temporary directory, puts the
 * inputs it needs to vary there, calls runReport() and then reads the results back, the page
 * through figures(), which turns it into JSON tables looked up by id. The argument list mostly
 * comes from tinyArgs(), and a test changes one value or appends options to it. Checks on the page
 * come after the exit status is known, because a refused run leaves no page to read.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "tests/support/report_page.h"
#include "tests/support/tool_run.h"
#include "text/cp1254.h"
#include "text/textfile.h"

using namespace varnel;
using namespace varnel::testing;

namespace {

// The list alternates option and value, and callers rely on that: they find an option with
// indexOf() and replace the element after it. It is returned by value, so a test can append to its
// copy without touching another run. The page always goes to rapor.html in the caller's directory,
// the name the tests look for afterwards.
QStringList tinyArgs(const QTemporaryDir& dir) {
    return {QStringLiteral("--form"), kFixtures + QStringLiteral("tiny.fmt"),
            QStringLiteral("--data"), kFixtures + QStringLiteral("tiny.dat"),
            QStringLiteral("--key"),  kFixtures + QStringLiteral("tiny-key.dat"),
            QStringLiteral("--out"),  dir.filePath(QStringLiteral("rapor.html"))};
}

}  // namespace

// The hand-worked batch of five students and four questions (tests/report_analysis_test.cpp
// works it out): the page parses as XML and shows every figure, the CSV holds the students.
TEST(ReportCli, HandWorkedBatchInThePageAndTheCsv) {
    QTemporaryDir dir;
    const QString html = dir.filePath(QStringLiteral("rapor.html"));
    const QString csv = dir.filePath(QStringLiteral("puanlar.csv"));
    const ToolRun r = runReport(tinyArgs(dir) << QStringLiteral("--csv") << csv);
    // An ASSERT rather than an EXPECT: after a failed run the page and the CSV read below would
    // not be there, and the many failures that followed would hide the message printed here.
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // Three questions, not four, because the third has a blank key and is not scored. The two
    // paths are filled in by one arg() call, so a "%" inside the first path could not be taken for
    // a place marker by the second.
    EXPECT_EQ(r.out, QStringLiteral("5 kağıt, 3 soru: %1\n5 öğrenci satırı: %2\n").arg(html, csv));

    const QJsonObject page = figures(html);
    EXPECT_EQ(page[u"scripts"_qs].toInt(), 0);
    EXPECT_TRUE(page[u"outside"_qs].toArray().isEmpty());  // nothing loaded from elsewhere
    const QJsonObject tables = page[u"tables"_qs].toObject();

    const QJsonObject summary = tables[u"ozet"_qs].toObject();
    // Scores are 2, 2, 1, 1 and 0. The mean is 6/5 = 1.20. The squared deviations add up to 2.80,
    // and dividing by 5 (not 4) gives a variance of 0.56 and a deviation of 0.75. KR-20 uses the
    // same variance: the p(1-p) of the three scored questions are 0.16 + 0.24 + 0.24 = 0.64, so
    // 3/2 x (1 - 0.64/0.56) = -0.21. Dividing by 4 instead would change both figures.
    const struct {
        const char* row;
        const char* value;
    } numbers[] = {{"ozet-kagit", "5"},     {"ozet-soru", "3"},     {"ozet-ortalama", "1,20"},
                   {"ozet-ortanca", "1"},   {"ozet-sapma", "0,75"}, {"ozet-en-dusuk", "0"},
                   {"ozet-en-yuksek", "2"}, {"ozet-kr20", "-0,21"}};
    // Cell 0 is the row's label, so the figure for the whole batch is cell 1. value() gives an
    // empty string for a cell that does not exist, so a missing row fails the comparison and is
    // named instead of stopping the program.
    for (const auto& n : numbers)
        EXPECT_EQ(rowCells(summary, QString::fromUtf8(n.row)).value(1), QString::fromUtf8(n.value))
            << n.row;

    const QJsonObject questions = tables[u"sorular-1"_qs].toObject();
    EXPECT_EQ(
        strings(questions[u"header"_qs]),
        (QStringList{u"Soru"_qs, u"Alan"_qs, u"Anahtar"_qs, u"Güçlük"_qs, u"Ayırt edicilik"_qs,
                     u"A"_qs, u"B"_qs, u"C"_qs, u"D"_qs, u"Boş"_qs, u"Çoklu"_qs, u"Not"_qs}));
    // In each row the counts for A to D, blank and multiple add up to the five sheets, and this
    // holds for the dropped question too: its answers are still counted, only its difficulty and
    // discrimination become "—". Question 1 was answered rightly by one student with a score of 1,
    // below the mean of 1.20, so r = (1 - 1.2)/0.748 x sqrt(0.2/0.8) = -0.13 and the row is
    // flagged.
    const struct {
        const char* row;
        QStringList cells;
        const char* cls;
    } rows[] = {
        {"soru-1-1",
         {u"1"_qs, u"Cevaplar / 1"_qs, u"A"_qs, u"0,20"_qs, u"-0,13"_qs, u"1"_qs, u"1"_qs, u"1"_qs,
          u"0"_qs, u"1"_qs, u"1"_qs, u"Ayırt edicilik negatif"_qs},
         "flag"},
        {"soru-1-2",
         {u"2"_qs, u"Cevaplar / 2"_qs, u"B"_qs, u"0,40"_qs, u"0,87"_qs, u"0"_qs, u"2"_qs, u"1"_qs,
          u"0"_qs, u"1"_qs, u"1"_qs, u""_qs},
         ""},
        {"soru-1-3",
         {u"3"_qs, u"Cevaplar / 3"_qs, u"boş"_qs, u"—"_qs, u"—"_qs, u"1"_qs, u"1"_qs, u"1"_qs,
          u"1"_qs, u"1"_qs, u"0"_qs, u"Puanlanmadı: anahtar boş"_qs},
         "dropped"},
        {"soru-1-4",
         {u"4"_qs, u"Cevaplar / 4"_qs, u"D"_qs, u"0,60"_qs, u"0,76"_qs, u"1"_qs, u"0"_qs, u"0"_qs,
          u"3"_qs, u"1"_qs, u"0"_qs, u""_qs},
         ""},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(rowCells(questions, QString::fromUtf8(row.row)), row.cells) << row.row;
        // The class is checked apart from the cells because it carries the highlighting: "flag"
        // for a doubtful question, "dropped" for one left out of the score, empty for an ordinary
        // row.
        EXPECT_EQ(rowClass(questions, QString::fromUtf8(row.row)), QString::fromUtf8(row.cls));
    }

    const QJsonObject students = tables[u"ogrenciler"_qs].toObject();
    EXPECT_EQ(strings(students[u"header"_qs]),
              (QStringList{u"Sıra"_qs, u"Numara"_qs, u"Puan"_qs, u"Doğru"_qs, u"Yanlış"_qs,
                           u"Boş"_qs, u"Çoklu"_qs, u"Genel sıra"_qs, u"Yüzdelik"_qs}));
    // Ties share a rank; percentile = 100 (behind + half of those level) / 5.
    const std::vector<QStringList> expectedStudents = {
        {u"1"_qs, u"101"_qs, u"2"_qs, u"2"_qs, u"1"_qs, u"0"_qs, u"0"_qs, u"1"_qs, u"80,0"_qs},
        {u"2"_qs, u"102"_qs, u"2"_qs, u"2"_qs, u"0"_qs, u"0"_qs, u"1"_qs, u"1"_qs, u"80,0"_qs},
        {u"3"_qs, u"103"_qs, u"1"_qs, u"1"_qs, u"1"_qs, u"1"_qs, u"0"_qs, u"3"_qs, u"40,0"_qs},
        {u"4"_qs, u"104"_qs, u"1"_qs, u"1"_qs, u"1"_qs, u"1"_qs, u"0"_qs, u"3"_qs, u"40,0"_qs},
        {u"5"_qs, u"105"_qs, u"0"_qs, u"0"_qs, u"1"_qs, u"1"_qs, u"1"_qs, u"5"_qs, u"10,0"_qs},
    };
    EXPECT_EQ(plainRows(students), expectedStudents);
    // One bar for each possible score from 0 to 3: one student with 0, two with 1, two with 2 and
    // none with 3. The empty last bar must be present, so the chart spans the whole scale and not
    // just the scores that occur.
    EXPECT_EQ(page[u"bars"_qs].toArray(), (QJsonArray{1, 2, 2, 0}));
    // The definitions come before the student table, which may be long.
    EXPECT_LT(page[u"headings"_qs].toVariant().toStringList().indexOf(u"Tanımlar"_qs),
              page[u"headings"_qs].toVariant().toStringList().indexOf(u"Öğrenciler"_qs));

    // Compared as bytes, so the encoding, the CRLF line ends and the final line end all count. The
    // CSV writes a percentile as "80" where the page shows "80,0"; a decimal comma would clash
    // with the field separator.
    EXPECT_EQ(bytesOf(csv),
              toCp1254(u"Sıra,Numara,Puan,Doğru,Yanlış,Boş,Çoklu,Genel sıra,Yüzdelik\r\n"
                       "1,101,2,2,1,0,0,1,80\r\n2,102,2,2,0,0,1,1,80\r\n3,103,1,1,1,1,0,3,40\r\n"
                       "4,104,1,1,1,1,0,3,40\r\n5,105,0,0,1,1,1,5,10\r\n"));
}

// Bad input: a clear message naming the file, line or field, exit status 1, no report.
TEST(ReportCli, BadInputIsNamedAndWritesNothing) {
    QTemporaryDir dir;
    // Writes one input file into the test's directory and returns its path, ready to be used as an
    // option's value.
    const auto file = [&](const char* name, const QByteArray& bytes) {
        const QString path = dir.filePath(QString::fromUtf8(name));
        writeBytes(path, bytes);
        return path;
    };
    const QString shortLine =
        file("kisa.dat", "101AYSE CBAD\r\n102ALI  *B D\r\n103CAN  B C\r\n104DENIZACD \r\n");
    // The name contains "%1" on purpose. If the message were built with chained arg() calls, the
    // name would be put in first and a later value would then replace part of it.
    const QString percent = file("sinav%1.dat", "101AYSE CBAD\r\n102ALI  *B\r\n");
    const QString twoShort =
        file("iki-kisa.dat", "101AYSE CBAD\r\n102ALI  *B \r\n103CAN  B CD\r\n104DENIZACD  \r\n");
    const QString otherKey = file("baska.dat", "000ANAHTAB DABC\r\n");
    // Each line is a valid key of 12 characters; the fault is only that there are two and no
    // booklet field to choose between them.
    const QString twoKeys = file("iki.dat", "000ANAHTAB D\r\n000ANAHTBC A\r\n");
    const QString missing = dir.filePath(QStringLiteral("yok.dat"));
    // Each case changes one option of a run that would otherwise succeed, so the message can come
    // only from that change. The messages are compared whole, which fixes the wording, the line
    // number and both lengths. The CSV case points into a folder "yok" that is never created.
    const struct {
        const char* name;
        QString option, value;
        QString message;
    } cases[] = {
        {"missing data file", u"--data"_qs, missing,
         u"varnel-report: Veri dosyası bulunamadı: "_qs + missing + u"\n"_qs},
        {"missing key file", u"--key"_qs, missing,
         u"varnel-report: Cevap anahtarı dosyası bulunamadı: "_qs + missing + u"\n"_qs},
        {"missing form", u"--form"_qs, dir.filePath(u"yok.fmt"_qs),
         u"varnel-report: Form dosyası bulunamadı: "_qs + dir.filePath(u"yok.fmt"_qs) + u"\n"_qs},
        {"missing settings", u"--settings"_qs, missing,
         u"varnel-report: Ayar dosyası bulunamadı: "_qs + missing + u"\n"_qs},
        {"line of the wrong length", u"--data"_qs, shortLine,
         u"varnel-report: kisa.dat, 3. satır: 11 karakter; bu formun satırı 12 karakter.\n"_qs},
        {"file name with a per cent sign", u"--data"_qs, percent,
         u"varnel-report: sinav%1.dat, 2. satır: 10 karakter; bu formun satırı 12 karakter.\n"_qs},
        {"key of another form", u"--key"_qs, otherKey,
         u"varnel-report: Cevap anahtarı bu formun değil: baska.dat, 1. satır: 15 karakter; bu "
         "formun satırı 12 karakter.\n"_qs},
        {"two keys without booklet", u"--key"_qs, twoKeys,
         u"varnel-report: Cevap anahtarı dosyasında 2 satır var: "_qs + twoKeys +
             u". Tek anahtar tek satırdır; kitapçık anahtarları için --booklet ALAN verin.\n"_qs},
        {"unknown scored field", u"--score"_qs, u"Cevap,Ad"_qs,
         u"varnel-report: --score: formda \"Cevap\" alanı yok. Formun alanları: \"Numara\", "
         "\"Ad\", \"Cevaplar\".\n"_qs},
        {"unknown name field", u"--name"_qs, u"Adı"_qs,
         u"varnel-report: --name: formda \"Adı\" alanı yok. Formun alanları: \"Numara\", "
         "\"Ad\", \"Cevaplar\".\n"_qs},
        {"every short line, not only the first", u"--data"_qs, twoShort,
         u"varnel-report: iki-kisa.dat dosyasında 2 hatalı satır var:\n"
         "iki-kisa.dat, 2. satır: 11 karakter; bu formun satırı 12 karakter.\n"
         "iki-kisa.dat, 4. satır: 13 karakter; bu formun satırı 12 karakter.\n"_qs},
        {"CSV that cannot be written", u"--csv"_qs, dir.filePath(u"yok/puanlar.csv"_qs),
         u"varnel-report: CSV dosyası yazılamadı: "_qs + dir.filePath(u"yok/puanlar.csv"_qs) +
             u"\n"_qs},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList args = tinyArgs(dir);
        // An option already in the list gets its value replaced, so it is not given twice; one
        // that is absent, such as --settings or --score, makes indexOf() return -1 and is appended
        // with its value.
        const qsizetype at = args.indexOf(c.option);
        if (at >= 0)
            args[at + 1] = c.value;
        else
            args << c.option << c.value;
        const ToolRun r = runReport(args);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.err, c.message);
        EXPECT_TRUE(r.out.isEmpty());
        // This must hold for the CSV that cannot be written as well: the page's own path is fine
        // there, yet the run must not leave a page behind. The directory is shared by the cases,
        // so a page left by one would make the following ones fail too.
        EXPECT_FALSE(QFile::exists(dir.filePath(u"rapor.html"_qs)));
    }
    // A command line it does not understand is a usage error.
    const ToolRun usage = runReport({QStringLiteral("--form")});
    // Status 2 keeps a mistaken command line apart from status 1, which stands for input that was
    // understood but refused. Here --form is given without its value.
    EXPECT_EQ(usage.exitCode, 2);
    EXPECT_TRUE(usage.err.contains(QStringLiteral("Kullanım: varnel-report")))
        << usage.err.toStdString();
}

// Lines exported with the settings' separator: the report takes it from "sekonic.ini" (lines
// 24 and 25) or from --separator; without it the same lines have the wrong length.
TEST(ReportCli, SeparatorFromTheSettingsOrTheCommandLine) {
    QTemporaryDir dir;
    // With separators a line has 3 + 1 + 5 + 1 + 4 = 14 characters; without the two ";" it has the
    // 12 the form expects.
    writeBytes(dir.filePath(u"ayrik.dat"_qs), "101;AYSE ;CBAD\r\n102;ALI  ;*B D\r\n");
    // The key sheet went through the same program, so its line is separated too.
    const QString separatedKey = dir.filePath(u"ayrik-anahtar.dat"_qs);
    writeBytes(separatedKey, "000;ANAHT;AB D\r\n");
    QByteArray ini;
    for (int line = 1; line <= 23; ++line) ini += "\r\n";
    writeBytes(dir.filePath(u"sekonic.ini"_qs), ini + " 1 \r\n;\r\n");
    writeBytes(dir.filePath(u"kapali.ini"_qs), ini + " 0 \r\n;\r\n");
    const struct {
        const char* name;
        QStringList extra;
        int exitCode;
    } cases[] = {
        {"settings", {u"--settings"_qs, dir.filePath(u"sekonic.ini"_qs)}, 0},
        {"option", {u"--separator"_qs, u";"_qs}, 0},
        {"settings with the separator off", {u"--settings"_qs, dir.filePath(u"kapali.ini"_qs)}, 1},
        {"none", {}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList args = tinyArgs(dir);
        args[args.indexOf(u"--data"_qs) + 1] = dir.filePath(u"ayrik.dat"_qs);
        // The failing cases keep the plain key of 12 characters. With the separated key, its line
        // would have the wrong length too, and the message expected below names only the two data
        // lines.
        if (c.exitCode == 0) args[args.indexOf(u"--key"_qs) + 1] = separatedKey;
        const ToolRun r = runReport(args + c.extra);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err.toStdString();
        // The branches need no braces although EXPECT_EQ and EXPECT_TRUE expand to if statements:
        // GoogleTest writes its macros so that an else after them still belongs to the outer if.
        if (c.exitCode == 1)
            EXPECT_EQ(r.err,
                      u"varnel-report: ayrik.dat dosyasında 2 hatalı satır var:\n"
                      "ayrik.dat, 1. satır: 14 karakter; bu formun satırı 12 karakter.\n"
                      "ayrik.dat, 2. satır: 14 karakter; bu formun satırı 12 karakter.\n"_qs);
        else
            EXPECT_TRUE(r.out.startsWith(u"2 kağıt, 3 soru: "_qs)) << r.out.toStdString();
    }
}

// The demo exam with a key line a booklet: every sheet is scored against the key of its own
// booklet, the Turkish names reach the page in UTF-8 and the CSV in 1254.
TEST(ReportCli, BookletsScoreEachSheetAgainstItsOwnKey) {
    QTemporaryDir dir;
    const QStringList sheets = sinavLines("answers/sinav.txt");
    ASSERT_EQ(sheets.size(), 7);
    ASSERT_TRUE(writeDemoExam(dir));
    const QString html = dir.filePath(u"rapor.html"_qs);
    const QString csv = dir.filePath(u"puanlar.csv"_qs);
    // The points are given with a decimal comma, as a Turkish user would type them, while the CSV
    // writes a dot: 37 right answers at 2,5 each appear as 92.5.
    const QStringList args = {
        u"--form"_qs,    QStringLiteral(VARNEL_SOURCE_DIR "/samples/sinav.fmt"),
        u"--data"_qs,    dir.filePath(u"sinav.dat"_qs),
        u"--key"_qs,     dir.filePath(u"anahtar.dat"_qs),
        u"--booklet"_qs, u"Kitapçık Türü"_qs,
        u"--name"_qs,    u"Adı Soyadı"_qs,
        u"--points"_qs,  u"2,5"_qs,
        u"--out"_qs,     html,
        u"--csv"_qs,     csv};
    const ToolRun r = runReport(args);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();

    // Rights counted by hand against samples/keys/sinav.txt (question 13 of booklet A and
    // question 20 of booklet B are dropped): Ayşe answers booklet A's key but for questions
    // 5 and 36; Mustafa, on booklet B, answered like booklet A.
    // Ranks by score (two tied first), percentiles of the seven.
    const std::vector<QStringList> expected = {
        {u"1"_qs, u"2024100001"_qs, u"AYŞE KARA"_qs, u"A"_qs, u"92.5"_qs, u"37"_qs, u"2"_qs,
         u"0"_qs, u"0"_qs, u"1"_qs, u"85.7"_qs},
        {u"2"_qs, u"2024100002"_qs, u"MEHMET ÖZTÜRK"_qs, u"B"_qs, u"92.5"_qs, u"37"_qs, u"2"_qs,
         u"0"_qs, u"0"_qs, u"1"_qs, u"85.7"_qs},
        {u"3"_qs, u"2024100003"_qs, u"ZEYNEP ÇELİK"_qs, u"A"_qs, u"82.5"_qs, u"33"_qs, u"2"_qs,
         u"0"_qs, u"4"_qs, u"3"_qs, u"64.3"_qs},
        {u"4"_qs, u"2024100004"_qs, u"MUSTAFA ŞAHİN"_qs, u"B"_qs, u"12.5"_qs, u"5"_qs, u"24"_qs,
         u"10"_qs, u"0"_qs, u"7"_qs, u"7.1"_qs},
        {u"5"_qs, u"2024100005"_qs, u"ELİF DOĞAN"_qs, u"B"_qs, u"22.5"_qs, u"9"_qs, u"30"_qs,
         u"0"_qs, u"0"_qs, u"4"_qs, u"50"_qs},
        {u"6"_qs, u"2024100008"_qs, u"HÜLYA GÜNEŞ"_qs, u"B"_qs, u"17.5"_qs, u"7"_qs, u"32"_qs,
         u"0"_qs, u"0"_qs, u"5"_qs, u"35.7"_qs},
        {u"7"_qs, u"2024100009"_qs, u"İBRAHİM ÖZ"_qs, u"A"_qs, u"15"_qs, u"6"_qs, u"33"_qs, u"0"_qs,
         u"0"_qs, u"6"_qs, u"21.4"_qs},
    };
    QStringList csvLines{
        u"Sıra,Öğrenci No,Adı Soyadı,Kitapçık Türü,Puan,Doğru,Yanlış,Boş,Çoklu,Genel sıra,"
        "Yüzdelik"_qs};
    // A plain join is enough only because no expected field holds a comma, a quote or anything
    // else that has to be quoted. The rows are in sheet order; the rank is in the tenth column.
    // Percentiles follow the same rule as in the small batch: the two at the top have five behind
    // them, so 100 x (5 + 1)/7 = 85.7.
    for (const QStringList& row : expected) csvLines << row.join(u',');
    EXPECT_EQ(readTextLines(csv), csvLines);
    // The name has 13 characters, one byte each in 1254, so left(13) cuts off the line end, which
    // does not follow the name in the CSV. In UTF-8, Ö and Ü would take two bytes each and the
    // search would fail.
    EXPECT_TRUE(bytesOf(csv).contains(toCp1254(u"MEHMET ÖZTÜRK\r\n").left(13)));

    const QJsonObject tables = figures(html)[u"tables"_qs].toObject();
    const QJsonObject summary = tables[u"ozet"_qs].toObject();
    EXPECT_EQ(strings(summary[u"header"_qs]),
              (QStringList{u""_qs, u"Tümü"_qs, u"Kitapçık A"_qs, u"Kitapçık B"_qs}));
    EXPECT_EQ(rowCells(summary, u"ozet-kagit"_qs),
              (QStringList{u"Kağıt sayısı"_qs, u"7"_qs, u"3"_qs, u"4"_qs}));
    // mid(2) skips the label and the column for all sheets, leaving booklets A and B. Each loses
    // one dropped question, and so right, wrong, blank and multiple add up to 39 in every expected
    // row.
    EXPECT_EQ(rowCells(summary, u"ozet-soru"_qs).mid(2), (QStringList{u"39"_qs, u"39"_qs}));
    EXPECT_EQ(rowCells(summary, u"ozet-kr20"_qs).value(1), u"—"_qs);  // booklets apart only
    std::vector<QStringList> pageStudents = plainRows(tables[u"ogrenciler"_qs].toObject());
    ASSERT_EQ(pageStudents.size(), expected.size());
    // Turns a CSV row into the page's form before comparing: the score (column 4) and percentile
    // (column 10) get a decimal comma, and only the percentile always shows one decimal. So "50"
    // becomes "50,0", while the score "15" stays "15".
    for (std::size_t i = 0; i < expected.size(); ++i) {
        QStringList row = expected[i];
        row[4].replace(u'.', u',');
        row[10].replace(u'.', u',');
        if (!row[10].contains(u',')) row[10] += u",0"_qs;
        EXPECT_EQ(pageStudents[i], row);
    }
    // Booklet A's key: question 5 is "A", question 13 dropped; booklet B's question 1 "C".
    const QJsonObject a = tables[u"sorular-1"_qs].toObject();
    const QJsonObject b = tables[u"sorular-2"_qs].toObject();
    EXPECT_EQ(rowCells(a, u"soru-1-5"_qs).value(2), u"A"_qs);
    EXPECT_EQ(rowClass(a, u"soru-1-13"_qs), u"dropped"_qs);
    EXPECT_EQ(rowCells(b, u"soru-2-1"_qs).value(2), u"C"_qs);
    EXPECT_EQ(rowClass(b, u"soru-2-20"_qs), u"dropped"_qs);

    // A sheet whose booklet has no key is named by its line.
    QStringList unkeyed = sheets;
    unkeyed[1][10] = u'C';
    // Writes over the data file of the first run, so that the same arguments can be used again;
    // the checks on the first run's page and CSV must therefore stay above this point.
    ASSERT_TRUE(writeTextLines(dir.filePath(u"sinav.dat"_qs), unkeyed));
    const ToolRun refused = runReport(args);
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.startsWith(
        u"varnel-report: sinav.dat, 2. satır: \"C\" kitapçığının cevap anahtarı yok (Öğrenci No "
        "2024100002).\nKağıdın kitapçığını düzeltip"_qs))
        << refused.err.toStdString();
}

// The page names the discrimination it shows, and shows several side by side when asked;
// the first is the one questions are flagged by.
TEST(ReportCli, PageNamesTheDiscriminationsItShows) {
    QTemporaryDir dir;
    const QString html = dir.filePath(u"rapor.html"_qs);
    ASSERT_EQ(runReport(tinyArgs(dir)).exitCode, 0);
    QJsonObject page = figures(html);
    EXPECT_EQ(page[u"notes"_qs].toObject()[u"ayirt-edicilik"_qs].toString(),
              u"Ayırt edicilik: sorunun ham puanla nokta-çift serili korelasyonu (madde-toplam "
              "r). Soruları işaretlerken bakılan: r (madde-toplam)."_qs);

    // The second run writes to the same rapor.html, so the page has to be read again afterwards;
    // the object from the first run still holds the old figures.
    ASSERT_EQ(runReport(tinyArgs(dir) << u"--discrimination"_qs << u"ul27,total"_qs).exitCode, 0);
    page = figures(html);
    const QJsonObject questions = page[u"tables"_qs].toObject()[u"sorular-1"_qs].toObject();
    // The columns follow the order of the option's list, and the single discrimination column of
    // the default page becomes two, which moves everything to their right by one.
    EXPECT_EQ(strings(questions[u"header"_qs]).mid(3, 3),
              (QStringList{u"Güçlük"_qs, u"D (üst-alt %27)"_qs, u"r (madde-toplam)"_qs}));
    // Question 1: D = 0 (no one right in either group of one) is flagged as below 0.20.
    EXPECT_EQ(rowCells(questions, u"soru-1-1"_qs).mid(3, 3),
              (QStringList{u"0,20"_qs, u"0,00"_qs, u"-0,13"_qs}));
    // The same question was flagged as negative when r was the measure (-0,13). Now D comes first,
    // and 0,00 is not negative but is under 0,20, so the reason changes although r is still shown.
    EXPECT_EQ(rowCells(questions, u"soru-1-1"_qs).last(), u"Ayırt edicilik 0,20'nin altında"_qs);
    EXPECT_TRUE(page[u"notes"_qs].toObject()[u"ayirt-edicilik"_qs].toString().endsWith(
        u"Soruları işaretlerken bakılan: D (üst-alt %27)."_qs));
}
