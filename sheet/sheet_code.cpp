/*
 * Writes and reads the "|"-separated text of a sheet's QR code, and computes the checksum that
 * ties a page to its form file. formatSheetCode() escapes the two names so that no separator stays
 * inside them; parseSheetCode() splits first, then checks field by field and stops at the first
 * fault. Its result carries either a code or an error, and the code is set only after the last
 * check has passed.
 */
#include "sheet/sheet_code.h"

#include <QCryptographicHash>
#include <QFile>
#include <QStringList>

namespace varnel::sheet {
namespace {

constexpr QStringView kMagic = u"VARNEL";

// "%" has to be escaped too: a name holding the letters "%7C" is written "%257C" and so does not
// come back as "|".
bool needsEscape(char16_t c) {
    return c == u'%' || c == u'|' || c < 0x20 || c == 0x7F;
}

QString escaped(const QString& text) {
    QString out;
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        // Padding keeps every escape at two digits, which unescaped() relies on: a tab is "%09",
        // not "%9".
        if (needsEscape(c))
            out += u'%' + QString::number(c, 16).rightJustified(2, u'0').toUpper();
        else
            out += ch;
    }
    return out;
}

// Only the characters escaped() writes may stand escaped: "%" and two hex digits of an
// ASCII character.
std::optional<QString> unescaped(QStringView text) {
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'%') {
            out += text[i];
            continue;
        }
        bool ok = false;
        // An escape cut off by the end of the text, such as "%7", leaves ok false and is refused
        // below.
        const uint value = i + 2 < text.size() ? text.mid(i + 1, 2).toUInt(&ok, 16) : 0;
        if (!ok || value > 0x7F) return std::nullopt;
        out += QChar(static_cast<char16_t>(value));
        i += 2;
    }
    return out;
}

}  // namespace

// The checksum goes in unescaped and unchecked; parseSheetCode() takes the text back only when it
// is 16 lower-case hex digits and the form's name is not empty.
QString formatSheetCode(const SheetCode& code) {
    return QStringList{kMagic.toString(),
                       QString::number(kSheetCodeVersion),
                       escaped(code.form),
                       code.checksum,
                       code.side == Side::Back ? QStringLiteral("B") : QStringLiteral("A"),
                       escaped(code.exam)}
        .join(u'|');
}

SheetCodeParse parseSheetCode(QStringView text) {
    SheetCodeParse out;
    // Splitting comes before unescaping, otherwise a "%7C" inside a name would turn into a
    // separator.
    const QList<QStringView> fields = text.split(u'|');
    if (fields.size() < 2 || fields[0] != kMagic) {
        out.error = QStringLiteral("not a sheet code");
        return out;
    }
    bool ok = false;
    out.version = fields[1].toInt(&ok);
    if (!ok || out.version < 1) {
        out.error = QStringLiteral("no version");
        return out;
    }
    // Checked before the number of fields, so a code of another version is reported as such, with
    // out.version filled in, even if its layout differs.
    if (out.version != kSheetCodeVersion) {
        out.error = QStringLiteral("version %1 is not known").arg(out.version);
        return out;
    }
    if (fields.size() != 6) {
        out.error = QStringLiteral("%1 fields instead of 6").arg(fields.size());
        return out;
    }
    SheetCode code;
    const std::optional<QString> form = unescaped(fields[2]);
    const std::optional<QString> exam = unescaped(fields[5]);
    if (!form || !exam || form->isEmpty()) {
        out.error = QStringLiteral("a bad form or exam name");
        return out;
    }
    code.form = *form;
    code.exam = *exam;
    code.checksum = fields[3].toString();
    static const QString hex = QStringLiteral("0123456789abcdef");
    bool hexOk = code.checksum.size() == 16;
    for (const QChar c : code.checksum) hexOk = hexOk && hex.contains(c);
    if (!hexOk) {
        out.error = QStringLiteral("a bad checksum");
        return out;
    }
    if (fields[4] == u"A")
        code.side = Side::Front;
    else if (fields[4] == u"B")
        code.side = Side::Back;
    else {
        out.error = QStringLiteral("a bad side");
        return out;
    }
    out.code = std::move(code);
    return out;
}

QString formChecksum(QByteArrayView fmtBytes) {
    const QByteArray digest = QCryptographicHash::hash(fmtBytes, QCryptographicHash::Sha256);
    return QString::fromLatin1(digest.left(8).toHex());
}

QString formFileChecksum(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return formChecksum(file.readAll());
}

}  // namespace varnel::sheet
