/*
 * Counts the pages of a file and decodes one of them to 8-bit grey, choosing the library by the
 * file name's suffix. PDF pages are first painted onto a device that draws nothing, to learn the
 * resolution of the scan inside, and then rendered at that resolution. The other formats go
 * through OpenCV and toGrey. Failures, OpenCV's exceptions among them, come back as an error text
 * beside an empty image or a count of 0. Nothing is kept between calls, so each call opens the
 * file anew.
 */
#include "image/page_file.h"

#include <poppler-qt6.h>

#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <algorithm>
#include <climits>
#include <memory>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <vector>

namespace varnel::image {
namespace {

bool isPdf(const QString& path) {
    return path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive);
}

bool isTiff(const QString& path) {
    return path.endsWith(QStringLiteral(".tif"), Qt::CaseInsensitive) ||
           path.endsWith(QStringLiteral(".tiff"), Qt::CaseInsensitive);
}

std::string localPath(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

QString unreadable() {
    return QStringLiteral("Dosya okunamadı (bozuk ya da desteklenmeyen görüntü)");
}

// A file whose header claims more pixels than any sheet scan has (A3 at 600 dpi is 70
// million) is not decoded: every worker would hold that much at once.
constexpr double kMaxPixels = 120e6;

// False when Qt can't tell the size, so such a file still goes to the decoder. The product is
// taken in double because two large int sides could overflow: 12000 x 10000 is exactly the limit
// and passes, 12001 x 10000 doesn't.
bool claimsTooMuch(const QString& path) {
    const QSize size = QImageReader(path).size();  // from the header, where Qt reads it
    return size.isValid() && double(size.width()) * double(size.height()) > kMaxPixels;
}

// A PDF that needs a password counts as one that can't be opened, so callers have a single null to
// check.
std::unique_ptr<Poppler::Document> openPdf(const QString& path) {
    std::unique_ptr<Poppler::Document> doc = Poppler::Document::load(path);
    if (!doc || doc->isLocked()) return nullptr;
    return doc;
}

// A paint device that draws nothing and keeps the resolution of the largest image painted on
// it: a scanned PDF page is one image of the sheet, and its dots an inch are the scan's.
class ImageResolution : public QPaintEngine {
  public:
    // Claiming all features keeps QPainter from emulating missing ones, which could resample an
    // image before drawImage sees its real pixels.
    ImageResolution() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }
    // drawImage gets its rectangle before the transform, so the current one has to be remembered
    // here for mapping it onto the page.
    void updateState(const QPaintEngineState& changed) override {
        if (changed.state() & QPaintEngine::DirtyTransform) transform_ = changed.transform();
    }
    void drawImage(const QRectF& r, const QImage& image, const QRectF& source,
                   Qt::ImageConversionFlags) override {
        // The device counts points: 72 to the inch.
        const QRectF onPage = transform_.mapRect(r);
        const double area = onPage.width() * onPage.height();
        // Only a strictly larger image replaces the one kept, so small logos or stamps don't
        // decide the resolution. The size test keeps the division below from a zero side.
        if (area <= largest_ || onPage.width() <= 0 || onPage.height() <= 0) return;
        largest_ = area;
        const QRectF pixels = source.isValid() ? source : QRectF(image.rect());
        // The lower of the two directions counts. An image of 1654 x 2339 pixels on 595 x 842
        // points gives 200.15 across and 200.01 down, so 200.01 is kept.
        dpi_ = std::min(pixels.width() / onPage.width(), pixels.height() / onPage.height()) * 72;
    }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawPath(const QPainterPath&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawPolygon(const QPoint*, int, PolygonDrawMode) override {}
    void drawLines(const QLineF*, int) override {}
    void drawLines(const QLine*, int) override {}
    void drawRects(const QRectF*, int) override {}
    void drawRects(const QRect*, int) override {}
    void drawEllipse(const QRectF&) override {}
    void drawEllipse(const QRect&) override {}
    void drawPoints(const QPointF*, int) override {}
    void drawPoints(const QPoint*, int) override {}
    void drawTextItem(const QPointF&, const QTextItem&) override {}
    void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override {}

    double dpi() const { return dpi_; }
    // In square points, and 0 when no image was painted, which pdfPageDpi then takes as a page
    // that isn't a scan.
    double largest() const { return largest_; }

  private:
    QTransform transform_;
    double largest_ = 0;
    double dpi_ = 0;
};

class PointsDevice : public QPaintDevice {
  public:
    explicit PointsDevice(QSizeF points) : points_(points) {}
    QPaintEngine* paintEngine() const override { return &engine_; }
    const ImageResolution& engine() const { return engine_; }

  protected:
    // Describes a page whose device unit is one point. Sizes are at least 1 so that a tiny page
    // doesn't make an empty device.
    int metric(PaintDeviceMetric m) const override {
        switch (m) {
            case PdmWidth:
                return std::max(1, int(points_.width()));
            case PdmHeight:
                return std::max(1, int(points_.height()));
            case PdmWidthMM:
                return std::max(1, int(points_.width() * 25.4 / 72));
            case PdmHeightMM:
                return std::max(1, int(points_.height() * 25.4 / 72));
            case PdmNumColors:
                return INT_MAX;
            case PdmDepth:
                return 32;
            case PdmDpiX:
            case PdmDpiY:
            case PdmPhysicalDpiX:
            case PdmPhysicalDpiY:
                // drawImage relies on this value: it divides pixels by device units and multiplies
                // by 72 to get dots an inch.
                return 72;
            case PdmDevicePixelRatio:
                return 1;
            case PdmDevicePixelRatioScaled:
                // Qt expects this ratio as an integer multiplied by its fixed scale, so a ratio of
                // 1 is the scale itself.
                return int(devicePixelRatioFScale());
        }
        return 0;
    }

  private:
    QSizeF points_;
    // Mutable because paintEngine() is const in QPaintDevice yet must return a pointer through
    // which the painter changes the engine.
    mutable ImageResolution engine_;
};

// The resolution to render a PDF page at: its largest image's when that image covers most of
// the page (a scan), the sheets' scanning resolution otherwise (a page printed to PDF).
double pdfPageDpi(Poppler::Document& doc, const Poppler::Page& page) {
    const QSizeF points = page.pageSizeF();
    if (points.width() < 1 || points.height() < 1) return kPdfDpi;
    PointsDevice device(points);
    // renderToPainter needs the QPainter backend. The switch belongs to the whole document, so it
    // is set back to Splash afterwards for the renderToImage in readPage.
    doc.setRenderBackend(Poppler::Document::QPainterBackend);
    {
        // The block ends the painter before the engine's findings are read and before the device
        // goes away.
        QPainter painter(&device);
        page.renderToPainter(&painter, 72, 72);
    }
    doc.setRenderBackend(Poppler::Document::SplashBackend);
    const ImageResolution& seen = device.engine();
    // An A4 page of 595 x 842 points has 500,990 square points, so an image covering less than
    // 250,495 leaves the page at kPdfDpi.
    if (seen.largest() < 0.5 * points.width() * points.height()) return kPdfDpi;
    // Rounding turns 200.01 into 200. The clamp raises a 72 dpi scan to 100 and lowers a 1200 dpi
    // one to 600, which bounds the memory a page takes.
    return std::clamp(std::round(seen.dpi()), kPdfMinDpi, kPdfMaxDpi);
}

// An empty image passes through unchanged, so the caller tests for it once, afterwards. An image
// already in 8-bit grey shares its pixels with the result.
cv::Mat toGrey(const cv::Mat& m) {
    if (m.empty()) return m;
    cv::Mat grey;
    if (m.channels() == 1)
        grey = m;
    else if (m.channels() == 3)
        cv::cvtColor(m, grey, cv::COLOR_BGR2GRAY);
    else
        cv::cvtColor(m, grey, cv::COLOR_BGRA2GRAY);
    if (grey.depth() != CV_8U) {
        cv::Mat eight;
        // 65535 / 257 is 255, so the full 16-bit range maps onto the 8-bit one. Other depths keep
        // their values, and convertTo saturates those outside 0 to 255.
        const double scale = grey.depth() == CV_16U ? 1.0 / 257 : 1.0;
        grey.convertTo(eight, CV_8U, scale);
        grey = eight;
    }
    return grey;
}

}  // namespace

bool isPageFileName(const QString& name) {
    static const char* const kSuffixes[] = {".png", ".jpg", ".jpeg", ".tif", ".tiff", ".pdf"};
    for (const char* s : kSuffixes)
        if (name.endsWith(QLatin1String(s), Qt::CaseInsensitive)) return true;
    return false;
}

PageCount countPages(const QString& path) {
    if (!QFileInfo(path).isFile()) return {0, QStringLiteral("Dosya bulunamadı")};
    try {
        if (isPdf(path)) {
            const std::unique_ptr<Poppler::Document> doc = openPdf(path);
            if (!doc || doc->numPages() < 1) return {0, unreadable()};
            return {doc->numPages(), {}};
        }
        if (isTiff(path)) {
            // imcount gives 0 for a file it can't read as an image, which becomes the error below.
            const std::size_t n = cv::imcount(localPath(path), cv::IMREAD_GRAYSCALE);
            if (n < 1) return {0, unreadable()};
            return {static_cast<int>(n), {}};
        }
        // A single-page image: its header is enough to know it can be decoded.
        if (!cv::haveImageReader(localPath(path))) return {0, unreadable()};
        return {1, {}};
    } catch (const cv::Exception&) {
        return {0, unreadable()};
    }
}

// A page number outside the file ends as unreadable in each branch, so callers needn't check it
// against countPages first.
PageImage readPage(const QString& path, int page) {
    try {
        if (isPdf(path)) {
            const std::unique_ptr<Poppler::Document> doc = openPdf(path);
            if (!doc || page < 1 || page > doc->numPages()) return {{}, unreadable()};
            // Pages count from 1 here but from 0 in Poppler, and likewise in imreadmulti below.
            const std::unique_ptr<Poppler::Page> p = doc->page(page - 1);
            if (!p) return {{}, unreadable()};
            const double dpi = pdfPageDpi(*doc, *p);
            const QImage image =
                p->renderToImage(dpi, dpi).convertToFormat(QImage::Format_Grayscale8);
            if (image.isNull()) return {{}, unreadable()};
            // The view only borrows the QImage's buffer, hence the clone: the buffer is freed on
            // return. QImage pads its rows to 4 bytes, so the row step is passed on; 1654 pixels
            // take 1656 bytes.
            const cv::Mat view(image.height(), image.width(), CV_8UC1,
                               const_cast<uchar*>(image.constBits()),
                               static_cast<std::size_t>(image.bytesPerLine()));
            return {view.clone(), {}};
        }
        cv::Mat m;
        if (isTiff(path)) {
            std::vector<cv::Mat> mats;
            // Asks for one page only, so a long TIFF isn't decoded whole for each of its pages.
            if (cv::imreadmulti(localPath(path), mats, page - 1, 1, cv::IMREAD_GRAYSCALE) &&
                !mats.empty())
                m = mats.front();
        } else if (page == 1) {
            if (claimsTooMuch(path))
                return {{}, QStringLiteral("Görüntü bir cevap kağıdı taraması için çok büyük")};
            m = cv::imread(localPath(path), cv::IMREAD_GRAYSCALE);
        }
        m = toGrey(m);
        // Catches whatever left m empty above: a failed decode, a TIFF page past the end, or a
        // page other than 1 of a single image.
        if (m.empty() || m.cols < 16 || m.rows < 16) return {{}, unreadable()};
        return {m, {}};
    } catch (const cv::Exception&) {
        return {{}, unreadable()};
    }
}

}  // namespace varnel::image
