#include "center/refusal.h"

namespace varnel::center {

bool refusesTheRow(const QString& sqlState) {
    // A right the role lacks (row-level security among them), a value the table does not take,
    // a constraint, or a refusal raised by the server's own code.
    return sqlState == u"42501" || sqlState.startsWith(u"22") || sqlState.startsWith(u"23") ||
           sqlState == u"P0001";
}

QString refusalText(const QString& exam, const QString& station, const QString& sqlState,
                    const QString& serverMessage) {
    QString why;
    if (sqlState == u"42501")
        why = QStringLiteral("istasyon \"") + station + QStringLiteral("\" \"") + exam +
              QStringLiteral(
                  "\" sınavına kayıtlı değil ya da merkez.ini'deki istasyon adı "
                  "(station=) merkezdeki rolünün adı değil");
    else
        why =
            QStringLiteral("sınav \"") + exam + QStringLiteral("\", istasyon \"") + station + u'"';
    return why + QStringLiteral(" (") + serverMessage + u')';
}

}  // namespace varnel::center
