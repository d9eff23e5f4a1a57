/*
 * Turns a scanner's raw bytes into a grey image. The parameters are checked first, because the row
 * loop relies on each line being long enough for its samples. Rows of 8-bit grey are copied whole;
 * other frames go sample by sample, with three samples weighed into one for colour.
 */
#include "image/scanner_frame.h"

#include <cstdint>
#include <cstring>

namespace varnel::image {

namespace {

int channels(const SANE_Parameters& p) {
    return p.format == SANE_FRAME_RGB ? 3 : 1;
}

// Sample `s` of a line, scaled to 0..255.
int sample(const unsigned char* line, int depth, std::size_t s) {
    if (depth == 8) return line[s];
    if (depth == 16) {
        std::uint16_t v = 0;
        // The copy avoids a misaligned 16-bit read; the shift then keeps the high byte, so 0xABCD
        // gives 0xAB.
        std::memcpy(&v, line + 2 * s, 2);
        return v >> 8;
    }
    // The leftmost sample sits in the highest bit: sample 10 is bit 5 of byte 1.
    return (line[s / 8] >> (7 - s % 8)) & 1 ? 255 : 0;
}

}  // namespace

bool frameReadable(const SANE_Parameters& p) {
    if (p.format != SANE_FRAME_GRAY && p.format != SANE_FRAME_RGB) return false;
    if (p.depth != 1 && p.depth != 8 && p.depth != 16) return false;
    if (p.pixels_per_line <= 0 || p.bytes_per_line <= 0) return false;
    const std::size_t bits =
        std::size_t(p.pixels_per_line) * std::size_t(channels(p)) * std::size_t(p.depth);
    // Rounded up to whole bytes: ten 1-bit grey pixels need 2. Longer lines pass, and their
    // padding is skipped.
    return std::size_t(p.bytes_per_line) >= (bits + 7) / 8;
}

cv::Mat frameToGrey(const SANE_Parameters& p, const unsigned char* bytes, std::size_t size) {
    if (!frameReadable(p)) return {};
    const std::size_t stride = std::size_t(p.bytes_per_line);
    const int rows = int(size / stride);
    if (rows < 1) return {};
    const int width = p.pixels_per_line;
    cv::Mat page(rows, width, CV_8UC1);
    const bool grey = p.format == SANE_FRAME_GRAY;
    for (int y = 0; y < rows; ++y) {
        const unsigned char* line = bytes + std::size_t(y) * stride;
        uchar* out = page.ptr<uchar>(y);
        if (grey && p.depth == 8) {
            std::memcpy(out, line, std::size_t(width));
            continue;
        }
        for (int x = 0; x < width; ++x) {
            if (grey) {
                const int v = sample(line, p.depth, std::size_t(x));
                // A 1-bit grey sample is set for black.
                out[x] = uchar(p.depth == 1 ? 255 - v : v);
                continue;
            }
            const std::size_t s = std::size_t(x) * 3;
            const int r = sample(line, p.depth, s), g = sample(line, p.depth, s + 1),
                      b = sample(line, p.depth, s + 2);
            // The weights add up to 1000 and the 500 rounds to nearest, so white stays 255.
            out[x] = uchar((299 * r + 587 * g + 114 * b + 500) / 1000);
        }
    }
    return page;
}

}  // namespace varnel::image
