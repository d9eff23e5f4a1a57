/*
 * Collects the reasons why a form file is unfit to be read, from two sources: the raw bytes and
 * the definition already parsed from them. The byte tests catch what is hard to see once the text
 * is decoded as 1254, and the tests on the definition catch missing lines and windows numbered
 * below 1. Reasons pile up in a fixed order, an empty list means nothing was found, and the
 * message puts them under the file's name.
 */
#include "formdef/form_damage.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace varnel {

namespace {

// Line ends and tabs are a text's own.
bool controlByte(char byte) {
    // Where char is signed, 1254 letters from 0x80 up would be negative without the cast and count
    // as control characters.
    const auto c = static_cast<unsigned char>(byte);
    return c < 0x20 && c != '\t' && c != '\r' && c != '\n';
}

// True for a file saved as UTF-8 with letters a 1254 reading would garble.
bool savedAsUtf8(const QByteArray& bytes) {
    if (bytes.startsWith("\xEF\xBB\xBF")) return true;
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    // Turkish letters in 1254 seldom happen to form valid UTF-8 sequences, so a decoding error
    // means "not UTF-8" here. Plain ASCII decodes without error but holds no letter above 0x7f, so
    // it gives false.
    if (utf8.hasError()) return false;
    for (const QChar c : text)
        if (c.unicode() > 0x7f && c.isLetter()) return true;
    return false;
}

}  // namespace

QStringList formDamage(const QByteArray& bytes, const FormDefinition& form) {
    QStringList reasons;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (!controlByte(bytes[i])) continue;
        reasons << QStringLiteral(
                       "Form dosyasında bir form dosyasında bulunmayan denetim karakteri var "
                       "(%1. bayt: %2).")
                       .arg(i + 1)
                       .arg(QStringLiteral("0x%1").arg(static_cast<unsigned char>(bytes[i]), 2, 16,
                                                       QChar(u'0')));
        // The first such byte is enough; a binary file would otherwise add a reason for each one.
        break;
    }
    if (savedAsUtf8(bytes))
        reasons << QStringLiteral(
            "Form dosyası UTF-8 olarak kaydedilmiş; Türkçe harfler bozuk okunur. Dosya "
            "Windows-1254 olarak kaydedilmeli.");
    if (form.ReadingLineCount < 1)
        reasons << QStringLiteral("Formun okuma satırı sayısı (%1) 1'den küçük.")
                       .arg(form.ReadingLineCount);
    if (form.WindowCount < 1) reasons << QStringLiteral("Form dosyasında hiç pencere yok.");
    for (int i = 1; i <= static_cast<int>(form.windows.size()); ++i) {
        const WindowDef& w = form.window(i);
        if (w.x1 >= 1 && w.x2 >= 1 && w.y1 >= 1 && w.y2 >= 1) continue;
        reasons << QStringLiteral(
                       "%1 nolu pencerenin satırı ya da pozisyonu 1'den küçük (satır %2 - %3, "
                       "pozisyon %4 - %5).")
                       .arg(i)
                       .arg(w.x1)
                       .arg(w.x2)
                       .arg(w.y1)
                       .arg(w.y2);
    }
    return reasons;
}

QStringList formFileDamage(const QString& path, const FormDefinition& form) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return formDamage(file.readAll(), form);
}

QString formDamageMessage(const QString& formFile, const QStringList& reasons) {
    return QFileInfo(formFile).fileName() + QStringLiteral(" form dosyası bozuk, okunamaz:") +
           u'\r' + reasons.join(u'\r');
}

}  // namespace varnel
