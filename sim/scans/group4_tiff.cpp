/*
 * Packs a grey page to one bit a pixel, row by row, and lets libtiff compress it into a TIFF held
 * in memory. The callbacks share one Memory, passed as the client handle, so it must outlive the
 * TIFF handle. The finished bytes are taken only after TIFFClose, which still writes through them.
 */
#include "scans/group4_tiff.h"

#include <tiffio.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace varnel::scans {
namespace {

// libtiff writes through these into memory.
struct Memory {
    QByteArray bytes;
    // May lie past the end after a seek: a read there gives 0 bytes, a write fills the gap with
    // zeros.
    toff_t at = 0;
};

tsize_t readMemory(thandle_t h, tdata_t data, tsize_t size) {
    auto* m = static_cast<Memory*>(h);
    const tsize_t n =
        std::max<tsize_t>(0, std::min<tsize_t>(size, static_cast<tsize_t>(m->bytes.size()) -
                                                         static_cast<tsize_t>(m->at)));
    if (n > 0) std::memcpy(data, m->bytes.constData() + m->at, static_cast<std::size_t>(n));
    m->at += static_cast<toff_t>(n);
    return n;
}

tsize_t writeMemory(thandle_t h, tdata_t data, tsize_t size) {
    auto* m = static_cast<Memory*>(h);
    const auto end = static_cast<qsizetype>(m->at + static_cast<toff_t>(size));
    // Grows only when the write runs past the end, so going back to patch an earlier offset keeps
    // what follows it.
    if (end > m->bytes.size()) m->bytes.resize(end, '\0');
    std::memcpy(m->bytes.data() + m->at, data, static_cast<std::size_t>(size));
    m->at = static_cast<toff_t>(end);
    return size;
}

toff_t seekMemory(thandle_t h, toff_t offset, int whence) {
    auto* m = static_cast<Memory*>(h);
    if (whence == SEEK_SET)
        m->at = offset;
    else if (whence == SEEK_CUR)
        m->at += offset;
    else
        m->at = static_cast<toff_t>(m->bytes.size()) + offset;
    return m->at;
}

int closeMemory(thandle_t) {
    return 0;
}

toff_t sizeMemory(thandle_t h) {
    return static_cast<toff_t>(static_cast<Memory*>(h)->bytes.size());
}

// 0 means no mapping, so libtiff reads through readMemory instead.
int mapMemory(thandle_t, tdata_t*, toff_t*) {
    return 0;
}

void unmapMemory(thandle_t, tdata_t, toff_t) {}

}  // namespace

QByteArray group4Tiff(const unsigned char* grey, int width, int height, int stride, int dpi) {
    Memory memory;
    TIFF* tiff = TIFFClientOpen("page", "w", &memory, readMemory, writeMemory, seekMemory,
                                closeMemory, sizeMemory, mapMemory, unmapMemory);
    if (!tiff) return {};
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(width));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(height));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
    // A set bit is black, which the packing below relies on.
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(tiff, TIFFTAG_FILLORDER, FILLORDER_MSB2LSB);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, static_cast<uint32_t>(height));
    TIFFSetField(tiff, TIFFTAG_XRESOLUTION, static_cast<float>(dpi));
    TIFFSetField(tiff, TIFFTAG_YRESOLUTION, static_cast<float>(dpi));
    TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    std::vector<unsigned char> row(static_cast<std::size_t>((width + 7) / 8));
    bool ok = true;
    for (int y = 0; y < height && ok; ++y) {
        // The loop only sets bits, so the last row's black must be cleared first. With width 11, x
        // = 10 sets 0x20 in byte 1, and the five spare bits stay white.
        std::fill(row.begin(), row.end(), 0);
        const unsigned char* line = grey + static_cast<std::ptrdiff_t>(y) * stride;
        for (int x = 0; x < width; ++x)
            if (line[x] < 128)
                row[static_cast<std::size_t>(x / 8)] |= static_cast<unsigned char>(0x80 >> (x % 8));
        ok = TIFFWriteScanline(tiff, row.data(), static_cast<uint32_t>(y), 0) == 1;
    }
    // Closed on failure too, to free the handle.
    TIFFClose(tiff);
    return ok ? memory.bytes : QByteArray();
}

}  // namespace varnel::scans
