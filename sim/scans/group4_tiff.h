#pragma once
// A bilevel page as a TIFF file with CCITT group 4 compression (libtiff), as sheet-feeder
// scanners save black-and-white scans.

#include <QByteArray>

namespace varnel::scans {

// `grey` holds `height` rows of `width` bytes, `stride` apart; a byte below 128 is black.
// Empty when libtiff fails.
QByteArray group4Tiff(const unsigned char* grey, int width, int height, int stride, int dpi);

}  // namespace varnel::scans
