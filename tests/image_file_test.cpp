// Page files decoded for the reader: a scanned PDF page comes out at its scan's resolution,
// a page printed to PDF (no image covering it) at the sheets' scanning resolution.

#include <gtest/gtest.h>

#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include "image/page_file.h"
#include "tests/support/gui_app.h"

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
