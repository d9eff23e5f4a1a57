#pragma once
// The Windows-1254 (Turkish) code page, the single-byte text of every file the program
// reads or writes.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace varnel {

// Every byte 0x00-0xFF becomes one character; the bytes 1254 leaves undefined become the
// control character of the same number, so any file reads and writes back unchanged.
QString fromCp1254(QByteArrayView bytes);

// One byte a character; a character with no 1254 byte becomes "?".
QByteArray toCp1254(QStringView text);

// The 1254 byte of one character, or '?' when it has none.
char cp1254Byte(QChar c);

}  // namespace varnel
