/*
 * Draws answer sheets from a form text and a deck text, then measures pixels, decodes the printed
 * codes and inspects the written files. The first two tests call PageScanner directly and look at
 * the grey image it returns. The last two run the deck tool on files in a temporary folder and
 * judge it by exit code, output text and folder contents. All of them start from the same form and
 * deck texts, so an edit to either can shift bubble positions, page counts and expected manifest
 * lines together.
 */
#include <ZXing/ReadBarcode.h>
#include <gtest/gtest.h>
#include <tiffio.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <opencv2/imgcodecs.hpp>

#include "formdef/form_reader.h"
#include "scans/page_scanner.h"
#include "scans/pencil_marks.h"
#include "sim/deck.h"
#include "tests/support/gui_app.h"
#include "tests/support/tool_run.h"
#include "text/cp1254.h"
#include "text/textfile.h"

using namespace varnel;
using varnel::testing::runTool;

namespace {

// Answers on lines 2 to 6, a box on line 8, a barcode window on line 10, and a back side.
const QString kForm = QStringLiteral(
    "20=48=5=D=*= =\n"
    "02=06=01=05=1=Y=ABCDE=T0=Cevaplar=\n"
    "08=08=01=04=1=K=ABCD=W0=Kitapçık=\n"
    "10=10=01=08=1=D= =A0=Barkod=\n"
    "/02=03=01=03=1=Y=ABC=T0=Arka=\n");

const QString kDeck = QStringLiteral(
    "sheet marks of every kind\n"
    "barcode 12345678\n"
    "02: F\n"
    "03: .9\n"
    "04: ..F\n"
    "05: ...F\n"
    "06: 3\n"
    "08: .F\n"
    "mark partial 60 4:3\n"
    "mark tick 5:4\n"
    "mark erased 6:1\n"
    "stray 7.5:2.5\n"
    "back\n"
    "02: .F\n"
    "sheet fed the wrong way, then again\n"
    "page upside-down twice\n"
    "02: ....F\n");

const QString kDeckTool = QStringLiteral(VARNEL_BINARY_DIR "/sim/varnel-deck");

FormDefinition form() {
    return parseFormDefinition(splitTextLines(kForm));
}

// Needs kDeck to parse, because the result is dereferenced straight away. Each call parses afresh,
// so a test can change the sheet it took without affecting another test.
sim::Deck deck() {
    return *sim::parseDeck(kDeck).deck;
}

// The form goes in twice, as the parsed definition and as its text in code page 1254. The name
// "deneme" is the one the QR code is expected to carry.
scans::PageScanner scanner(int dpi = 200) {
    varnel::testing::guiApp();
    scans::ScanOptions options;
    options.dpi = dpi;
    return scans::PageScanner(form(), QStringLiteral("deneme"), toCp1254(kForm), options);
}

// The darkness inside a bubble's outline, as a level 0..15 against white paper and black.
double levelInside(const QImage& page, const sheet::SheetGeometry& g, int line, int position,
                   int dpi) {
    const sheet::PointMm c = g.cellCentre(line, position);
    // Millimetres become pixels at dpi / 25.4, about 7.87 per mm at 200 dpi. The radii shrink to
    // 80 % to keep the bubble's printed outline out of the average.
    const double k = dpi / 25.4, rx = g.bubbleWidth / 2 * 0.8 * k,
                 ry = g.bubbleHeight / 2 * 0.8 * k;
    double sum = 0;
    int n = 0;
    for (int y = int(c.y * k - ry); y <= int(c.y * k + ry); ++y)
        for (int x = int(c.x * k - rx); x <= int(c.x * k + rx); ++x) {
            const double u = (x - c.x * k) / rx, v = (y - c.y * k) / ry;
            // The loops walk the bounding box; its corners lie outside the ellipse and must not
            // dilute the average with bare paper.
            if (u * u + v * v > 1) continue;
            // White adds 0 and black 255. Indexing the scan line by x needs an image of one byte
            // per pixel.
            sum += 255 - page.constScanLine(y)[x];
            ++n;
        }
    // A mean darkness of 153, for example, gives 153 / 255 * 15 = level 9.
    return sum / n / 255 * 15;
}

// ZXing reads the image's own memory, so the row length is passed beside the width: Qt pads rows
// to four bytes, and a grey page 827 pixels wide has rows of 828. Naming one format picks between
// the barcode and the QR code on the same page. An empty string means that no valid code was
// found.
QString readCode(const QImage& page, ZXing::BarcodeFormat format) {
    const ZXing::Result r =
        ZXing::ReadBarcode({page.constBits(), page.width(), page.height(), ZXing::ImageFormat::Lum,
                            static_cast<int>(page.bytesPerLine())},
                           ZXing::DecodeHints().setFormats(format));
    return r.isValid() ? QString::fromStdWString(r.text()) : QString();
}

// A file that cannot be opened gives an empty array, the same as an empty file.
QByteArray readBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

// Each bubble is as dark as its level, whatever shape the mark has; the barcode and the QR
// code read back.
TEST(ScannedPages, MarksAreAsDarkAsTheirLevels) {
    scans::PageScanner s = scanner();
    ASSERT_TRUE(s.error().isEmpty()) << s.error().toStdString();
    const sheet::SheetGeometry& g = s.geometry();
    const QImage page = s.markedPage(deck().sheets[0], 0, 7);
    struct Case {
        const char* what;
        int line, position;
        double low, high;
    };
    // Each band allows for the shape of its mark. Sixty per cent of a level 15 fill averages about
    // 9, the middle of 7 to 11, while a tick covers too little for a narrow band. The tick's floor
    // of 1.5 is the empty bubble's ceiling, which keeps the two apart.
    const Case cases[] = {
        {"a fill of level 15", 2, 1, 13.5, 15},    {"a fill of level 9", 3, 2, 8, 10},
        {"60 % of a bubble filled", 4, 3, 7, 11},  {"a tick", 5, 4, 1.5, 8},
        {"an erased mark of level 3", 6, 1, 2, 4}, {"an empty bubble", 2, 2, 0, 1.5},
        {"the box's mark", 8, 2, 13.5, 15},
    };
    for (const Case& c : cases) {
        const double level = levelInside(page, g, c.line, c.position, 200);
        EXPECT_GE(level, c.low) << c.what;
        EXPECT_LE(level, c.high) << c.what;
    }
    // The stray dot lies between the bubbles of lines 7 and 8, positions 2 and 3.
    const sheet::PointMm between{(g.cellCentre(7, 2).x + g.cellCentre(7, 3).x) / 2,
                                 (g.cellCentre(7, 2).y + g.cellCentre(8, 2).y) / 2};
    // The deck's "stray 7.5:2.5" is halfway between cells, hence the averages above; bare paper
    // would be far brighter than 100 of 255.
    EXPECT_LT(page.pixelColor(int(between.x * 200 / 25.4), int(between.y * 200 / 25.4)).value(),
              100);
    EXPECT_EQ(readCode(page, ZXing::BarcodeFormat::Code128), QStringLiteral("12345678"));
    EXPECT_TRUE(readCode(page, ZXing::BarcodeFormat::QRCode).startsWith(u"VARNEL|1|deneme|"));
    // The back side carries its own mark and its own code.
    const QImage back = s.markedPage(deck().sheets[0], 1, 7);
    EXPECT_GE(levelInside(back, g, 2, 2, 200), 13.5);
    EXPECT_TRUE(readCode(back, ZXing::BarcodeFormat::QRCode).contains(u"|B|"));
}

TEST(ScannedPages, PagesThatMustNotReadAreMadeAsTheDeckSays) {
    scans::PageScanner s = scanner(100);
    sim::DeckSheet sheet = deck().sheets[0];
    // The reference for the comparisons below. The last argument stays 1 throughout, so that only
    // the page flags differ between the images.
    const QImage upright = s.markedPage(sheet, 0, 1);

    sheet.page.upsideDown = true;
    // Mirroring both ways is a half turn, and the match has to be exact to the pixel.
    EXPECT_EQ(s.markedPage(sheet, 0, 1), upright.mirrored(true, true));
    // Clearing the flags between cases keeps each fault on its own.
    sheet.page = {};
    sheet.page.cut = true;
    EXPECT_EQ(s.markedPage(sheet, 0, 1), upright.copy(0, 0, upright.width(), upright.height() / 2));
    sheet.page = {};
    sheet.page.otherForm = true;
    EXPECT_TRUE(readCode(s.markedPage(sheet, 0, 1), ZXing::BarcodeFormat::QRCode)
                    .startsWith(u"VARNEL|1|baska-form|"));
    sheet.page = {};
    sheet.page.blank = true;
    const QImage blank = s.markedPage(sheet, 0, 1);
    int dark = 0;
    for (int y = 0; y < blank.height(); ++y)
        for (int x = 0; x < blank.width(); ++x) dark += blank.constScanLine(y)[x] < 250;
    // Not even the form's outlines or the QR code may appear on a blank page; values of 250 and
    // above still count as white.
    EXPECT_EQ(dark, 0);
}

// Every set gives its file kind, named in scan order, the same bytes for the same seed; the
// manifest names the deck's sheet and side of every file.
TEST(ScannedPages, EachDistortionSetGivesItsFilesAndTheSameBytesAgain) {
    QTemporaryDir dir;
    const QString formPath = dir.filePath(QStringLiteral("deneme.fmt"));
    const QString deckPath = dir.filePath(QStringLiteral("deste.txt"));
    ASSERT_TRUE(writeTextLines(formPath, splitTextLines(kForm)));
    ASSERT_TRUE(writeTextLines(deckPath, splitTextLines(kDeck)));
    struct Set {
        const char* name;
        const char* extension;
        QByteArray magic;
        double borderMm;
    };
    // The leading bytes are the signatures of PNG, JPEG and little-endian TIFF, so the content is
    // checked and not just the extension. The border is the width added on each side of the page.
    const Set sets[] = {{"clean", "png", "\x89PNG", 0},
                        {"scanner", "jpg", "\xFF\xD8\xFF", 10},
                        {"bilevel", "tif", "II*", 10},
                        {"phone", "jpg", "\xFF\xD8\xFF", 0}};
    for (const Set& set : sets) {
        QByteArray first[6];
        int run = 0;
        // The first two runs share a seed and must agree; the third has another seed. Each run
        // writes to a folder of its own, since the tool refuses one that already holds files.
        for (const char* seed : {"5", "5", "6"}) {
            const QString out =
                dir.filePath(QStringLiteral("%1-%2").arg(QString::fromLatin1(set.name)).arg(++run));
            const auto r =
                runTool(kDeckTool, {QStringLiteral("--pages"), out, QStringLiteral("--form"),
                                    formPath, QStringLiteral("--dpi"), QStringLiteral("150"),
                                    QStringLiteral("--distort"), QString::fromLatin1(set.name),
                                    QStringLiteral("--seed"), QString::fromLatin1(seed), deckPath});
            ASSERT_EQ(r.exitCode, 0) << set.name << ": " << r.err.toStdString();
            EXPECT_EQ(r.out, QStringLiteral("6 sayfa: ") + out + u'\n');
            const QString ext = QString::fromLatin1(set.extension);
            QStringList names;
            for (const char* n : {"0001-a", "0001-b", "0002-a", "0002-b", "0003-a", "0003-b"})
                names << QString::fromLatin1(n) + u'.' + ext;
            // entryList sorts by name, which puts the numbered pages ahead of pages.txt.
            EXPECT_EQ(QDir(out).entryList(QDir::Files),
                      names + QStringList{QStringLiteral("pages.txt")});
            // The number in the file name counts scans and the one in the manifest counts deck
            // sheets: 0002 and 0003 are both sheet 2, which was fed twice.
            EXPECT_EQ(QString::fromUtf8(readBytes(out + QStringLiteral("/pages.txt"))),
                      QStringList({names[0] + QStringLiteral(" sheet 1 front"),
                                   names[1] + QStringLiteral(" sheet 1 back"),
                                   names[2] + QStringLiteral(" sheet 2 front upside-down twice"),
                                   names[3] + QStringLiteral(" sheet 2 back upside-down twice"),
                                   names[4] + QStringLiteral(" sheet 2 front upside-down twice"),
                                   names[5] + QStringLiteral(" sheet 2 back upside-down twice")})
                              .join(u'\n') +
                          u'\n');
            for (int k = 0; k < 6; ++k) {
                const QByteArray bytes = readBytes(out + u'/' + names[k]);
                EXPECT_TRUE(bytes.startsWith(set.magic)) << set.name;
                // The first run with seed 5 fills the array and the second is compared with it.
                // The seed is wrapped in std::string because comparing two char pointers would
                // compare addresses.
                if (std::string(seed) == "5" && first[k].isEmpty()) {
                    first[k] = bytes;
                } else if (std::string(seed) == "5") {
                    // Plain EXPECT_TRUE keeps whole image files out of the failure message.
                    EXPECT_TRUE(bytes == first[k]) << set.name << " " << names[k].toStdString();
                } else if (std::string(set.name) != "clean") {
                    // The clean set is left out, as it is the undistorted page and a new seed need
                    // not change it.
                    EXPECT_FALSE(bytes == first[k]) << set.name << " " << names[k].toStdString();
                }
            }
            // The page at 150 dpi, with the scanner's border round it.
            const double px = 150 / 25.4;
            // At 150 dpi, 210 mm is 1240 pixels and a 10 mm border is 59, so a bordered page is
            // 1240 + 2 * 59 = 1358 wide. Page and border are rounded separately.
            const int width = static_cast<int>(std::lround(210 * px)) +
                              2 * static_cast<int>(std::lround(set.borderMm * px));
            if (std::string(set.name) == "bilevel") {
                // The tags are read through libtiff, because a decoded image would no longer show
                // the compression or the one-bit samples.
                TIFF* tiff = TIFFOpen(qPrintable(out + u'/' + names[0]), "r");
                ASSERT_TRUE(tiff);
                // TIFFGetField writes through these pointers, so the types must match the tags: 16
                // bits for compression and sample size, 32 for the width.
                uint16_t compression = 0, bits = 0;
                uint32_t w = 0;
                TIFFGetField(tiff, TIFFTAG_COMPRESSION, &compression);
                TIFFGetField(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
                TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &w);
                TIFFClose(tiff);
                EXPECT_EQ(compression, COMPRESSION_CCITTFAX4);
                EXPECT_EQ(bits, 1);
                EXPECT_EQ(static_cast<int>(w), width);
            } else {
                const cv::Mat img =
                    cv::imread(qPrintable(out + u'/' + names[0]), cv::IMREAD_GRAYSCALE);
                EXPECT_EQ(img.cols, width) << set.name;
            }
        }
    }
    // A clean scan is the printed page as it is: the second scan of a sheet fed twice is the
    // first.
    const QString clean = dir.filePath(QStringLiteral("twice"));
    ASSERT_EQ(
        runTool(kDeckTool, {QStringLiteral("--pages"), clean, QStringLiteral("--form"), formPath,
                            QStringLiteral("--dpi"), QStringLiteral("100"), deckPath})
            .exitCode,
        0);
    EXPECT_EQ(readBytes(clean + QStringLiteral("/0002-a.png")),
              readBytes(clean + QStringLiteral("/0003-a.png")));
}

TEST(ScannedPages, RefusesWhatItCannotUseAndWritesNoPage) {
    QTemporaryDir dir;
    const QString formPath = dir.filePath(QStringLiteral("deneme.fmt"));
    const QString deckPath = dir.filePath(QStringLiteral("deste.txt"));
    const QString badDeck = dir.filePath(QStringLiteral("bozuk.txt"));
    const QString tall = dir.filePath(QStringLiteral("uzun.fmt"));
    ASSERT_TRUE(writeTextLines(formPath, splitTextLines(kForm)));
    ASSERT_TRUE(writeTextLines(deckPath, splitTextLines(kDeck)));
    // Levels are hex digits, so G is the first letter past the range.
    ASSERT_TRUE(writeTextLines(badDeck, {QStringLiteral("sheet"), QStringLiteral("02: G")}));
    ASSERT_TRUE(writeTextLines(
        tall, {QStringLiteral("150=48=5=D=*= ="), QStringLiteral("01=99=01=05=1=Y=ABCDE=T0=x=")}));
    const QString used = dir.filePath(QStringLiteral("dolu"));
    ASSERT_TRUE(QDir().mkpath(used));
    // Stands for a user's own file, which has to survive the refused run.
    ASSERT_TRUE(writeTextLines(used + QStringLiteral("/0001-a.png"), {QStringLiteral("mine")}));
    const QString out = dir.filePath(QStringLiteral("sayfalar"));
    struct Case {
        const char* what;
        QStringList args;
        int status;
        QString says;
    };
    // The list ends in --form, so each case that extends it must give the form's path first.
    const QStringList page{QStringLiteral("--pages"), out, QStringLiteral("--form")};
    // Status 2 goes with a bad option value, status 1 with a folder, deck or form that cannot be
    // used.
    const Case cases[] = {
        {"a folder with files",
         {QStringLiteral("--pages"), used, QStringLiteral("--form"), formPath, deckPath},
         1,
         QStringLiteral("boş değil")},
        {"an unknown set",
         page + QStringList{formPath, QStringLiteral("--distort"), QStringLiteral("fax"), deckPath},
         2, QStringLiteral("clean, scanner, bilevel, phone")},
        {"a dpi too low",
         page + QStringList{formPath, QStringLiteral("--dpi"), QStringLiteral("50"), deckPath}, 2,
         QStringLiteral("--dpi 100 ile 600")},
        {"a bad deck", page + QStringList{formPath, badDeck}, 1,
         QStringLiteral("line 2: 'G' is no level digit")},
        {"no deck", page + QStringList{formPath, dir.filePath(QStringLiteral("yok.txt"))}, 1,
         QStringLiteral("yok.txt okunamadı.")},
        {"a form too long for the page", page + QStringList{tall, deckPath}, 1,
         QStringLiteral("150 okuma satırı")},
    };
    for (const Case& c : cases) {
        const auto r = runTool(kDeckTool, c.args);
        EXPECT_EQ(r.exitCode, c.status) << c.what;
        EXPECT_TRUE(r.err.contains(c.says)) << c.what << ": " << r.err.toStdString();
        // A folder that was never created lists as empty too, so either outcome passes.
        EXPECT_TRUE(QDir(out).entryList(QDir::Files).isEmpty()) << c.what;
        QDir(out).removeRecursively();
    }
    // writeTextLines ends the line with CR LF, so these are the bytes of the untouched file.
    EXPECT_EQ(readBytes(used + QStringLiteral("/0001-a.png")), QByteArray("mine\r\n"));
}
