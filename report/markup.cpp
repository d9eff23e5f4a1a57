/*
 * Escapes text for the report's markup in one pass over its characters, so the "&" of an entity
 * just written is not escaped again.
 */
#include "report/markup.h"

namespace varnel::report {

void appendEscaped(QString& out, QStringView text) {
    for (QChar c : text) {
        switch (c.unicode()) {
            case u'&':
                out += QLatin1StringView("&amp;");
                break;
            case u'<':
                out += QLatin1StringView("&lt;");
                break;
            case u'>':
                out += QLatin1StringView("&gt;");
                break;
            case u'"':
                out += QLatin1StringView("&quot;");
                break;
            default:
                // A tab passes, but line feed and carriage return become U+FFFD as well. Surrogate
                // halves pass unchanged, which keeps characters above U+FFFF whole.
                if ((c.unicode() < 0x20 && c != u'\t') ||
                    (c.unicode() >= 0x7F && c.unicode() < 0xA0) || c.unicode() >= 0xFFFE)
                    out += QChar(0xFFFD);
                else
                    out += c;
        }
    }
}

QString escaped(QStringView text) {
    QString out;
    appendEscaped(out, text);
    return out;
}

}  // namespace varnel::report
