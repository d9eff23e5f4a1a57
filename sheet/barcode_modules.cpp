/*
 * Turns text into bar code modules through ZXing's MultiFormatWriter and copies the result into
 * plain vectors, so callers need no ZXing types. A text that ZXing refuses comes back as nullopt,
 * never as an exception.
 */
#include "sheet/barcode_modules.h"

#include <ZXing/BarcodeFormat.h>
#include <ZXing/BitMatrix.h>
#include <ZXing/CharacterSet.h>
#include <ZXing/MultiFormatWriter.h>

#include <exception>

namespace varnel::sheet {

std::optional<ModuleMatrix> qrModules(const QString& text) {
    try {
        ZXing::MultiFormatWriter writer(ZXing::BarcodeFormat::QRCode);
        // 4 is on ZXing's own scale of 0 to 8, where it selects level M for a QR code.
        writer.setEncoding(ZXing::CharacterSet::UTF8).setEccLevel(4).setMargin(0);
        // Asking for size 0 by 0 gives the smallest matrix, one cell a module.
        const ZXing::BitMatrix bits = writer.encode(text.toStdWString(), 0, 0);
        ModuleMatrix m;
        m.width = bits.width();
        m.height = bits.height();
        m.dark.resize(static_cast<std::size_t>(m.width) * static_cast<std::size_t>(m.height));
        for (int y = 0; y < m.height; ++y)
            for (int x = 0; x < m.width; ++x)
                m.dark[static_cast<std::size_t>(y * m.width + x)] = bits.get(x, y);
        return m;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<std::vector<bool>> code128Modules(const QString& text) {
    if (text.isEmpty()) return std::nullopt;
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() > 0x7E) return std::nullopt;
    try {
        ZXing::MultiFormatWriter writer(ZXing::BarcodeFormat::Code128);
        writer.setMargin(0);
        // Height 1 is enough: only row 0 is read below.
        const ZXing::BitMatrix bits = writer.encode(text.toStdWString(), 0, 1);
        std::vector<bool> bars(static_cast<std::size_t>(bits.width()));
        for (int x = 0; x < bits.width(); ++x) bars[static_cast<std::size_t>(x)] = bits.get(x, 0);
        return bars;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace varnel::sheet
