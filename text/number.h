#pragma once
// Numbers read from texts and written into protocol and file items.

#include <QString>
#include <QStringView>
#include <cstdint>

namespace varnel {

// The number a text stands for: blanks, tabs and line feeds are ignored anywhere; then the
// longest start that reads as a decimal number (sign, digits, one point, exponent) or, after
// "&H", hexadecimal digits. A text that does not begin with a number gives 0.
double textNumber(QStringView text);

// Stores a number into a 16- or 32-bit integer: nearest integer, halves to the even
// neighbour, saturating at the type's range instead of overflowing.
std::int16_t toInt16(double value);
std::int32_t toInt32(double value);

inline std::int16_t textInt16(QStringView text) {
    return toInt16(textNumber(text));
}
inline std::int32_t textInt32(QStringView text) {
    return toInt32(textNumber(text));
}

// The decimal text of a number with one "0" in front when it has a single character
// (7 -> "07", 12 -> "12", 105 -> "105").
QString twoDigits(long long value);

// Upper-case hexadecimal digits without prefix or leading zeros; a negative 32-bit value is
// written as its eight-digit two's complement (-1 -> "FFFFFFFF").
QString hexUpper(std::int32_t value);
QString hexUpper(std::uint32_t value);

}  // namespace varnel
