// The data-file export: every row of the results tables becomes one fixed-width line, and a
// row leaves the tables only once its line is on disk.

#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

#include "batch/results_db.h"
#include "batch/results_db_impl.h"
#include "text/textfile.h"

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace varnel {

namespace {

// Fields formatted by one printf of SQLite: it takes at most 127 arguments, and with a
// separator every field but the first needs two.
constexpr int kFieldsPerColumn = 60;

// A new file's name must reach the disk too, or a power cut could lose lines whose rows are
// already gone.
void syncFolderOf(const QString& path) {
#ifdef Q_OS_UNIX
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#else
    Q_UNUSED(path);
#endif
}

// Each field's text followed by blanks up to its size, a longer text whole: one printf of
// SQLite a column, whose "%!-Ns" counts characters, not bytes, and takes NULL as empty.
void addColumns(QStringList& columns, const QString& table, int first,
                const std::vector<int>& sizes, bool separated) {
    const int count = static_cast<int>(sizes.size());
    for (int start = 0; start < count; start += kFieldsPerColumn) {
        QString format;
        QString args;
        for (int i = start; i < std::min(count, start + kFieldsPerColumn); ++i) {
            if (i > start && separated) {
                format += QStringLiteral("%s");
                args += QStringLiteral(", :sep");
            }
            const int size = sizes[static_cast<std::size_t>(i)];
            format += size > 0 ? QStringLiteral("%!-") + QString::number(size) + u's'
                               : QStringLiteral("%s");
            args += QStringLiteral(", ") + table + u'.' + quoted(fieldName(first + i));
        }
        columns << QStringLiteral("printf('") + format + u'\'' + args + u')';
    }
}

// The next rows of "okuma" in record order: rowid, then the line in pieces (the overflow
// row is the first of "okumaa" with the same "Sira").
QString rowsStatement(const std::vector<int>& mainSizes, const std::vector<int>& overflowSizes,
                      bool separated, int* pieces) {
    QStringList columns;
    addColumns(columns, QStringLiteral("o"), 1, mainSizes, separated);
    addColumns(columns, QStringLiteral("a"), kMainFieldLimit + 1, overflowSizes, separated);
    *pieces = static_cast<int>(columns.size());
    QString sql = QStringLiteral("SELECT o.rowid");
    for (const QString& column : columns) sql += QStringLiteral(", ") + column;
    sql += QStringLiteral(" FROM \"okuma\" AS o");
    if (!overflowSizes.empty())
        sql += QStringLiteral(
            " LEFT JOIN \"okumaa\" AS a ON a.rowid = (SELECT b.rowid FROM \"okumaa\" AS b "
            "WHERE b.\"Sira\" = o.\"Sira\" ORDER BY b.rowid LIMIT 1)");
    return sql + QStringLiteral(" WHERE o.rowid > :last ORDER BY o.rowid LIMIT :rows");
}

QString dataFileName(const ExportOptions& options) {
    QString name = options.dataFile;
    if (name.right(3) != options.DataExtension) name += u'.' + options.DataExtension;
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
    const std::optional<ExportMark> mark = d->exportMark();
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
    if ((!resume || mark->size != safe.size) && !d->setExportMark(safe))
        return failed(kNothingDeleted);

    const bool separated = options.separatorOn && !options.separator.isEmpty();
    int pieces = 0;
    QSqlQuery rows(d->db());
    rows.setForwardOnly(true);
    if (!rows.prepare(rowsStatement(d->mainSizes, d->overflowSizes, separated, &pieces)))
        return failed(
            QStringLiteral("okuma.mdb sonuç veritabanı okunamadı! Kayıtlar silinmedi.\n") +
            rows.lastError().text());

    // Leaves the file with exactly the lines of the rows that are gone.
    const auto stop = [&](const QString& message) {
        writer.close();
        QFile::resize(path, safe.size);
        d->settleExportedRows();
        return failed(message);
    };

    QString line;
    for (;;) {
        if (separated) rows.bindValue(QStringLiteral(":sep"), options.separator);
        rows.bindValue(QStringLiteral(":last"), safe.lastRow);
        rows.bindValue(QStringLiteral(":rows"), d->chunkRows);
        if (!rows.exec())
            return stop(QStringLiteral("okuma.mdb sonuç veritabanı okunamadı!\n") +
                        rows.lastError().text());
        qint64 lastRow = -1;
        qint64 chunkLines = 0;
        while (rows.next()) {
            lastRow = rows.value(0).toLongLong();
            line.clear();
            for (int p = 0; p < pieces; ++p) {
                if (p > 0 && separated) line += options.separator;
                line += rows.value(1 + p).toString();
            }
            if (!writer.writeLine(line)) break;
            ++chunkLines;
        }
        rows.finish();
        if (lastRow < 0) break;
        if (!writer.ok() || !writer.sync()) return stop(kCannotWrite);
        // From here these rows count as gone; they are deleted together at the end.
        const ExportMark next{path, writer.position(), lastRow};
        if (!d->setExportMark(next)) return stop(kDbWriteFailed);
        safe = next;
        result.lines += chunkLines;
    }
    if (!writer.close()) return stop(kCannotWrite);

    // Every row was written: the tables and the field names are emptied at once.
    QSqlDatabase db = d->db();
    QStringList steps;
    if (!d->overflowSizes.empty())
        steps << QStringLiteral(
            "DELETE FROM \"okumaa\" WHERE \"Sira\" IN (SELECT \"Sira\" FROM \"okuma\")");
    steps << QStringLiteral("DELETE FROM \"okuma\"") << QStringLiteral("DELETE FROM \"AlanAdi\"");
    bool ok = db.transaction();
    for (const QString& sql : steps) ok = ok && d->exec(sql);
    ok = ok && d->clearExportMark() && d->clearBatchInfo() && db.commit();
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
