// Which stored sheets reached their output tray: a sheet is committed before the reader is
// told to put it in the tray, so a program killed between the two leaves a row whose sheet is
// still in the reader. Read again after the restart, it would be written twice.

#include <QSqlQuery>

#include "batch/results_db.h"
#include "batch/results_db_impl.h"

namespace varnel {

bool ResultsDb::sheetInTray() {
    if (!d->usable) return false;
    QSqlDatabase db = d->db();
    QSqlQuery q(db);
    // Losing this mark costs a warning, never a sheet: it is not worth a sync of its own.
    q.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
    const bool ok = q.exec(
        QStringLiteral("INSERT OR REPLACE INTO \"Bilgi\" (\"Anahtar\", \"Deger\") VALUES ('") +
        kTrayRow + QStringLiteral("', (SELECT max(rowid) FROM \"okuma\"))"));
    q.exec(QStringLiteral("PRAGMA synchronous=FULL"));
    return ok;
}

UntrayedSheets ResultsDb::untrayedSheets() {
    UntrayedSheets untrayed;
    if (!d->usable) return untrayed;
    const std::optional<QString> trayed = d->meta(kTrayRow);
    if (!trayed) return untrayed;
    QSqlQuery q(d->db());
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT count(*), max(rowid) FROM \"okuma\" WHERE rowid > ?"));
    q.addBindValue(trayed->toLongLong());
    if (!q.exec() || !q.next()) return untrayed;
    untrayed.count = q.value(0).toLongLong();
    if (untrayed.count <= 0) return untrayed;
    const qint64 last = q.value(1).toLongLong();
    untrayed.hasKey = d->key > 0;
    QSqlQuery row(d->db());
    row.setForwardOnly(true);
    row.prepare(QStringLiteral("SELECT ") +
                (untrayed.hasKey ? quoted(fieldName(d->key)) : QStringLiteral("NULL")) +
                QStringLiteral(", \"Sira\" FROM \"okuma\" WHERE rowid = ?"));
    row.addBindValue(last);
    if (row.exec() && row.next()) {
        untrayed.key = row.value(0).toString();
        untrayed.number = qRound64(row.value(1).toDouble());
    }
    return untrayed;
}

}  // namespace varnel
