// Which stored sheets reached their output tray: a sheet is committed before the reader is
// told to put it in the tray, so a program killed between the two leaves a row whose sheet is
// still in the reader. Read again after the restart, it would be written twice. A reader that
// puts a sheet out as it reads it leaves, killed before the commit, a sheet that is nowhere.

#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>

#include "batch/results_db.h"
#include "batch/results_db_impl.h"

namespace varnel {

void ResultsDb::Impl::writeNote(bool synced) {
    // A note that cannot be written leaves the sheet one whose tray is not known.
    notes.write(notePath, note, synced);
}

void ResultsDb::sheetToTray() {
    if (!d->usable) return;
    d->note.toTray = d->store.lastRow();
    d->writeNote();
}

bool ResultsDb::sheetInTray() {
    if (!d->usable) return false;
    d->note.toTray = d->note.inTray = d->store.lastRow();
    d->writeNote();
    return true;
}

void ResultsDb::sheetFed(qint64 number) {
    if (!d->usable) return;
    d->note.fed = number;
    d->writeNote();
}

void ResultsDb::sheetDecided() {
    if (!d->usable || d->note.fed == 0) return;
    d->note.fed = 0;
    d->writeNote();
}

namespace {

struct Counted {
    qint64 count = 0;
    qint64 last = 0;
};

Counted rowsAfter(const QSqlDatabase& db, qint64 row) {
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT count(*), max(rowid) FROM \"okuma\" WHERE rowid > ?"));
    q.addBindValue(row);
    if (!q.exec() || !q.next()) return {};
    return {q.value(0).toLongLong(), q.value(1).toLongLong()};
}

bool sheetStored(const QSqlDatabase& db, qint64 number) {
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT 1 FROM \"okuma\" WHERE \"Sira\" = ? LIMIT 1"));
    q.addBindValue(static_cast<double>(number));
    return q.exec() && q.next();
}

}  // namespace

UntrayedSheets ResultsDb::untrayedSheets() {
    UntrayedSheets untrayed;
    if (!d->usable) return untrayed;
    const QSqlDatabase db = d->db();
    const std::optional<QString> batch = d->meta(kBatchId);
    std::optional<SheetNote> note;
    if (batch) {
        note = SheetNotes::read(SheetNotes::pathFor(d->path));
        if (note && note->batch != batch->toULongLong(nullptr, 16)) note.reset();
    } else if (const std::optional<QString> trayed = d->meta(kTrayRow)) {
        note = SheetNote{0, 0, 0, trayed->toLongLong()};  // an earlier version's note
    } else {
        return untrayed;
    }
    Counted rows;
    if (note) {
        rows = rowsAfter(db, note->inTray);
        if (note->fed > 0 && !sheetStored(db, note->fed)) untrayed.unstored = note->fed;
    } else {
        // The notes are lost: nothing is known of the last sheet's tray.
        rows = rowsAfter(db, 0);
        rows.count = std::min<qint64>(rows.count, 1);
    }
    untrayed.count = rows.count;
    if (untrayed.count <= 0) return untrayed;
    untrayed.uncertain = !note || note->toTray >= rows.last;
    untrayed.hasKey = d->key > 0;
    QSqlQuery row(db);
    row.setForwardOnly(true);
    row.prepare(QStringLiteral("SELECT ") +
                (untrayed.hasKey ? quoted(fieldName(d->key)) : QStringLiteral("NULL")) +
                QStringLiteral(", \"Sira\" FROM \"okuma\" WHERE rowid = ?"));
    row.addBindValue(rows.last);
    if (row.exec() && row.next()) {
        untrayed.key = row.value(0).toString();
        untrayed.number = qRound64(row.value(1).toDouble());
    }
    return untrayed;
}

bool ResultsDb::holdWarning(const UntrayedSheets& untrayed) {
    if (!d->usable) return false;
    const QJsonObject held{{QStringLiteral("count"), untrayed.count},
                           {QStringLiteral("hasKey"), untrayed.hasKey},
                           {QStringLiteral("key"), untrayed.key},
                           {QStringLiteral("number"), untrayed.number},
                           {QStringLiteral("uncertain"), untrayed.uncertain},
                           {QStringLiteral("unstored"), untrayed.unstored}};
    if (!d->setMeta(kTrayWarning,
                    QString::fromUtf8(QJsonDocument(held).toJson(QJsonDocument::Compact))))
        return false;
    d->keepFileCurrent();
    // Told once: the rows that stay (their data file cannot be written) are not told again.
    if (const std::optional<QString> batch = d->meta(kBatchId)) {
        const Counted rows = rowsAfter(d->db(), 0);
        d->note = SheetNote{batch->toULongLong(nullptr, 16), 0, rows.last, rows.last};
        d->writeNote();
    } else {
        d->removeMeta(kTrayRow);
    }
    return true;
}

std::optional<UntrayedSheets> ResultsDb::heldWarning() {
    if (!d->usable) return std::nullopt;
    const std::optional<QString> text = d->meta(kTrayWarning);
    if (!text) return std::nullopt;
    const QJsonObject held = QJsonDocument::fromJson(text->toUtf8()).object();
    UntrayedSheets untrayed;
    untrayed.count = held.value(QStringLiteral("count")).toInteger();
    untrayed.hasKey = held.value(QStringLiteral("hasKey")).toBool();
    untrayed.key = held.value(QStringLiteral("key")).toString();
    untrayed.number = held.value(QStringLiteral("number")).toInteger();
    untrayed.uncertain = held.value(QStringLiteral("uncertain")).toBool();
    untrayed.unstored = held.value(QStringLiteral("unstored")).toInteger();
    return untrayed;
}

void ResultsDb::dropHeldWarning() {
    if (d->usable && d->removeMeta(kTrayWarning)) d->keepFileCurrent();
}

}  // namespace varnel
