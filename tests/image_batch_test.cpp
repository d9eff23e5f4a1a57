// Whole batches read from a folder of scans: the pages in natural name order, multi-page TIFF
// and PDF files, pages that must not read as error sheets with their reason, a doubtful mark
// put to the operator with its crop, a page that arrives after the empty tray read on "Devam",
// and the scans left exactly as they were.

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <opencv2/imgcodecs.hpp>

#include "batch/batch_start.h"
#include "batch/program.h"
#include "batch/program_state.h"
#include "batch/scripted_operator.h"
#include "formdef/form_reader.h"
#include "image/image_backend.h"
#include "scans/page_scanner.h"
#include "settings/settings_file.h"
#include "sim/deck_generator.h"
#include "tests/support/gui_app.h"
#include "text/cp1254.h"
#include "text/textfile.h"

using namespace varnel;

namespace {

// Window 1 has five lines with a choice of A to E, window 2 one line with a choice of A to D. A
// sheet's answers are therefore two strings, such as ABCDE and A.
const QString kForm = QStringLiteral(
    "20=48=5=D=*= =\n"
    "02=06=01=05=1=Y=ABCDE=T0=Cevaplar=\n"
    "08=08=01=04=1=K=ABCD=T0=Kitapçık=\n");

FormDefinition form() {
    return parseFormDefinition(splitTextLines(kForm));
}

// Pages of sheets whose answers are given, scanned as `set` would.
struct Scans {
    sim::GeneratedDeck deck;
    std::vector<QByteArray> pages;  // one image file a sheet
};

// The deck and its expected data lines are generated first, and change then works on a copy of
// each sheet. It alters the scanned page but not the lines a test compares with.
Scans scan(const std::vector<QStringList>& answers, const QString& set = u"scanner"_qs,
           const std::function<void(sim::DeckSheet&, std::size_t)>& change = {}) {
    varnel::testing::guiApp();
    std::vector<sim::SheetAnswers> sheets;
    for (const QStringList& a : answers) sheets.push_back({a, {}});
    Scans s;
    s.deck = sim::generateDeck(form(), sheets);
    EXPECT_TRUE(s.deck.ok()) << s.deck.error.toStdString();
    scans::ScanOptions o;
    o.distortion = *scans::distortionNamed(set);
    // The name and the bytes are those Batch writes as deneme.fmt, so that the pages belong to the
    // form the batch loads.
    scans::PageScanner scanner(form(), u"deneme"_qs, toCp1254(kForm), o);
    for (std::size_t k = 0; k < s.deck.deck.sheets.size(); ++k) {
        sim::DeckSheet sheet = s.deck.deck.sheets[k];
        if (change) change(sheet, k);
        // No window of the form is on the back side, so a sheet gives one page and the tests can
        // index pages by sheet.
        for (scans::ScannedPage& p : scanner.scan(sheet)) s.pages.push_back(p.bytes);
    }
    return s;
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    // Closing writes the bytes out first; a later write would set the file's time to now again.
    f.close();
    // Older than the time a scanner may still be writing a file.
    f.open(QIODevice::ReadWrite);
    // setFileTime needs an open file, and ReadWrite opens it without emptying it, as WriteOnly
    // alone would.
    f.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime);
}

// Covers names and contents in name order, so a file that is added, removed, renamed or changed
// gives another hash. File times and subfolders are not covered.
QByteArray folderHash(const QString& dir) {
    QCryptographicHash h(QCryptographicHash::Sha256);
    for (const QFileInfo& f : QDir(dir).entryInfoList(QDir::Files, QDir::Name)) {
        QFile file(f.filePath());
        file.open(QIODevice::ReadOnly);
        h.addData(f.fileName().toUtf8());
        h.addData(file.readAll());
    }
    return h.result();
}

// Each batch has a temporary folder of its own, with the form at its top and the scans in a
// subfolder, removed with the object.
struct Batch {
    QTemporaryDir dir;
    QString pages() const { return dir.filePath(u"taramalar"_qs); }
    QString data() const { return dir.filePath(u"cevap.dat"_qs); }

    Batch() {
        writeFile(dir.filePath(u"deneme.fmt"_qs), toCp1254(kForm));
        QDir().mkpath(pages());
    }
    // Reads the folder as a batch; the transcript.
    QStringList run(const QStringList& answers, bool secondTray = false,
                    const std::function<void(ProgramState&)>& between = {}) {
        // Declared before state, so it is destroyed after it.
        ScriptedOperator op(answers);
        ProgramState state(op);
        programStart(state, dir.path());
        selectReader(state.settings, ReaderKind::Image);
        state.settings.imageFolder = pages();
        state.settings.secondTray = secondTray;
        state.readers.get<ImageBackend>().setSettleMs(0);
        // Must be set before the batch starts and asks for its data file; lines() reads the same
        // path afterwards.
        op.setOpenFileAnswer(data());
        startOrContinueBatch(state, u"deneme"_qs);
        // The second call uses the same state and form, so it continues the batch. Files written
        // by between are there for that call only.
        if (between) {
            between(state);
            startOrContinueBatch(state, u"deneme"_qs);
        }
        programExit(state, u"deneme"_qs);
        return op.transcript();
    }
    // Without a data file the list is empty, so a comparison fails with its message.
    QStringList lines() const { return readTextLines(data()).value_or(QStringList{}); }
};

}  // namespace

TEST(ImageBatch, AFolderReadsInNameOrderWithMultiPageFiles) {
    const Scans s = scan({{u"ABCDE"_qs, u"A"_qs},
                          {u"EDCBA"_qs, u"B"_qs},
                          {u"AAAAA"_qs, u"C"_qs},
                          {u"BBBBB"_qs, u"D"_qs},
                          {u"CCCCC"_qs, u"A"_qs}},
                         u"clean"_qs);
    Batch b;
    // "2" before "10"; a TIFF of two pages; a PDF of one page.
    writeFile(b.pages() + u"/10.png"_qs, s.pages[1]);
    // Page 0 goes into 2.png and page 1 into 10.png. Sorted as plain text, 10 would come first and
    // the first two data lines would change places.
    writeFile(b.pages() + u"/2.png"_qs, s.pages[0]);
    std::vector<cv::Mat> two;
    for (int k : {2, 3}) {
        // The matrix only points at the page's bytes and copies nothing. The cast is needed
        // because the constructor takes a non-const pointer; imdecode just reads.
        const cv::Mat raw(1, int(s.pages[std::size_t(k)].size()), CV_8UC1,
                          const_cast<char*>(s.pages[std::size_t(k)].data()));
        two.push_back(cv::imdecode(raw, cv::IMREAD_GRAYSCALE));
    }
    ASSERT_TRUE(cv::imwritemulti((b.pages() + u"/20.tif"_qs).toStdString(), two));
    {
        QImage page = QImage::fromData(s.pages[4]);
        QPdfWriter pdf(b.pages() + u"/30.pdf"_qs);
        pdf.setResolution(200);
        pdf.setPageSize(QPageSize(QPageSize::A4));
        // Without margins the page image fills the whole A4 sheet and keeps its scale.
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        // Declared after pdf, the painter ends first at the closing brace, and the file is
        // complete before the batch opens it.
        QPainter p(&pdf);
        p.drawImage(QRect(0, 0, pdf.width(), pdf.height()), page);
    }
    // Must be passed over: the five evidence lines below leave no room for a sixth sheet.
    writeFile(b.pages() + u"/notlar.txt"_qs, "not a page");
    const QByteArray before = folderHash(b.pages());

    const QStringList transcript = b.run({});
    EXPECT_EQ(b.lines(), s.deck.dataLines) << transcript.join(u'\n').toStdString();
    EXPECT_EQ(folderHash(b.pages()), before);
    // Which file and page gave which sheet.
    const QStringList evidence =
        readTextLines(b.dir.filePath(u"goruntuler/kagitlar.txt"_qs)).value_or(QStringList{});
    ASSERT_EQ(evidence.size(), 5);
    // The evidence line gives the sheet's number, its outcome, the file and the page within the
    // file, counted from 1. Sheet 4 is thus page 2 of the TIFF.
    EXPECT_TRUE(evidence[0].contains(u"\t1\tkabul\t"_qs + b.pages() + u"/2.png\t1"_qs));
    EXPECT_TRUE(evidence[3].contains(u"\t4\tkabul\t"_qs + b.pages() + u"/20.tif\t2"_qs));
    EXPECT_TRUE(evidence[4].contains(u"/30.pdf\t1"_qs));
}

TEST(ImageBatch, PagesThatMustNotReadAreErrorSheetsWithTheirReason) {
    const Scans s = scan({{u"ABCDE"_qs, u"A"_qs},
                          {u"EDCBA"_qs, u"B"_qs},
                          {u"AAAAA"_qs, u"C"_qs},
                          {u"BBBBB"_qs, u"D"_qs},
                          {u"CCCCC"_qs, u"A"_qs}},
                         u"scanner"_qs, [](sim::DeckSheet& sheet, std::size_t k) {
                             sheet.page.blank = k == 1;
                             sheet.page.otherForm = k == 2;
                             sheet.page.cut = k == 3;
                             sheet.page.upsideDown = k == 4;
                         });
    Batch b;
    // Sheets count from 0 and file names from 1: the blank page is 2.jpg, the other form's 3.jpg,
    // the cut one 4.jpg and the upside-down one 5.jpg.
    for (std::size_t k = 0; k < s.pages.size(); ++k)
        writeFile(b.pages() + QStringLiteral("/%1.jpg").arg(k + 1), s.pages[k]);
    // Starts like a PNG signature but holds no image, so the file is found as a page and fails
    // when it is decoded.
    writeFile(b.pages() + u"/6.png"_qs, "\x89PNG broken");
    const QStringList transcript = b.run({}, true);
    const QString all = transcript.join(u'\n');
    // The first sheet and the one fed upside down read; the others are error sheets.
    EXPECT_EQ(b.lines(), (QStringList{s.deck.dataLines[0], s.deck.dataLines[4]}))
        << all.toStdString();
    // The transcript shows a carriage return as a backslash and an r, hence the doubled backslash.
    for (const QString& why :
         {u"2.jpg\\rBoş sayfa"_qs, u"3.jpg\\rBaşka bir formun sayfası (form: baska-form)"_qs,
          u"4.jpg\\rYarım sayfa"_qs, u"6.png\\rDosya okunamadı"_qs})
        EXPECT_TRUE(all.contains(u"display Okunamayan sayfa: "_qs + why)) << why.toStdString();
    // The size of a missing file is 0, so this also fails when the file was never written.
    EXPECT_EQ(QFile(b.dir.filePath(u"cevap.hat"_qs)).size() > 0, true);
    // Four error sheets: files 2, 3, 4 and 6.
    EXPECT_TRUE(transcript.contains(u"caption Label2(3) 4"_qs));
}

TEST(ImageBatch, ADoubtfulMarkIsAskedWithItsCrop) {
    // Line 3's mark is as light as the threshold: neither surely marked nor surely not.
    const Scans s = scan({{u"ABCDE"_qs, u"A"_qs}}, u"clean"_qs,
                         [](sim::DeckSheet& sheet, std::size_t) { sheet.front.set(2, 3, 5); });
    Batch b;
    writeFile(b.pages() + u"/1.png"_qs, s.pages[0]);
    // Yes answers the question about wrongly coded fields. The operator then types the whole
    // value, not just the missing letter.
    const QStringList transcript = b.run({u"Yes"_qs, u"text:ABCDE"_qs});
    const QString all = transcript.join(u'\n');
    EXPECT_TRUE(all.contains(u"picture 1.png, pencere 1: Cevaplar ("_qs)) << all.toStdString();
    // One string over several transcript lines, so it also fixes their order: question, answer,
    // paint, input. The input offers AB DE, with a blank for the doubtful third answer.
    EXPECT_TRUE(all.contains(
        u"message YesNo Hatalı kodlanan alanlar var! Kaydedilsin mi?\nanswer Yes\npaint 1 0 128 "
        u"64\ninput Lütfen yazınız | AB DE"_qs))
        << all.toStdString();
    EXPECT_EQ(b.lines(), s.deck.dataLines);
}

TEST(ImageBatch, DevamReadsThePagesThatArrivedAfterTheEmptyTray) {
    const Scans s = scan({{u"ABCDE"_qs, u"A"_qs}, {u"EDCBA"_qs, u"B"_qs}}, u"clean"_qs);
    Batch b;
    // Only the first page is there when the batch starts; the second is written between the two
    // calls.
    writeFile(b.pages() + u"/1.png"_qs, s.pages[0]);
    const QStringList transcript = b.run(
        {u"No"_qs}, false, [&](ProgramState&) { writeFile(b.pages() + u"/2.png"_qs, s.pages[1]); });
    // One empty tray for each call, after 1.png and again after 2.png.
    EXPECT_EQ(transcript.filter(u"Tepsi Boş"_qs).size(), 2);
    // Both lines are in the file, so the second call added to it and did not start it over.
    EXPECT_EQ(b.lines(), s.deck.dataLines) << transcript.join(u'\n').toStdString();
}
