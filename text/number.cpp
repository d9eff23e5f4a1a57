/*
 * Turns loosely typed text into numbers, fits numbers into integers and writes integers as text.
 * textNumber copies the longest numeric start into an ASCII string and converts that; text without
 * one counts as 0. Its result is a double, so rounding and range are settled later in
 * roundSaturated, which both integer conversions share.
 */
#include "text/number.h"

#include <cfenv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace varnel {
namespace {

bool isIgnored(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\n';
}
bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}
int hexDigit(QChar c) {
    if (isDigit(c)) return c.unicode() - u'0';
    if (c >= u'A' && c <= u'F') return c.unicode() - u'A' + 10;
    if (c >= u'a' && c <= u'f') return c.unicode() - u'a' + 10;
    return -1;
}

// The range is checked before the cast, because casting an out-of-range double to an integer is
// undefined. For 16 bits 40000 gives 32767, 2.5 gives 2 and NaN gives 0.
template <typename Int>
Int roundSaturated(double value) {
    if (std::isnan(value)) return 0;
    // nearbyint rounds halves to the even neighbour in the default rounding mode.
    const double r = std::nearbyint(value);
    if (r <= static_cast<double>(std::numeric_limits<Int>::min()))
        return std::numeric_limits<Int>::min();
    if (r >= static_cast<double>(std::numeric_limits<Int>::max()))
        return std::numeric_limits<Int>::max();
    return static_cast<Int>(r);
}

}  // namespace

double textNumber(QStringView text) {
    QString s;
    s.reserve(text.size());
    for (QChar c : text)
        if (!isIgnored(c)) s.append(c);

    // Hexadecimal text does not wrap to a negative number: "&HFFFF" is 65535, which toInt16 then
    // limits to 32767. "&H" alone is 0.
    if (s.size() >= 2 && s[0] == u'&' && (s[1] == u'H' || s[1] == u'h')) {
        double value = 0;
        for (qsizetype i = 2; i < s.size() && hexDigit(s[i]) >= 0; ++i)
            value = value * 16 + hexDigit(s[i]);
        return value;
    }

    // Longest decimal start: [sign] digits [. digits] [E [sign] digits]
    qsizetype i = 0;
    std::string ascii;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-'))
        ascii += static_cast<char>(s[i++].unicode());
    bool mantissaDigits = false;
    while (i < s.size() && isDigit(s[i])) {
        ascii += static_cast<char>(s[i++].unicode());
        mantissaDigits = true;
    }
    if (i < s.size() && s[i] == u'.') {
        ascii += '.';
        ++i;
        while (i < s.size() && isDigit(s[i])) {
            ascii += static_cast<char>(s[i++].unicode());
            mantissaDigits = true;
        }
    }
    // A sign or a point without digits is no number.
    if (!mantissaDigits) return 0;
    if (i < s.size() && (s[i] == u'E' || s[i] == u'e')) {
        qsizetype j = i + 1;
        // The exponent is collected apart and joined only once it has a digit, so "12E+" reads as
        // 12.
        std::string exponent = "e";
        if (j < s.size() && (s[j] == u'+' || s[j] == u'-'))
            exponent += static_cast<char>(s[j++].unicode());
        bool expDigits = false;
        while (j < s.size() && isDigit(s[j])) {
            exponent += static_cast<char>(s[j++].unicode());
            expDigits = true;
        }
        if (expDigits) ascii += exponent;
    }
    const double value = std::strtod(ascii.c_str(), nullptr);
    // A number too large for a double, such as "1E999", becomes the largest finite one with its
    // sign kept.
    if (std::isinf(value))
        return value > 0 ? std::numeric_limits<double>::max() : -std::numeric_limits<double>::max();
    return value;
}

std::int16_t toInt16(double value) {
    return roundSaturated<std::int16_t>(value);
}
std::int32_t toInt32(double value) {
    return roundSaturated<std::int32_t>(value);
}

// A minus sign counts as a character, so -5 stays "-5".
QString twoDigits(long long value) {
    QString s = QString::number(value);
    if (s.size() == 1) s.prepend(u'0');
    return s;
}

QString hexUpper(std::uint32_t value) {
    return QString::number(value, 16).toUpper();
}
// The cast keeps the bits, so -256 gives "FFFFFF00".
QString hexUpper(std::int32_t value) {
    return hexUpper(static_cast<std::uint32_t>(value));
}

}  // namespace varnel
