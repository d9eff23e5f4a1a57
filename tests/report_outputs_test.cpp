// The report's files beside the page: the workbook as LibreOffice Calc opens it, the result
// slips, the question figures against an independent reference, and a student table too
// long for the page.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cmath>

#include "report/csv_text.h"
#include "tests/support/report_page.h"
#include "text/cp1254.h"

using namespace varnel;
using namespace varnel::testing;

namespace {

const QString kSinav = QStringLiteral(VARNEL_SOURCE_DIR "/samples/sinav.fmt");
const QString kRoster = QStringLiteral(VARNEL_SOURCE_DIR "/samples/rosters/sinav.csv");
const QString kReference = kFixtures + QStringLiteral("reference/");

QStringList demoArgs(const QTemporaryDir& dir) {
    return {u"--form"_qs,
            kSinav,
            u"--data"_qs,
            dir.filePath(u"sinav.dat"_qs),
            u"--key"_qs,
            dir.filePath(u"anahtar.dat"_qs),
            u"--roster"_qs,
            kRoster,
            u"--net"_qs,
            u"4"_qs,
            u"--tests"_qs,
            u"Türkçe:1-20,Matematik:21-40"_qs,
            u"--by-class"_qs,
            u"--out"_qs,
            dir.filePath(u"rapor.html"_qs)};
}

std::vector<QStringList> csvRows(const QString& text) {
    std::vector<QStringList> rows;
    for (const report::CsvRecord& r : report::csvRecords(text, u',')) rows.push_back(r.fields);
    return rows;
}

std::optional<double> numberIn(QString text) {
    bool ok = false;
    const double v = text.replace(u',', u'.').toDouble(&ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

// Two tables of the same figures: the same texts, numbers within `tolerance`.
void expectSameFigures(const std::vector<QStringList>& got, const std::vector<QStringList>& want,
                       double tolerance) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t r = 0; r < want.size(); ++r) {
        ASSERT_EQ(got[r].size(), want[r].size()) << "row " << r;
        for (qsizetype c = 0; c < want[r].size(); ++c) {
            const auto a = numberIn(got[r][c]), b = numberIn(want[r][c]);
            if (a && b)
                EXPECT_NEAR(*a, *b, tolerance) << "row " << r << ", column " << c;
            else
                EXPECT_EQ(got[r][c], want[r][c]) << "row " << r << ", column " << c;
        }
    }
}

ToolRun python(const QStringList& args) {
    return runTool(QStandardPaths::findExecutable(u"python3"_qs), args);
}

}  // namespace

// The workbook opens in LibreOffice Calc (converted headless to CSV, a sheet a file) with
// the figures of the student CSV, the items CSV and the page's class table; its numbers are
// numbers, each sheet's header row is frozen, its columns sized.
TEST(ReportOutputs, WorkbookOpensInCalcWithTheFiguresOfTheCsv) {
    const QString office = QStandardPaths::findExecutable(u"libreoffice"_qs);
    if (office.isEmpty())
        GTEST_SKIP() << "libreoffice is not installed (package libreoffice-calc, "
                        "tools/install-deps): the workbook is not opened";
    QTemporaryDir dir;
    ASSERT_TRUE(writeDemoExam(dir));
    const QString csv = dir.filePath(u"puanlar.csv"_qs), items = dir.filePath(u"sorular.csv"_qs),
                  xlsx = dir.filePath(u"rapor.xlsx"_qs);
    const ToolRun r = runReport(demoArgs(dir) << u"--csv"_qs << csv << u"--items-csv"_qs << items
                                              << u"--xlsx"_qs << xlsx);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(u"Çalışma kitabı: "_qs + xlsx)) << r.out.toStdString();

    const QString sheets = dir.filePath(u"sayfalar"_qs);
    const ToolRun converted = runTool(
        office,
        {u"--headless"_qs, u"-env:UserInstallation=file://"_qs + dir.filePath(u"lo"_qs),
         u"--convert-to"_qs,
         // UTF-8, cell values rather than as shown, every sheet to a file of its own.
         u"csv:Text - txt - csv (StarCalc):44,34,76,1,,1033,false,true,false,false,false,-1"_qs,
         u"--outdir"_qs, sheets, xlsx},
        QProcessEnvironment::systemEnvironment(), 120000);
    ASSERT_EQ(converted.exitCode, 0) << converted.err.toStdString();
    const auto sheet = [&](const QString& name) {
        return csvRows(QString::fromUtf8(bytesOf(sheets + u"/rapor-"_qs + name + u".csv"_qs)));
    };
    expectSameFigures(sheet(u"Öğrenciler"_qs), csvRows(fromCp1254(bytesOf(csv))), 1e-9);
    expectSameFigures(sheet(u"Sorular"_qs), csvRows(fromCp1254(bytesOf(items))), 1e-9);

    // "Sınıflar" holds the page's class table, the whole batch last.
    const QJsonObject classes =
        figures(dir.filePath(u"rapor.html"_qs))[u"tables"_qs].toObject()[u"siniflar"_qs].toObject();
    std::vector<QStringList> page{strings(classes[u"header"_qs])};
    for (const QStringList& row : plainRows(classes)) page.push_back(row);
    for (int k = 1; k <= 3; ++k)
        page.push_back(rowCells(classes, QStringLiteral("sinif-%1").arg(k)));
    page.push_back(rowCells(classes, u"sinif-tumu"_qs));
    expectSameFigures(sheet(u"Sınıflar"_qs), page, 0.005);

    // Inside the file: the three sheets, the frozen header row, sized columns, numbers.
    const ToolRun inside =
        python({QStringLiteral(VARNEL_SOURCE_DIR "/tests/report_workbook_inside.py"), xlsx});
    ASSERT_EQ(inside.exitCode, 0) << inside.err.toStdString();
    EXPECT_EQ(inside.out,
              u"['Öğrenciler', 'Sorular', 'Sınıflar']\nTrue True\nTrue True\nTrue "
              "True\n<c r=\"G2\">\n"_qs);  // G: "Puan", a number cell
}

// One slip a student in the order of the tables, five to an A4 page for a 40-question exam
// of two tests: name, number, class, each test's rights, wrongs, blanks and net.
TEST(ReportOutputs, SlipsOnePerStudentSeveralToAPage) {
    const QString pdftotext = QStandardPaths::findExecutable(u"pdftotext"_qs);
    const QString pdfinfo = QStandardPaths::findExecutable(u"pdfinfo"_qs);
    if (pdftotext.isEmpty() || pdfinfo.isEmpty())
        GTEST_SKIP() << "poppler-utils is not installed (tools/install-deps): the slips are "
                        "not read back";
    QTemporaryDir dir;
    ASSERT_TRUE(writeDemoExam(dir));
    const QString slips = dir.filePath(u"karneler.pdf"_qs);
    const ToolRun r = runReport(demoArgs(dir) << u"--slips"_qs << slips);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(u"7 sonuç belgesi: "_qs + slips));

    const ToolRun info = runTool(pdfinfo, {slips});
    EXPECT_TRUE(info.out.contains(QRegularExpression(u"Pages: +2\n"_qs))) << info.out.toStdString();
    EXPECT_TRUE(info.out.contains(u"(A4)"_qs)) << info.out.toStdString();
    const QString text = runTool(pdftotext, {u"-layout"_qs, slips, u"-"_qs}).out;
    EXPECT_EQ(text.count(u"Sınav sonucu: sinav"_qs), 7);
    // By class: 9-A's three first, the sheet not on the list last.
    const QStringList order{u"AYŞE KARA"_qs,
                            u"ZEYNEP ÇELİK"_qs,
                            u"ELİF DOĞAN"_qs,
                            u"MEHMET ÖZTÜRK"_qs,
                            u"MUSTAFA ŞAHİN"_qs,
                            u"HÜLYA GÜNEŞ"_qs,
                            u"Öğrenci No: 2024100009"_qs};
    qsizetype at = 0;
    for (const QString& who : order) {
        const qsizetype found = text.indexOf(who, at);
        EXPECT_GT(found, at - 1) << who.toStdString();
        at = std::max(at, found);
    }
    const QString mustafa = text.mid(text.indexOf(u"MUSTAFA ŞAHİN"_qs), 1200);
    EXPECT_TRUE(mustafa.contains(u"Sınıf: 9-B"_qs));
    EXPECT_TRUE(mustafa.contains(QRegularExpression(u"Türkçe +19 +2 +12 +5 +-1,00"_qs)))
        << mustafa.toStdString();
    EXPECT_TRUE(mustafa.contains(QRegularExpression(u"Toplam +39 +5 +24 +10 +-1,00"_qs)));
    EXPECT_TRUE(mustafa.contains(u"Genel sıra: 5 / 7"_qs));
    EXPECT_TRUE(mustafa.contains(u"Sınıf sırası: 2 / 3"_qs));
}

// 2,000 students of 60 questions on two booklets, with miskeyed questions, blanks, multiple
// marks and a blank and a multiple key: every figure of --items-csv agrees within 1e-9 with
// those computed apart by tests/fixtures/report/reference/reference.py from the definitions
// of psych::score.multiple.choice and cor(), and the page's KR-20 with coefficient alpha.
TEST(ReportOutputs, ItemFiguresAgreeWithTheIndependentReference) {
    QTemporaryDir dir;
    const QString items = dir.filePath(u"sorular.csv"_qs), html = dir.filePath(u"rapor.html"_qs);
    const ToolRun r = runReport(
        {u"--form"_qs, kReference + u"exam.fmt"_qs, u"--data"_qs, kReference + u"exam.dat"_qs,
         u"--key"_qs, kReference + u"keys.dat"_qs, u"--out"_qs, html, u"--items-csv"_qs, items});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const std::vector<QStringList> got = csvRows(fromCp1254(bytesOf(items)));
    const std::vector<QStringList> want =
        csvRows(QString::fromUtf8(bytesOf(kReference + u"expected.csv"_qs)));
    ASSERT_EQ(got.size(), 121u);
    ASSERT_EQ(want.size(), 121u);
    const QStringList& head = got[0];
    // The reference's columns, in the items CSV's words.
    const QStringList names{u"Kitapçık"_qs,
                            u"Soru"_qs,
                            u"Güçlük"_qs,
                            u"r madde-toplam"_qs,
                            u"r madde-kalan"_qs,
                            u"Üst %27 güçlük"_qs,
                            u"Alt %27 güçlük"_qs,
                            u"D üst-alt %27"_qs,
                            u"A"_qs,
                            u"B"_qs,
                            u"C"_qs,
                            u"D"_qs,
                            u"E"_qs,
                            u"Boş"_qs,
                            u"Çoklu"_qs};
    ASSERT_EQ(want[0].size(), names.size());
    int figuresCompared = 0;
    for (std::size_t row = 1; row < want.size(); ++row) {
        for (qsizetype k = 0; k < names.size(); ++k) {
            const QString ours = got[row].value(head.indexOf(names[k]));
            const QString theirs = want[row][k];
            SCOPED_TRACE(QStringLiteral("%1 %2, %3")
                             .arg(want[row][0], want[row][1], names[k])
                             .toStdString());
            if (theirs.contains(u'.') && !theirs.isEmpty()) {
                ASSERT_TRUE(numberIn(ours));
                EXPECT_NEAR(*numberIn(ours), *numberIn(theirs), 1e-9);
                ++figuresCompared;
            } else {
                EXPECT_EQ(ours, theirs);  // counts, and no figure for a dropped question
            }
        }
    }
    EXPECT_GT(figuresCompared, 700);
    // The miskeyed questions show as such.
    EXPECT_LT(*numberIn(got[7][head.indexOf(u"r madde-toplam"_qs)]), 0);

    const QJsonObject summary = figures(html)[u"tables"_qs].toObject()[u"ozet"_qs].toObject();
    const std::vector<QStringList> alpha =
        csvRows(QString::fromUtf8(bytesOf(kReference + u"alpha.csv"_qs)));
    const QStringList kr20 = rowCells(summary, u"ozet-kr20"_qs);
    for (std::size_t b = 1; b <= 2; ++b)
        EXPECT_EQ(kr20.value(static_cast<qsizetype>(b) + 1),
                  QString::number(*numberIn(alpha[b][1]), 'f', 2).replace(u'.', u','));
}

// Past 2,000 students the page leaves the student table to the CSV and says so.
TEST(ReportOutputs, LongStudentTableGoesToTheFilesOnly) {
    QTemporaryDir dir;
    QByteArray lines;
    for (int i = 0; i < 2001; ++i) lines += QByteArray::number(100 + i % 900) + "AYSE CBAD\r\n";
    writeBytes(dir.filePath(u"uzun.dat"_qs), lines);
    const QString html = dir.filePath(u"rapor.html"_qs), csv = dir.filePath(u"puanlar.csv"_qs);
    const QStringList args{
        u"--form"_qs, kFixtures + u"tiny.fmt"_qs,     u"--data"_qs, dir.filePath(u"uzun.dat"_qs),
        u"--key"_qs,  kFixtures + u"tiny-key.dat"_qs, u"--out"_qs,  html};
    ToolRun r = runReport(args + QStringList{u"--csv"_qs, csv});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.endsWith(
        u"Öğrenci tablosu 2001 satır: sayfada gösterilmedi; öğrenci satırları puanlar.csv "
        "dosyasında.\n"_qs));
    QJsonObject page = figures(html);
    EXPECT_FALSE(page[u"tables"_qs].toObject().contains(u"ogrenciler"_qs));
    EXPECT_EQ(page[u"notes"_qs].toObject()[u"ogrenciler-sayfada-yok"_qs].toString(),
              u"Öğrenci tablosu 2.001 satır; sayfa açılırken ve yazdırılırken ağırlaşmasın diye "
              "en çok 2.000 satır burada gösterilir. Öğrenci satırları puanlar.csv dosyasında."_qs);
    EXPECT_EQ(readTextLines(csv).value_or(QStringList{}).size(), 2002);

    r = runReport(args);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    page = figures(html);
    EXPECT_TRUE(page[u"notes"_qs].toObject()[u"ogrenciler-sayfada-yok"_qs].toString().endsWith(
        u"Öğrenci satırlarını --csv ya da --xlsx ile bir dosyaya yazdırın."_qs));
}
