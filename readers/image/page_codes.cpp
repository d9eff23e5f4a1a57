/*
 * Turns boxes given in sheet millimetres into pixel rectangles of a registered page and hands
 * those parts to ZXing. Both readers take the same path, imageRect and then decode, with their own
 * margin and code formats. An empty optional means that the part was too small or held no valid
 * code.
 */
#include "image/page_codes.h"

// Must stand before the ZXing include: it makes text() give UTF-8 in a std::string, which
// fromStdString expects.
#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

#include <algorithm>
#include <cmath>

namespace varnel::image {
namespace {

std::optional<QString> decode(const cv::Mat& grey, const cv::Rect& rect,
                              ZXing::BarcodeFormats formats) {
    // Also stops the empty rectangle imageRect returns for a box off the image.
    if (rect.width < 8 || rect.height < 8) return std::nullopt;
    const cv::Mat part = grey(rect);
    ZXing::DecodeHints hints;
    hints.setFormats(formats);
    hints.setTryHarder(true);
    hints.setTryRotate(true);
    const ZXing::ImageView view(part.data, part.cols, part.rows, ZXing::ImageFormat::Lum,
                                static_cast<int>(part.step));
    const ZXing::Result result = ZXing::ReadBarcode(view, hints);
    if (!result.isValid()) return std::nullopt;
    return QString::fromStdString(result.text());
}

}  // namespace

cv::Rect imageRect(const cv::Mat& grey, const Registration& r, const sheet::BoxMm& box,
                   double marginMm) {
    double x0 = 1e18, y0 = 1e18, x1 = -1e18, y1 = -1e18;
    const sheet::BoxMm g{box.left - marginMm, box.top - marginMm, box.width + 2 * marginMm,
                         box.height + 2 * marginMm};
    // On a turned or skewed page any of the four corners can be the outermost.
    for (const sheet::PointMm& c :
         {sheet::PointMm{g.left, g.top}, sheet::PointMm{g.right(), g.top},
          sheet::PointMm{g.left, g.bottom()}, sheet::PointMm{g.right(), g.bottom()}}) {
        const cv::Point2d p = r.toPx(c);
        x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x),
        y1 = std::max(y1, p.y);
    }
    const cv::Rect all(0, 0, grey.cols, grey.rows);
    // Corners that came out as NaN leave the start values in place and are refused here too.
    if (!(x0 < grey.cols && y0 < grey.rows && x1 >= 0 && y1 >= 0)) return {};
    // Clamped before the casts, as a double beyond int's range has no defined conversion. A box
    // from -40 to 100 becomes -1 to 100, and the intersection below cuts it to 0 to 100.
    x0 = std::max(x0, -1.0), y0 = std::max(y0, -1.0);
    x1 = std::min(x1, double(grey.cols) + 1), y1 = std::min(y1, double(grey.rows) + 1);
    const cv::Rect rect(int(std::floor(x0)), int(std::floor(y0)), int(std::ceil(x1 - x0)),
                        int(std::ceil(y1 - y0)));
    return rect & all;
}

std::optional<QString> readSheetQr(const cv::Mat& grey, const Registration& r,
                                   const sheet::BoxMm& qr) {
    return decode(grey, imageRect(grey, r, qr, 2.5), ZXing::BarcodeFormat::QRCode);
}

std::optional<QString> readBarcodeIn(const cv::Mat& grey, const Registration& r,
                                     const sheet::BoxMm& area) {
    return decode(grey, imageRect(grey, r, area, 1.5),
                  ZXing::BarcodeFormat::Code128 | ZXing::BarcodeFormat::Code39 |
                      ZXing::BarcodeFormat::ITF | ZXing::BarcodeFormat::QRCode);
}

}  // namespace varnel::image
