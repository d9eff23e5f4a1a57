#pragma once
// The codes printed or stuck on a page, read with ZXing from the part of the image where the
// sheet has them: the sheet's QR code, and the bar codes of its barcode windows (Code 128,
// Code 39, Interleaved 2 of 5 or QR).

#include <QString>
#include <opencv2/core.hpp>
#include <optional>

#include "image/page_registration.h"
#include "sheet/sheet_geometry.h"

namespace varnel::image {

// The part of the image that shows a box of the sheet grown by `marginMm` on every side.
cv::Rect imageRect(const cv::Mat& grey, const Registration& r, const sheet::BoxMm& box,
                   double marginMm);

std::optional<QString> readSheetQr(const cv::Mat& grey, const Registration& r,
                                   const sheet::BoxMm& qr);
std::optional<QString> readBarcodeIn(const cv::Mat& grey, const Registration& r,
                                     const sheet::BoxMm& area);

}  // namespace varnel::image
