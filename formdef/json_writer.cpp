/*
 * Escapes one text into a quoted JSON string by walking its UTF-8 bytes once. ObjectWriter's
 * text() places the result behind a key.
 */
#include "formdef/json_writer.h"

namespace varnel {

QByteArray jsonString(const QString& text) {
    QByteArray out;
    out.reserve(text.size() + 2);
    out.append('"');
    // Every byte of a non-ASCII character is 0x80 or higher, so it matches no case below and is
    // copied as it is.
    const QByteArray utf8 = text.toUtf8();
    for (const char ch : utf8) {
        // Without the cast, a signed char would make those bytes negative and send them into the
        // control character branch.
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
            case '"':
                out.append("\\\"");
                break;
            case '\\':
                out.append("\\\\");
                break;
            case '\b':
                out.append("\\b");
                break;
            case '\f':
                out.append("\\f");
                break;
            case '\n':
                out.append("\\n");
                break;
            case '\r':
                out.append("\\r");
                break;
            case '\t':
                out.append("\\t");
                break;
            default:
                if (c < 0x20 || c == 0x7F) {
                    static const char digits[] = "0123456789abcdef";
                    out.append("\\u00");
                    out.append(digits[c >> 4]);
                    out.append(digits[c & 0xF]);
                } else {
                    out.append(ch);
                }
        }
    }
    out.append('"');
    return out;
}

}  // namespace varnel
