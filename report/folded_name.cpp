/*
 * Turns a name into a form fit for comparing, one UTF-16 unit at a time, holding each blank back
 * until another letter or digit follows.
 */
#include "report/folded_name.h"

namespace varnel::report {

QString foldedName(QStringView text) {
    QString out;
    bool gap = false;
    for (QChar c : text) {
        char16_t u = c.unicode();
        switch (u) {
            case u'İ':
            case u'I':
            case u'ı':
                u = u'i';
                break;
            case u'Ç':
            case u'ç':
                u = u'c';
                break;
            case u'Ğ':
            case u'ğ':
                u = u'g';
                break;
            case u'Ö':
            case u'ö':
                u = u'o';
                break;
            case u'Ş':
            case u'ş':
                u = u's';
                break;
            case u'Ü':
            case u'ü':
                u = u'u';
                break;
            default:
                u = QChar(u).toLower().unicode();
        }
        const QChar folded(u);
        if (!folded.isLetterOrNumber()) {
            // A separator only marks a gap, and none before the first letter, so blanks at either
            // end vanish and a run of them gives one: " Sınıf / Şube " becomes "sinif sube".
            gap = !out.isEmpty();
            continue;
        }
        if (gap) out += u' ';
        gap = false;
        out += folded;
    }
    return out;
}

}  // namespace varnel::report
