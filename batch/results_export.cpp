// The data-file export: every row of the results tables becomes one fixed-width line, and a
// row leaves the tables only once its line is on disk.

#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <optional>

#include "batch/export_reader.h"
#include "batch/results_db.h"
#include "batch/results_db_impl.h"
#include "text/cp1254.h"
#include "text/platform.h"
#include "text/textfile.h"

namespace varnel {

namespace {

// Rows read at a time by one worker: small enough to keep the memory low, large enough to
// keep the workers busy.
constexpr qint64 kSliceRows = 1024;

// A new file's name must reach the disk too, or a power cut could lose lines whose rows are
// already gone.
void syncFolderOf(const QString& path) {
    syncFolderToDisk(QFileInfo(path).absolutePath());
}

// The rows of "okuma" in a range of rowids, in record order: rowid, then every window field
// (the overflow row is the first of "okumaa" with the same "Sira"; none gives NULLs, written
// as blanks).
QByteArray rowsStatement(int mainCount, int overflowCount) {
    QString sql = QStringLiteral("SELECT o.rowid");
    for (int i = 1; i <= mainCount; ++i) sql += QStringLiteral(", o.") + quoted(fieldName(i));
    for (int i = 1; i <= overflowCount; ++i)
        sql += QStringLiteral(", a.") + quoted(fieldName(kMainFieldLimit + i));
    sql += QStringLiteral(" FROM \"okuma\" AS o");
    if (overflowCount > 0)
        sql += QStringLiteral(
            " LEFT JOIN \"okumaa\" AS a ON a.rowid = (SELECT b.rowid FROM \"okumaa\" AS b "
            "WHERE b.\"Sira\" = o.\"Sira\" ORDER BY b.rowid LIMIT 1)");
    sql += QStringLiteral(" WHERE o.rowid > ?1 AND o.rowid <= ?2 ORDER BY o.rowid");
    return sql.toUtf8();
}

std::optional<qint64> lastRowid(const QSqlDatabase& db) {
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT max(rowid) FROM \"okuma\"")) || !q.next())
        return std::nullopt;
    return q.value(0).toLongLong();
}

bool rowsAfterRow(const QSqlDatabase& db, qint64 row) {
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT 1 FROM \"okuma\" WHERE rowid > ? LIMIT 1"));
    q.addBindValue(row);
    return q.exec() && q.next();
}

QString dataFileName(const ExportOptions& options) {
    QString name = options.dataFile;
    if (!options.recordedName && name.right(3) != options.DataExtension)
        name += u'.' + options.DataExtension;
    return name;
}

const QString kDbWriteFailed = QStringLiteral(
    "okuma.mdb sonuç veritabanına yazılamadı! Veri dosyası son güvenli satırına geri alındı; "
    "kalan kayıtlar bir sonraki aktarımda yazılacak.");
const QString kNothingDeleted =
    QStringLiteral("okuma.mdb sonuç veritabanına yazılamadı! Kayıtlar silinmedi.");
const QString kCannotOpen = QStringLiteral("Veri dosyası açılamadı! Kayıtlar silinmedi.");
const QString kCannotWrite = QStringLiteral(
    "Veri dosyasına yazılamadı (disk dolu olabilir)! Yazılamayan kayıtlar silinmedi.");

}  // namespace

bool cutBackDataFile(const ExportMark& mark) {
    const QFileInfo info(mark.path);
    if (!info.exists() || info.size() <= mark.size) return true;
    return QFile::resize(mark.path, mark.size);
}

bool markFileIsWhole(const ExportMark& mark) {
    const QFileInfo info(mark.path);
    return (info.exists() ? info.size() : 0) >= mark.size;
}

ExportResult ResultsDb::exportRows(const ExportOptions& options) {
    ExportResult result;
    if (options.dataFile.trimmed().isEmpty()) return result;
    result.path = dataFileName(options);
    const auto failed = [&result](const QString& message) {
        result.ok = false;
        result.error = message + u'\n' + result.path;
        return result;
    };
    if (!d->usable)
        return failed(d->error.isEmpty() ? QStringLiteral("okuma.mdb sonuç veritabanı açılamadı!")
                                         : d->error);
    if (!d->settleExportedRows()) return failed(kNothingDeleted);

    const QString path = QFileInfo(result.path).absoluteFilePath();
    std::optional<ExportMark> mark = d->exportMark();
    if (mark) {
        const QString refusal = d->markRefusal(*mark);
        if (!refusal.isEmpty()) {
            if (!options.elsewhere) return failed(refusal);
            // The operator chose another file: every row goes there, the mark's file is left
            // as it is.
            if (!d->clearExportMark()) return failed(kNothingDeleted);
            mark.reset();
        }
    }
    const bool resume = mark && mark->path == path;
    if (mark && !resume) {
        // An export to another file was cut short: that file keeps only its safe lines.
        cutBackDataFile(*mark);
        if (!d->clearExportMark()) return failed(kNothingDeleted);
    }
    // Taking up a cut-short export: whatever came after its last safe end is written again.
    if (resume && !cutBackDataFile(*mark)) return failed(kCannotOpen);
    const LineWriter::Mode mode =
        resume || options.AppendAnswer == 6 ? LineWriter::Mode::Append : LineWriter::Mode::Replace;
    LineWriter writer;
    if (!writer.open(path, mode)) return failed(kCannotOpen);
    syncFolderOf(path);
    ExportMark safe{path, writer.position(), 0};
    // The rows now belong to this file: a start after a crash takes the export up here.
    if (!d->setBatchFile(path)) return failed(kNothingDeleted);
    if ((!resume || mark->size != safe.size) && !d->setExportMark(safe))
        return failed(kNothingDeleted);

    const bool separated = options.separatorOn && !options.separator.isEmpty();
    LineLayout layout{d->mainSizes, {}};
    layout.sizes.insert(layout.sizes.end(), d->overflowSizes.begin(), d->overflowSizes.end());
    if (separated) layout.separator = toCp1254(options.separator).toStdString();
    const std::optional<qint64> last = lastRowid(d->db());
    if (!last)
        return failed(QStringLiteral("okuma.mdb sonuç veritabanı okunamadı! Kayıtlar silinmedi."));

    // Leaves the file with exactly the lines of the rows that are gone.
    const auto stop = [&](const QString& message) {
        writer.close();
        QFile::resize(path, safe.size);
        d->settleExportedRows();
        return failed(message);
    };

    // The workers may read the file again by its name only while it is the connection's own,
    // its log and shared memory too; else everything is read through the connection.
    const bool inPlace = d->filesInPlace();
    LineReader reader(RowSource{d->handle(), inPlace ? d->path : QString()},
                      rowsStatement(static_cast<int>(d->mainSizes.size()),
                                    static_cast<int>(d->overflowSizes.size())),
                      std::move(layout), safe.lastRow, *last,
                      std::min<qint64>(kSliceRows, d->chunkRows));
    LineSlice slice;
    qint64 pending = 0;  // lines written since the last sync
    qint64 pendingLast = -1;
    for (;;) {
        const bool more = reader.next(slice);
        if (more) {
            if (!slice.error.isEmpty())
                return stop(QStringLiteral("okuma.mdb sonuç veritabanı okunamadı!\n") +
                            slice.error);
            if (slice.count > 0) {
                if (!writer.writeBytes(slice.lines)) return stop(kCannotWrite);
                pending += slice.count;
                pendingLast = slice.lastRow;
            }
        }
        if (pending == 0 && !more) break;
        if (pending == 0 || (more && pending < d->chunkRows)) continue;
        if (!writer.sync()) return stop(kCannotWrite);
        // From here these rows count as gone; they are deleted together at the end.
        const ExportMark next{path, writer.position(), pendingLast};
        if (!d->setExportMark(next)) return stop(kDbWriteFailed);
        d->keepFileCurrent();
        safe = next;
        result.lines += pending;
        pending = 0;
        if (!more) break;
    }
    if (!writer.close()) return stop(kCannotWrite);

    // Every row read was written: those rows leave the tables at once, and none other (rows
    // stored since belong to no line of this file). With no row left the batch is over: its
    // field names and its information go too. "okuma" holding only written rows is emptied
    // whole, which SQLite does without visiting every row.
    QSqlDatabase db = d->db();
    bool ok = db.transaction();
    const bool others = ok && rowsAfterRow(db, *last);
    const auto deleteWritten = [&](const QString& sql) {
        QSqlQuery q(db);
        q.prepare(sql);
        if (sql.contains(u'?')) q.addBindValue(*last);
        if (q.exec()) return true;
        return d->failOn(QStringLiteral("okuma.mdb sonuç veritabanına yazılamadı!"), q.lastError());
    };
    if (!d->overflowSizes.empty())
        ok = ok && deleteWritten(
                       others ? QStringLiteral("DELETE FROM \"okumaa\" WHERE \"Sira\" IN "
                                               "(SELECT \"Sira\" FROM \"okuma\" WHERE rowid <= ?)")
                              : QStringLiteral("DELETE FROM \"okumaa\" WHERE \"Sira\" IN "
                                               "(SELECT \"Sira\" FROM \"okuma\")"));
    ok = ok && deleteWritten(others ? QStringLiteral("DELETE FROM \"okuma\" WHERE rowid <= ?")
                                    : QStringLiteral("DELETE FROM \"okuma\""));
    ok = ok && d->clearExportMark();
    if (ok && !others)
        ok = d->exec(QStringLiteral("DELETE FROM \"AlanAdi\"")) && d->clearBatchInfo();
    ok = ok && db.commit();
    d->keepFileCurrent();
    if (!ok) {
        db.rollback();
        // The lines are safe and the mark says so; the rows go at the next open or export.
        return failed(
            QStringLiteral("okuma.mdb sonuç veritabanından yazılan kayıtlar "
                           "silinemedi! Kayıtlar veri dosyasına yazıldı."));
    }
    return result;
}

}  // namespace varnel
