// What varnel-report must never do with its inputs: write over them, score a sheet against
// another booklet's key, take a key letter the window cannot give, read UTF-8 as 1254, stop
// at the first bad line, or write a CSV field a spreadsheet runs as a formula.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "report/csv_text.h"
#include "tests/support/report_page.h"
#include "text/cp1254.h"
#include "text/textfile.h"

using namespace varnel;
using namespace varnel::testing;

namespace {

// The booklet form: a number of three digits, the booklet (A or B), a name of five letters,
// four questions A to D; 13 characters a line.
const QString kBookletForm = kFixtures + QStringLiteral("kitapcik.fmt");
// A line is three digits, the booklet letter, five letters of name and four answers. Booklet B's
// answers are A's in reverse, so no question has the same key in both, and a sheet scored against
// the wrong booklet gets 0 instead of 4.
const QByteArray kKeys = "000AANAHTABCD\r\n000BANAHTDCBA\r\n";

// One run's inputs in a directory of their own, deleted with the object. The directory is declared
// first, so it exists before the paths are made from it. QTemporaryDir cannot be copied, and
// neither can a Batch.
struct Batch {
    QTemporaryDir dir;
    QString form, data, key;

    // The form is copied instead of used in place, because some tests aim an output at it or link
    // to it, and a failure there must damage only the copy.
    Batch(const QByteArray& dataBytes, const QByteArray& keyBytes) {
        form = dir.filePath(u"form.fmt"_qs);
        data = dir.filePath(u"data.dat"_qs);
        key = dir.filePath(u"key.dat"_qs);
        QFile::copy(kBookletForm, form);
        writeBytes(data, dataBytes);
        writeBytes(key, keyBytes);
    }
    // Tests append further options to this list, and may repeat --out. The later value is the one
    // that counts: the cases that add a second --out expect the message to name that path.
    QStringList args() const {
        return {u"--form"_qs, form, u"--data"_qs, data,
                u"--key"_qs,  key,  u"--out"_qs,  dir.filePath(u"rapor.html"_qs)};
    }
    // Names only, sorted, without folders. QDir::System adds links whose target does not exist, so
    // a stray link left by a run would show up in a comparison too.
    QStringList files() const { return QDir(dir.path()).entryList(QDir::Files | QDir::System); }
};

}  // namespace

// An output that names an input, however it is reached, or another output: refused before
// anything is read or written.
TEST(ReportFaults, OutputsNeverWriteOverInputs) {
    Batch b("101AAYSE ABCD\r\n102BALI  DCBA\r\n", kKeys);
    const QString roster = b.dir.filePath(u"liste.csv"_qs);
    writeBytes(roster, "Numara;Ad Soyad\r\n101;AYŞE\r\n");
    const QString formLink = b.dir.filePath(u"form-link.fmt"_qs);
    const QString keyHardLink = b.dir.filePath(u"key-again.dat"_qs);
    ASSERT_TRUE(QFile::link(b.form, formLink));
    // A hard link is a second name for the same file, with no target to follow. Resolving paths
    // would make it look like a separate file, so only the file's identity on disk gives it away.
    // ::link() takes bytes, hence encodeName().
    ASSERT_EQ(
        ::link(QFile::encodeName(b.key).constData(), QFile::encodeName(keyHardLink).constData()),
        0);
    // The folder has to exist for "alt/../r.xlsx" to be a usable path to r.xlsx.
    QDir(b.dir.path()).mkdir(u"alt"_qs);
    // Taken after the class list and both links are made, so that a later difference can come only
    // from a run.
    const QStringList before = b.files();
    const QByteArray dataBytes = bytesOf(b.data), keyBytes = bytesOf(b.key),
                     formBytes = bytesOf(b.form);
    const QString out = b.dir.filePath(u"rapor.html"_qs);
    // Builds the expected message. The path is the output as it was typed, not resolved: for
    // "./key.dat" the user must recognise their own argument, while the option names tell which
    // input it collides with.
    const auto sameAs = [](const char* output, const char* input, const QString& path) {
        return QStringLiteral(
                   "varnel-report: %1 %2 ile aynı dosya: %3. Rapor okuduğu dosyanın "
                   "üzerine yazmaz; başka bir ad verin.\n")
            .arg(QLatin1StringView(output), QLatin1StringView(input), path);
    };
    // Reaches an input by its own path, through "./", a symbolic link and a hard link. In the last
    // two cases the outputs do not exist yet, so there is no file on disk to compare and the paths
    // themselves have to be brought to the same form.
    const struct {
        const char* name;
        QStringList extra;
        QString message;
    } cases[] = {
        {"the page on the data file", {u"--out"_qs, b.data}, sameAs("--out", "--data", b.data)},
        {"the CSV on the key through ./",
         {u"--csv"_qs, b.dir.path() + u"/./key.dat"_qs},
         sameAs("--csv", "--key", b.dir.path() + u"/./key.dat"_qs)},
        {"the workbook on the form through a link",
         {u"--xlsx"_qs, formLink},
         sameAs("--xlsx", "--form", formLink)},
        {"the items on a hard link of the key",
         {u"--items-csv"_qs, keyHardLink},
         sameAs("--items-csv", "--key", keyHardLink)},
        {"the page on the class list",
         {u"--roster"_qs, roster, u"--out"_qs, roster},
         sameAs("--out", "--roster", roster)},
        {"the CSV on the page",
         {u"--csv"_qs, out},
         u"varnel-report: --out ile --csv aynı dosya: "_qs + out +
             u". Her çıktıya ayrı bir ad verin.\n"_qs},
        {"the slips on the workbook through ../",
         {u"--xlsx"_qs, b.dir.filePath(u"r.xlsx"_qs), u"--slips"_qs,
          b.dir.filePath(u"alt/../r.xlsx"_qs)},
         u"varnel-report: --xlsx ile --slips aynı dosya: "_qs +
             b.dir.filePath(u"alt/../r.xlsx"_qs) + u". Her çıktıya ayrı bir ad verin.\n"_qs},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ToolRun r = runReport(b.args() + c.extra);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.err, c.message);
        EXPECT_TRUE(r.out.isEmpty());
        // The list of names shows that nothing was created or removed; the byte comparisons after
        // it show that nothing was rewritten under an old name, including through the links, which
        // lead to the form and the key.
        EXPECT_EQ(b.files(), before);
        EXPECT_EQ(bytesOf(b.data), dataBytes);
        EXPECT_EQ(bytesOf(b.key), keyBytes);
        EXPECT_EQ(bytesOf(b.form), formBytes);
    }
}

// Inputs that cannot be scored as they are: one message naming every line at fault and what
// to do, exit status 1, no output.
TEST(ReportFaults, InputsItCannotScoreAreNamed) {
    const QByteArray sheets = "101AAYSE ABCD\r\n102BALI  DCBA\r\n";
    QByteArray manyShort = sheets;
    QString manyMessage = u"data.dat dosyasında 25 hatalı satır var; ilk 20 tanesi:\n"_qs;
    for (int i = 0; i < 25; ++i) {
        manyShort += "103ACAN  ABC\r\n";
        if (i < 20)
            manyMessage += QStringLiteral(
                               "data.dat, %1. satır: 12 karakter; bu formun satırı 13 "
                               "karakter.\n")
                               .arg(i + 3);
    }
    manyMessage += u"… ve 5 tane daha."_qs;
    const QString advice =
        u"Kağıdın kitapçığını düzeltip yeniden okutun ya da kitapçığın anahtarını ekleyin. "
        "--booklet-default HARF boş ve çoklu işaretli kitapçıkları o kitapçığın anahtarıyla "
        "puanlar; --skip-unknown-booklet bu kağıtları puanlamadan listeler."_qs;
    const QString oneKey =
        u"Kağıtlarda birden çok kitapçık var: A (2 kağıt), B (1 kağıt); cevap anahtarı dosyası "
        "key.dat tek anahtar satırı tutuyor (A kitapçığı). Bir kitapçık başka kitapçığın "
        "anahtarıyla puanlanmaz: her kitapçığın anahtar kağıdını okutup aynı dosyaya ekleyin."_qs;
    const QString utf8 =
        u": dosya Windows-1254 değil, UTF-8 görünüyor. Programın yazdığı dosyayı verin ya da "
        "çevirin: iconv -f UTF-8 -t WINDOWS-1254"_qs;
    // The paths are known only once a Batch exists, so the texts carry markers until then.
    // Encoding has to be judged before line length: the key line with "İ" is 13 characters in
    // UTF-8 but 14 bytes, and read as 1254 it would be reported as one too long. The last case is
    // refused although both sheets have a key, so the default booklet is checked even when no
    // sheet needs it.
    const struct {
        const char* name;
        QByteArray data, key;
        QStringList extra;
        QString message;  // "%D" stands for the data file's path, "%K" for the key's
    } cases[] = {
        {"several booklets, one key",
         sheets + "103ACAN  ABCA\r\n",
         "000AANAHTABCD\r\n",
         {},
         oneKey},
        {"the same with --booklet",
         sheets + "103ACAN  ABCA\r\n",
         "000AANAHTABCD\r\n",
         {u"--booklet"_qs, u"Kitapçık"_qs},
         oneKey},
        {"key letters the window cannot give",
         sheets,
         "000AANAHTABFd\r\n000BANAHTDCBA\r\n",
         {},
         u"key.dat dosyasında 2 hata var:\n"
         "key.dat, 1. satır: 3. sorunun (Cevaplar / 3) anahtarı \"F\"; bu alanın cevapları A, B, "
         "C, D.\n"
         "key.dat, 1. satır: 4. sorunun (Cevaplar / 4) anahtarı \"d\"; bu alanın cevapları A, B, "
         "C, D."_qs},
        {"a UTF-8 data file with its mark",
         "\xEF\xBB\xBF" + sheets,
         kKeys,
         {},
         u"Veri dosyası %D"_qs + utf8},
        {"a UTF-8 data file without it",
         sheets + "103A\xC5\x9E\xC3\x9CKRABCD\r\n",
         kKeys,
         {},
         u"Veri dosyası %D"_qs + utf8},
        {"a UTF-8 key file",
         sheets,
         "000AANAHTABCD\r\n000B\xC4\xB0KRA DCBA\r\n",
         {},
         u"Cevap anahtarı dosyası %K"_qs + utf8},
        {"a blank booklet",
         sheets + "103 CAN  ABCD\r\n",
         kKeys,
         {},
         u"data.dat, 3. satır: kitapçık işaretlenmemiş (Numara 103).\n"_qs + advice},
        {"a multiple booklet and one without key",
         sheets + "103*CAN  ABCD\r\n104CDENIZABCD\r\n",
         kKeys,
         {},
         u"data.dat dosyasında 2 puanlanamayan kağıt var:\n"
         "data.dat, 3. satır: kitapçık alanında birden çok işaret var (Numara 103).\n"
         "data.dat, 4. satır: \"C\" kitapçığının cevap anahtarı yok (Numara 104).\n"_qs +
             advice},
        {"every bad line, up to twenty", manyShort, kKeys, {}, manyMessage},
        {"a default booklet without key",
         sheets,
         kKeys,
         {u"--booklet-default"_qs, u"Z"_qs},
         u"--booklet-default \"Z\": cevap anahtarı dosyasında bu kitapçığın anahtarı yok "
         "(anahtarı olan kitapçıklar: A, B)."_qs},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new Batch for each case, so the check for a missing page cannot be affected by an
        // earlier run.
        Batch b(c.data, c.key);
        const ToolRun r = runReport(b.args() + c.extra);
        EXPECT_EQ(r.exitCode, 1);
        QString message = c.message;
        message.replace(u"%D"_qs, b.data).replace(u"%K"_qs, b.key);
        // The program's name in front and the line end are added here, so the texts in the table
        // hold neither. The comparison is exact: an extra warning would fail it.
        EXPECT_EQ(r.err, u"varnel-report: "_qs + message + u'\n');
        EXPECT_FALSE(QFile::exists(b.dir.filePath(u"rapor.html"_qs)));
    }
}

// With --booklet-default a blank or multiple booklet is scored as that booklet, with
// --skip-unknown-booklet a sheet of a booklet without key is left out; the page lists both.
// A booklet whose key has no sheets shows "—", not 0, for its figures.
TEST(ReportFaults, UnreadBookletsScoredByDefaultOrSkippedAndListed) {
    Batch b("101AAYSE ABCD\r\n102BALI  DCBA\r\n103 CAN  ABCD\r\n104*EMRE ABDD\r\n105DDENIZABCD\r\n",
            kKeys + "000CANAHTBBBB\r\n");
    const QString html = b.dir.filePath(u"rapor.html"_qs);
    // Both options are needed. The default applies to booklets that could not be read, while D is
    // a clear letter and would still stop the run without --skip-unknown-booklet. That leaves 4 of
    // the 5 sheets scored, two of them as A.
    const ToolRun r =
        runReport(b.args() << u"--booklet-default"_qs << u"A"_qs << u"--skip-unknown-booklet"_qs);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, u"4 kağıt, 4 soru: "_qs + html +
                         u"\n2 kağıdın kitapçığı okunamadı, A kitapçığından puanlandı (raporda "
                         "listelendi).\n1 kağıdın kitapçığı okunamadı, puanlanmadı (raporda "
                         "listelendi).\n"_qs);
    const QJsonObject tables = figures(html)[u"tables"_qs].toObject();
    EXPECT_EQ(plainRows(tables[u"kitapcik-sorunlari"_qs].toObject()),
              (std::vector<QStringList>{
                  {u"3"_qs, u"103"_qs, u"\" \""_qs, u"kitapçık işaretlenmemiş"_qs,
                   u"A kitapçığından puanlandı"_qs},
                  {u"4"_qs, u"104"_qs, u"\"*\""_qs, u"kitapçık alanında birden çok işaret var"_qs,
                   u"A kitapçığından puanlandı"_qs},
                  {u"5"_qs, u"105"_qs, u"\"D\""_qs, u"\"D\" kitapçığının cevap anahtarı yok"_qs,
                   u"Puanlanmadı"_qs}}));
    const std::vector<QStringList> students = plainRows(tables[u"ogrenciler"_qs].toObject());
    ASSERT_EQ(students.size(), 4u);
    // Scored against A's key ABCD: sheet 103 answered ABCD and gets 4, sheet 104 answered ABDD and
    // gets 3. Booklet B's key would have given 103 nothing.
    EXPECT_EQ(students[2].mid(0, 4), (QStringList{u"3"_qs, u"103"_qs, u"A"_qs, u"4"_qs}));
    EXPECT_EQ(students[3].mid(0, 4), (QStringList{u"4"_qs, u"104"_qs, u"A"_qs, u"3"_qs}));

    const QJsonObject summary = tables[u"ozet"_qs].toObject();
    // Column 0 holds the labels and column 1 all sheets, so A, B and C are columns 2 to 4. C has
    // its column because it has a key, even with no sheet.
    EXPECT_EQ(strings(summary[u"header"_qs]).value(4), u"Kitapçık C"_qs);
    // The number of sheets and of questions are true counts, 0 and 4. The other figures would have
    // to be worked out from no scores at all, and a 0 there would read as a very poor result.
    const struct {
        const char* row;
        const char* value;
    } bookletC[] = {{"ozet-kagit", "0"},     {"ozet-soru", "4"},  {"ozet-ortalama", "—"},
                    {"ozet-ortanca", "—"},   {"ozet-sapma", "—"}, {"ozet-en-dusuk", "—"},
                    {"ozet-en-yuksek", "—"}, {"ozet-kr20", "—"}};
    for (const auto& row : bookletC)
        EXPECT_EQ(rowCells(summary, QString::fromUtf8(row.row)).value(4),
                  QString::fromUtf8(row.value))
            << row.row;
    EXPECT_EQ(rowCells(tables[u"sorular-3"_qs].toObject(), u"soru-3-1"_qs).value(3), u"—"_qs);
}

// Texts that begin like a formula get a "'" in front, in every CSV the report writes;
// figures it writes itself, a negative net among them, stay numbers.
TEST(ReportFaults, CsvTextThatLooksLikeAFormulaStaysText) {
    // The two rules work separately. A first character of =, +, -, @, tab or carriage return gets
    // the apostrophe; a comma, quote, carriage return or leading space makes the field quoted,
    // with inner quotes doubled. "\rA" needs both, and the apostrophe goes inside the quotes.
    const struct {
        const char* text;
        const char* field;
    } texts[] = {{"=1+1", "'=1+1"},  {"+CMD", "'+CMD"},
                 {"-2-3", "'-2-3"},  {"@SUM", "'@SUM"},
                 {"\tA", "'\tA"},    {"\rA", "\"'\rA\""},
                 {"A,B", "\"A,B\""}, {"say \"hi\"", "\"say \"\"hi\"\"\""},
                 {" A", "\" A\""},   {"ALİ", "ALİ"}};
    for (const auto& t : texts)
        EXPECT_EQ(report::csvText(QString::fromUtf8(t.text)), QString::fromUtf8(t.field)) << t.text;

    QTemporaryDir dir;
    const QString data = dir.filePath(u"formul.dat"_qs);
    // The formula-like texts sit in the five-character name field, so the lines keep the form's 12
    // characters and are scored as usual.
    writeBytes(data, "101=1+1 D*  \r\n102+CMD A   \r\n103-2-3 ABCA\r\n104@SUM CBAD\r\n");
    const QString csv = dir.filePath(u"puanlar.csv"_qs);
    const QString items = dir.filePath(u"sorular.csv"_qs);
    const ToolRun r = runReport(
        {u"--form"_qs, kFixtures + u"tiny.fmt"_qs, u"--data"_qs, data, u"--key"_qs,
         kFixtures + u"tiny-key.dat"_qs, u"--name"_qs, u"Ad"_qs, u"--net"_qs, u"4"_qs, u"--out"_qs,
         dir.filePath(u"r.html"_qs), u"--csv"_qs, csv, u"--items-csv"_qs, items});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // If the CSV cannot be read the list is empty, and the size check below ends the test before
    // any line is indexed.
    const QStringList lines = readTextLines(csv).value_or(QStringList{});
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[0], u"Sıra,Numara,Ad,Puan,Net,Doğru,Yanlış,Boş,Çoklu,Genel sıra,Yüzdelik"_qs);
    // Sorted on the net: 103 and 104 (2 right, 1 wrong), 102, then 101 with a negative net
    // (a wrong answer and a multiple mark).
    EXPECT_EQ(lines[1], u"3,103,'-2-3,2,1.75,2,1,0,0,1,75"_qs);
    // One wrong and one multiple mark each cost a quarter: 0 - 2/4 = -0.5. The row shows both
    // sides of the rule, since the name gets its apostrophe and the negative net does not, so a
    // spreadsheet can still add it up.
    EXPECT_EQ(lines[4], u"1,101,'=1+1,0,-0.5,0,1,1,1,4,12.5"_qs);
    // The commas on both sides make sure the apostrophe is the first character of the whole field.
    EXPECT_TRUE(lines.join(u'\n').contains(u",'+CMD,"_qs));
    EXPECT_TRUE(lines.join(u'\n').contains(u",'@SUM,"_qs));
}
