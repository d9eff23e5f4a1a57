// Any bytes as a window and its marks: every decoder returns, and the mark-table decoders
// stay within the text bound.
#include <QStringList>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "decode/decoders.h"
#include "decode/marks.h"
#include "text/cp1254.h"

using namespace varnel;

namespace {

// Takes the input from the front and gives 0 once it is used up, so a short input still fills
// every number and `at` never passes `size`.
struct Reader {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;
    int byte() { return at < size ? data[at++] : 0; }
    int int16() {
        // The casts keep 16 bits and restore the sign, so 0xFFFE becomes -2 and ranges can begin
        // before the table or run backwards.
        return static_cast<std::int16_t>(static_cast<std::uint16_t>(byte() << 8 | byte()));
    }
};

}  // namespace

// The first 13 bytes become the ranges, numbers, options and direction digit. What remains is used
// twice, as text fields cut at "|" and as the raw contents of the USB grid.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Reader r{data, size};
    const int x1 = r.int16(), x2 = r.int16(), y1 = r.int16(), y2 = r.int16();
    const int t = static_cast<std::int8_t>(r.byte()), step = static_cast<std::int8_t>(r.byte());
    DecodeOptions o;
    const int flags = r.byte();
    o.reversed = flags & 1;
    o.doubleSidedPaper = flags & 2;
    o.UpperLimitOn = (flags >> 2) & 1;
    o.UpperLimit = static_cast<std::int8_t>(r.byte());
    // Gives the digits "0" to "4", so values outside 1 to 3 are tried too.
    const QString D(QChar(u'0' + r.byte() % 5));
    const std::size_t rest = r.at < size ? size - r.at : 0;
    // The rest: Cozx | MultiMarkSymbol | BlankSymbol | ThresholdHex | Uz1 | line
    const QStringList fields = fromCp1254(QByteArrayView(reinterpret_cast<const char*>(data + r.at),
                                                         static_cast<qsizetype>(rest)))
                                   .split(u'|');
    // A field the input does not reach reads as an empty text.
    const auto field = [&](int i) { return i < fields.size() ? fields[i] : QString(); };
    const QString Cozx = field(0), line = field(5);
    o.MultiMarkSymbol = field(1);
    o.BlankSymbol = field(2);

    MarkGrid usb;
    // The copy is bounded by both the input left and the grid's size.
    if (rest > 0) std::memcpy(usb.data(), data + r.at, std::min(rest, MarkGrid::size()));
    Sr410Marks sr;
    // Works on a copy, because the line decoders at the end need `line` with its "/" intact.
    fillSr410Marks(sr, QString(line).replace(u'/', u'\r'));

    const QString table[] = {
        USB_Ts_Coz(usb, o, x1, x2, y1, y2, t, Cozx, D, step),
        USB_Hr_Coz(usb, o, x1, x2, y1, y2, t, Cozx, D, step),
        USB_Ts_Coz_Coklu(usb, o, x1, x2, y1, y2, t, Cozx, D, step),
        USB_Hr_Coz_Coklu(usb, o, x1, x2, y1, y2, t, Cozx, D),
        USB_Kutu_Coz(usb, o, x1, x2, y1, y2, t, Cozx, D, step),
        SR410TsCoz(sr, o, x1, x2, y1, y2, t, Cozx, D, step),
        SR410HrCoz(sr, o, x1, x2, y1, y2, t, Cozx, D, step),
        SR410TsCozCoklu(sr, o, x1, x2, y1, y2, t, Cozx, D, step),
        SR410HrCozCoklu(sr, o, x1, x2, y1, y2, t, Cozx, D),
    };
    // The trap turns an overlong text into a crash the fuzzer reports. Only the table decoders are
    // held to this bound; the line decoders below merely have to return.
    for (const QString& text : table)
        if (text.size() > kMaxWindowText) __builtin_trap();

    const QString hex = field(3), Uz1 = field(4);
    Ts_Coz(o, hex, line, Cozx, D);
    Ts_Coz_Coklu(o, hex, line, Cozx, D);
    Kr_Coz(o, hex, Uz1, QStringLiteral("K"), line, Cozx, D);
    Hr_Coz(o, hex, Uz1, QStringLiteral("H"), line, Cozx, D);
    return 0;
}
