#include "text/cp1254.h"

#include <array>

namespace varnel {
namespace {

// Characters of the bytes 0x80-0x9F; undefined bytes map to themselves.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x008E, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x009E, 0x0178,  // 98-9F
};

// Outside 0x80-0x9F the page equals Latin-1 but for six Turkish letters: 0xDD gives U+0130, while
// 0x41 stays U+0041.
constexpr char16_t byteToChar(unsigned char b) {
    if (b >= 0x80 && b <= 0x9F) return kHigh[b - 0x80];
    switch (b) {
        case 0xD0:
            return 0x011E;  // Ğ
        case 0xDD:
            return 0x0130;  // İ
        case 0xDE:
            return 0x015E;  // Ş
        case 0xF0:
            return 0x011F;  // ğ
        case 0xFD:
            return 0x0131;  // ı
        case 0xFE:
            return 0x015F;  // ş
        default:
            return b;
    }
}

// `present` tells the character of byte 0 from one without a byte, since both read 0 in `bytes`.
// U+00DD has none, because byte 0xDD went to U+0130.
struct ReverseTable {
    std::array<unsigned char, 0x10000> bytes{};
    std::array<bool, 0x10000> present{};
    constexpr ReverseTable() {
        for (int b = 0; b < 256; ++b) {
            const char16_t c = byteToChar(static_cast<unsigned char>(b));
            bytes[c] = static_cast<unsigned char>(b);
            present[c] = true;
        }
    }
};

// Built on the first call and shared from then on, as the table takes 128 KB.
const ReverseTable& reverse() {
    static const ReverseTable table;
    return table;
}

}  // namespace

QString fromCp1254(QByteArrayView bytes) {
    QString out(bytes.size(), Qt::Uninitialized);
    // Written through one pointer: the string's own operator[] looks for a copy every time.
    QChar* to = out.data();
    for (qsizetype i = 0; i < bytes.size(); ++i)
        to[i] = QChar(byteToChar(static_cast<unsigned char>(bytes[i])));
    return out;
}

char cp1254Byte(QChar c) {
    const ReverseTable& table = reverse();
    return table.present[c.unicode()] ? static_cast<char>(table.bytes[c.unicode()]) : '?';
}

QByteArray toCp1254(QStringView text) {
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A character outside the basic plane is one "?", not two.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ++i;
        out.append(c.isSurrogate() ? '?' : cp1254Byte(c));
    }
    return out;
}

}  // namespace varnel
