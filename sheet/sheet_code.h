#pragma once
// The text of a sheet's QR code: which form the page was printed from, a checksum of that
// form file's bytes, the side, and the exam's name. A reader of page images refuses a page
// whose code names another form or another version of the same form.
//
//   VARNEL|1|<form>|<checksum>|<side>|<exam>
//
// Fields are separated by "|"; "%", "|" and control characters inside the form's and the
// exam's names are written as "%XX", XX the character's two hexadecimal digits. The side is
// "A" (front) or "B" (back); the exam may be empty. The checksum is 16 lower-case hexadecimal
// digits.

#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <optional>

namespace varnel::sheet {

inline constexpr int kSheetCodeVersion = 1;

enum class Side { Front, Back };

struct SheetCode {
    QString form;      // the form's name: its file name without ".fmt"
    QString checksum;  // formChecksum() of the form file's bytes
    Side side = Side::Front;
    QString exam;

    friend bool operator==(const SheetCode&, const SheetCode&) = default;
};

QString formatSheetCode(const SheetCode& code);

struct SheetCodeParse {
    std::optional<SheetCode> code;
    int version = 0;  // the version the text gives, also when it is one this program lacks
    QString error;    // when code is empty: not a sheet code, unknown version, bad field
};

SheetCodeParse parseSheetCode(QStringView text);

// The first 8 bytes of the SHA-256 of a form file's bytes, as 16 lower-case hex digits.
QString formChecksum(QByteArrayView fmtBytes);

// The checksum of the form file at `path`; empty when it cannot be read.
QString formFileChecksum(const QString& path);

}  // namespace varnel::sheet
