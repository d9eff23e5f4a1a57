#pragma once
// The modules of the codes printed on a sheet, from ZXing's writers: the QR code that names
// the form and the Code 128 bar code of a barcode window. The renderer draws the modules as
// rectangles, so the codes stay sharp in a PDF at any scale.

#include <QString>
#include <optional>
#include <vector>

namespace varnel::sheet {

struct ModuleMatrix {
    int width = 0;
    int height = 0;
    std::vector<bool> dark;  // row after row

    bool at(int x, int y) const { return dark[static_cast<std::size_t>(y * width + x)]; }
};

// The QR code of a text (UTF-8, error correction level M), without its quiet zone.
std::optional<ModuleMatrix> qrModules(const QString& text);

// The bars of a Code 128 bar code, one module a step, without quiet zones; nothing for a
// text Code 128 cannot carry (an empty text, a letter outside ASCII).
std::optional<std::vector<bool>> code128Modules(const QString& text);

}  // namespace varnel::sheet
