// Page files decoded for the reader: a scanned PDF page comes out at its scan's resolution,
// a page printed to PDF (no image covering it) at the sheets' scanning resolution; a garbled
// page, or one whose header claims a huge image, is a page that does not read, with its
// reason.

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <cstdint>

#include "formdef/form_reader.h"
#include "image/page_file.h"
#include "image/page_reading.h"
#include "sheet/sheet_code.h"
#include "tests/support/gui_app.h"
#include "text/cp1254.h"
#include "text/textfile.h"

using namespace varnel;

namespace {

// An A4 page of one PDF file: the picture drawn over the whole page when it is not null, a
// frame of lines otherwise.
QString a4Pdf(const QTemporaryDir& dir, const QString& name, const QImage& picture) {
    const QString path = dir.filePath(name);
    QPdfWriter pdf(path);
    pdf.setResolution(72);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter p(&pdf);
    if (picture.isNull())
        p.drawRect(QRect(20, 20, pdf.width() - 40, pdf.height() - 40));
    else
        p.drawImage(QRect(0, 0, pdf.width(), pdf.height()), picture);
    return path;
}

std::uint32_t crc32(const QByteArray& bytes) {
    std::uint32_t c = 0xffffffffu;
    for (const char ch : bytes) {
        c ^= std::uint8_t(ch);
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1u)));
    }
    return ~c;
}

QByteArray bigEndian(std::uint32_t v) {
    QByteArray out(4, '\0');
    for (int k = 0; k < 4; ++k) out[k] = char(v >> (24 - 8 * k));
    return out;
}

QByteArray pngChunk(const QByteArray& type, const QByteArray& data) {
    return bigEndian(std::uint32_t(data.size())) + type + data + bigEndian(crc32(type + data));
}

}  // namespace

TEST(ImageFile, APdfPageIsRenderedAtTheResolutionOfItsScan) {
    varnel::testing::guiApp();
    const QTemporaryDir dir;
    // A4 is 8.27 x 11.69 inches.
    const struct {
        int scanDpi;  // 0: no scan, lines only
        int width;
    } cases[] = {{150, 1240}, {300, 2480}, {0, 1654}};
    for (const auto& c : cases) {
        QImage scan;
        if (c.scanDpi > 0) {
            scan = QImage(int(8.2677 * c.scanDpi), int(11.6929 * c.scanDpi),
                          QImage::Format_Grayscale8);
            scan.fill(200);
        }
        const QString path = a4Pdf(dir, QStringLiteral("%1.pdf").arg(c.scanDpi), scan);
        const image::PageImage page = image::readPage(path, 1);
        ASSERT_FALSE(page.grey.empty()) << c.scanDpi << ' ' << page.error.toStdString();
        EXPECT_NEAR(page.grey.cols, c.width, 3) << c.scanDpi;
        EXPECT_NEAR(page.grey.rows, c.width * 297.0 / 210, 5) << c.scanDpi;
    }
}

// A JPEG the fuzz target garbled: its corner marks gave a mapping that put points of the
// sheet nowhere, and the registration read the paper's white outside its image.
TEST(ImageFile, AGarbledPageIsAnErrorWithItsReason) {
    const QByteArray form =
        "63=48=5=D=*= =\r\n"
        "03=03=01=04=1=K=ABCD=T0=Kitapcik=\r\n"
        "05=44=01=05=1=Y=ABCDE=T0=Cevaplar 1-40=\r\n";
    const FormDefinition def = parseFormDefinition(splitTextLines(fromCp1254(form)));
    const sheet::SheetGeometry geometry = *sheet::layoutSheet(def).sheet;
    const image::PageExpect expect{&def, &geometry, QStringLiteral("sade"),
                                   sheet::formChecksum(form)};
    QFile input(
        QStringLiteral(VARNEL_SOURCE_DIR "/fuzz/corpus/image_page_fuzz/degenerate-mapping.bin"));
    ASSERT_TRUE(input.open(QIODevice::ReadOnly));
    const QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bozuk.jpg"));
    QFile page(path);
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write(input.readAll().mid(1));  // the fuzz target's first byte chose JPEG
    page.close();
    const image::PageReading r = image::readPageFile({path, 1}, expect);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.reason.isEmpty());
}

// A PNG of a few bytes whose header says 40,000 x 40,000 grey pixels: refused before it is
// decoded, so that no worker sets aside 1.6 GB for it.
TEST(ImageFile, AHeaderClaimingAHugeImageIsRefusedUndecoded) {
    const QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("dev.png"));
    QByteArray header = bigEndian(40000) + bigEndian(40000);
    header += QByteArray("\x08\x00\x00\x00\x00", 5);  // 8-bit grey, no interlace
    QFile png(path);
    ASSERT_TRUE(png.open(QIODevice::WriteOnly));
    png.write(QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) +
              pngChunk("IDAT", QByteArray("\x78\x9c\x03\x00\x00\x00\x00\x01", 8)) +
              pngChunk("IEND", {}));
    png.close();
    const image::PageImage page = image::readPage(path, 1);
    EXPECT_TRUE(page.grey.empty());
    EXPECT_EQ(page.error, QStringLiteral("Görüntü bir cevap kağıdı taraması için çok büyük"));
}
