/*
 * Checks the finished PDF by running the varnel-form program as a user would. The pages are turned
 * into images and measured against the layout file the same run wrote, so drawing and layout
 * cannot drift apart unnoticed, and the QR code is read back with ZXing. Other tests check that
 * equal input gives equal bytes and that a refused command leaves no file behind.
 */
#include <ZXing/ReadBarcode.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <cmath>

#include "tests/support/pdf_pages.h"
#include "tests/support/tool_run.h"

using varnel::testing::runTool;

namespace {

const QString kForm = QStringLiteral(VARNEL_BINARY_DIR "/formdef/varnel-form");
constexpr int kDpi = 300;
// About 11.8 pixels to a millimetre, so one pixel is some 0.085 mm, well below the 0.3 mm allowed
// in the comparisons.
constexpr double kPxPerMm = kDpi / 25.4;

QJsonObject readJson(const QString& path) {
    QFile f(path);
    // EXPECT and not ASSERT, which can only be used in a function without a return value. An
    // unreadable file gives an empty object, and the caller's checks then fail.
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return QJsonDocument::fromJson(f.readAll()).object();
}

QByteArray readBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

std::vector<QImage> rasterise(const QString& pdf, const QString& prefix) {
    return varnel::testing::rasterise(pdf, prefix, kDpi);
}

bool dark(const QImage& img, int x, int y) {
    // Outside the page nothing is dark, so a search may start beyond the edge of the image.
    if (x < 0 || y < 0 || x >= img.width() || y >= img.height()) return false;
    // Reads one byte for each pixel, so the image must be 8-bit grey. The QR reader below relies
    // on the same format.
    return img.constScanLine(y)[x] < 160;
}

// From `from` mm away from the centre, towards it, the first dark pixel: the outer edge of
// what is drawn there, in mm from the page's corner (NaN when nothing is drawn).
double edge(const QImage& img, double cx, double cy, double dx, double dy, double from) {
    // Walks inwards one pixel at a time. Coming from outside, it meets the outline first, so a
    // letter printed inside a bubble does not disturb the result.
    for (double d = from; d >= 0; d -= 1 / kPxPerMm) {
        const int x = static_cast<int>(std::lround((cx + dx * d) * kPxPerMm));
        const int y = static_cast<int>(std::lround((cy + dy * d) * kPxPerMm));
        // One of dx and dy is 0; the edge is given on the axis along which the search moves.
        if (dark(img, x, y)) return (dx != 0 ? cx + dx * d : cy + dy * d);
    }
    // NaN carries on through the sums in around and fails every EXPECT_NEAR, so a missing bubble
    // is reported without a check of its own.
    return std::nan("");
}

struct Found {
    // x and y are the centre of what was found, not its corner, in millimetres like the layout.
    double x, y, width, height;
};

// What is drawn around a point: its left and right edges through the point's row, its top
// and bottom through its column, looked for from `reach` mm out.
Found around(const QImage& img, double cx, double cy, double reachX, double reachY) {
    const double l = edge(img, cx, cy, -1, 0, reachX), r = edge(img, cx, cy, 1, 0, reachX);
    const double t = edge(img, cx, cy, 0, -1, reachY), b = edge(img, cx, cy, 0, 1, reachY);
    return {(l + r) / 2, (t + b) / 2, r - l, b - t};
}

}  // namespace

// Every bubble's outline and every timing bar is printed where the layout file says, within
// 0.3 mm, on every sample form and both papers; the QR code reads back as the layout's text.
TEST(SheetPdf, PrintsEveryBubbleAndBarWhereTheLayoutSays) {
    QTemporaryDir dir;
    const QDir samples(QStringLiteral(VARNEL_SOURCE_DIR "/samples"));
    for (const QString& name : samples.entryList({QStringLiteral("*.fmt")})) {
        for (const QString& paper : {QStringLiteral("a4"), QStringLiteral("letter")}) {
            const QString base = dir.filePath(name + u'-' + paper);
            const auto run =
                runTool(kForm, {QStringLiteral("--sheet"), samples.filePath(name),
                                base + QStringLiteral(".pdf"), QStringLiteral("--page"), paper,
                                QStringLiteral("--exam"), QStringLiteral("Fizik 2026"),
                                QStringLiteral("--layout"), base + QStringLiteral(".json")});
            ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
            const QJsonObject layout = readJson(base + QStringLiteral(".json"));
            const std::vector<QImage> pages = rasterise(base + QStringLiteral(".pdf"), base);
            const QJsonArray sides = layout[u"sides"].toArray();
            // One page for each side; ASSERT, because the pages are indexed by side below.
            ASSERT_EQ(pages.size(), static_cast<std::size_t>(sides.size())) << name.toStdString();
            const double pageWidth = layout[u"pageWidth"].toDouble();
            const double w = layout[u"bubble"][u"width"].toDouble();
            const double h = layout[u"bubble"][u"height"].toDouble();
            const std::string what = (name + u' ' + paper).toStdString();
            for (qsizetype s = 0; s < sides.size(); ++s) {
                const QImage& img = pages[static_cast<std::size_t>(s)];
                // The size of the page comes first: if it were scaled, every position after it
                // would be wrong as well.
                ASSERT_NEAR(img.width() / kPxPerMm, pageWidth, 0.2) << what;
                const QJsonArray bubbles = sides[s][u"bubbles"].toArray();
                ASSERT_FALSE(bubbles.isEmpty());
                for (const QJsonValue& v : bubbles) {
                    const QJsonObject b = v.toObject();
                    const double x = b[u"x"].toDouble(), y = b[u"y"].toDouble();
                    // The outline's outer edge lies 0.11 mm outside the bubble's size, so starting
                    // 0.45 mm out leaves 0.34 mm. A bubble that is off by the 0.3 mm allowed is
                    // still met from outside. The start must also stay clear of the neighbouring
                    // outlines.
                    const Found f = around(img, x, y, w / 2 + 0.45, h / 2 + 0.45);
                    const std::string at = what + " window " +
                                           std::to_string(b[u"window"].toInt()) + " line " +
                                           std::to_string(b[u"line"].toInt()) + " position " +
                                           std::to_string(b[u"position"].toInt());
                    EXPECT_NEAR(f.x, x, 0.3) << at;
                    EXPECT_NEAR(f.y, y, 0.3) << at;
                    // The outline's outer edge: the bubble's size and half its pen.
                    EXPECT_NEAR(f.width, w + 0.22, 0.3) << at;
                    EXPECT_NEAR(f.height, h + 0.22, 0.3) << at;
                }
                for (const QJsonValue& v : layout[u"timingBars"].toArray()) {
                    const QJsonObject bar = v.toObject();
                    const double left = bar[u"left"].toDouble(), top = bar[u"top"].toDouble();
                    const double bw = bar[u"width"].toDouble(), bh = bar[u"height"].toDouble();
                    // Looked for from half a pitch out, inside the bar's own gap.
                    const Found f =
                        around(img, left + bw / 2, top + bh / 2, bw / 2 + 0.5, bh / 2 + 0.5);
                    const std::string at = what + " bar " + std::to_string(bar[u"line"].toInt());
                    EXPECT_NEAR(f.x, left + bw / 2, 0.3) << at;
                    EXPECT_NEAR(f.y, top + bh / 2, 0.3) << at;
                    EXPECT_NEAR(f.width, bw, 0.3) << at;
                    EXPECT_NEAR(f.height, bh, 0.3) << at;
                }
                // The length of a row in bytes is passed on because QImage pads rows to a multiple
                // of four: a Letter page is 2550 pixels wide, but its rows take 2552 bytes.
                // Without it each row would be read slightly shifted.
                const ZXing::Result qr = ZXing::ReadBarcode(
                    {img.constBits(), img.width(), img.height(), ZXing::ImageFormat::Lum,
                     static_cast<int>(img.bytesPerLine())},
                    ZXing::DecodeHints().setFormats(ZXing::BarcodeFormat::QRCode));
                ASSERT_TRUE(qr.isValid()) << what;
                EXPECT_EQ(QString::fromStdWString(qr.text()), sides[s][u"qrText"].toString())
                    << what;
            }
        }
    }
}

TEST(SheetPdf, SameFormAndOptionsGiveTheSameBytes) {
    QTemporaryDir dir;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The PDF holds its time of creation, which would differ between two runs. This variable fixes
    // it, and the last check shows that the program took it over.
    env.insert(QStringLiteral("SOURCE_DATE_EPOCH"), QStringLiteral("1767225600"));
    const QString form = QStringLiteral(VARNEL_SOURCE_DIR "/samples/deneme.fmt");
    QByteArray first;
    for (int run = 0; run < 2; ++run) {
        // The two runs write to different names, so the name of the file must not get into its
        // content either.
        const QString pdf = dir.filePath(QStringLiteral("%1.pdf").arg(run));
        const auto r = runTool(kForm,
                               {QStringLiteral("--sheet"), form, pdf, QStringLiteral("--title"),
                                QStringLiteral("Deneme Sınavı"), QStringLiteral("--blank-check")},
                               env);
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(r.out, QStringLiteral("3 sayfa, 1017 yuvarlak: ") + pdf + u'\n');
        // Compared below with == inside EXPECT_TRUE, so a failure does not print two whole PDFs.
        const QByteArray bytes = readBytes(pdf);
        if (run == 0)
            first = bytes;
        else
            EXPECT_TRUE(bytes == first);
    }
    EXPECT_TRUE(first.contains("/CreationDate (D:20260101000000"));
}

// A form the sheet cannot be made of, or a command line it cannot use: a message, exit status
// 1 (2 for the command line), and no file written.
TEST(SheetPdf, RefusesWithAMessageAndWritesNoFile) {
    QTemporaryDir dir;
    // The file is closed when f goes out of scope on return, so its bytes are on disk before the
    // program is started.
    auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return dir.filePath(name);
    };
    const QString tall = write(QStringLiteral("uzun.fmt"),
                               "155=48=5=D=*= =\r\n01=150=01=05=1=Y=ABCDE=T0=Cevaplar=\r\n");
    const QString none = write(QStringLiteral("bos.fmt"), "40=48=5=D=*= =\r\n");
    const QString sinav = QStringLiteral(VARNEL_SOURCE_DIR "/samples/sinav.fmt");
    const QString pdf = dir.filePath(QStringLiteral("out.pdf"));
    // Each case asks for a layout file too, as a refusal must leave neither of the two.
    const QString json = dir.filePath(QStringLiteral("out.json"));
    struct Case {
        const char* name;
        QStringList args;
        int status;
        QString says;
    };
    const Case cases[] = {
        {"too many lines", {tall, pdf}, 1, QStringLiteral("155 okuma satırı A4 sayfanın")},
        {"no window", {none, pdf}, 1, QStringLiteral("Formda kağıttan okunan pencere yok")},
        {"unreadable form",
         {dir.filePath(QStringLiteral("yok.fmt")), pdf},
         1,
         QStringLiteral("yok.fmt okunamadı.")},
        {"a PDF over the form", {sinav, sinav}, 1, QStringLiteral("ayrı dosyalar olmalıdır")},
        {"an exam name too long for the QR code",
         {sinav, pdf, QStringLiteral("--exam"), QString(200, u'Ş')},
         1,
         QStringLiteral("QR koduna sığmayacak kadar uzun")},
        {"an unknown paper",
         {sinav, pdf, QStringLiteral("--page"), QStringLiteral("a5")},
         2,
         QStringLiteral("Kağıt boyu a4 ya da letter olur: a5")},
        {"no PDF named", {sinav}, 2, QStringLiteral("Bir form ve bir PDF dosyası gerekir.")},
    };
    for (const Case& c : cases) {
        // The layout option comes after the case's own arguments, so the cases with a missing PDF
        // name still lack it.
        const auto r = runTool(kForm, QStringList{QStringLiteral("--sheet")} + c.args +
                                          QStringList{QStringLiteral("--layout"), json});
        EXPECT_EQ(r.exitCode, c.status) << c.name;
        EXPECT_TRUE(r.err.contains(c.says)) << c.name << ": " << r.err.toStdString();
        // The cases share these paths, so a file left by one would also fail those after it.
        EXPECT_FALSE(QFile::exists(pdf)) << c.name;
        EXPECT_FALSE(QFile::exists(json)) << c.name;
    }
    // For the case that names the form as its own PDF, the checks on out.pdf say nothing. The
    // sample must still begin as a form, not as a PDF.
    EXPECT_EQ(readBytes(sinav).left(4), QByteArray("63=4"));
}
