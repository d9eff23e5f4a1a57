// The data-file export: every row of the results tables becomes one fixed-width line, and a
// row leaves the tables only once its line is on disk.

#include <sqlite3.h>

#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <string_view>

#include "batch/export_line.h"
#include "batch/results_db.h"
#include "batch/results_db_impl.h"
#include "text/cp1254.h"
#include "text/textfile.h"

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace varnel {

namespace {

// Lines go to the file in blocks of about this many bytes.
constexpr std::size_t kBlockBytes = 1 << 20;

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

// The next rows of "okuma" in record order: rowid, then every window field (the overflow
// row is the first of "okumaa" with the same "Sira"; none gives NULLs, written as blanks).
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
    sql += QStringLiteral(" WHERE o.rowid > ?1 ORDER BY o.rowid LIMIT ?2");
    return sql.toUtf8();
}

// A prepared statement on the connection's own handle, finalized with it.
class RowReader {
  public:
    RowReader(sqlite3* handle, const QByteArray& sql) : handle_(handle) {
        if (handle_ != nullptr)
            sqlite3_prepare_v2(handle_, sql.constData(), static_cast<int>(sql.size()), &rows_,
                               nullptr);
    }
    ~RowReader() { sqlite3_finalize(rows_); }
    RowReader(const RowReader&) = delete;
    RowReader& operator=(const RowReader&) = delete;

    bool ready() const { return rows_ != nullptr; }
    QString error() const {
        return handle_ != nullptr ? QString::fromUtf8(sqlite3_errmsg(handle_)) : QString();
    }
    bool start(qint64 after, int count) {
        sqlite3_reset(rows_);
        return sqlite3_bind_int64(rows_, 1, after) == SQLITE_OK &&
               sqlite3_bind_int(rows_, 2, count) == SQLITE_OK;
    }
    // False at the end of the rows, and on an error (failed() tells which).
    bool next() {
        const int rc = sqlite3_step(rows_);
        failed_ = rc != SQLITE_ROW && rc != SQLITE_DONE;
        return rc == SQLITE_ROW;
    }
    bool failed() const { return failed_; }
    void finish() { sqlite3_reset(rows_); }
    qint64 rowid() const { return sqlite3_column_int64(rows_, 0); }
    // Field `i` (from 0) of the current row; NULL gives an empty text. The value is read
    // straight from the row: the connection is not shared with another thread.
    std::string_view field(int i) const {
        sqlite3_value* value = sqlite3_column_value(rows_, i + 1);
        const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
        const int bytes = sqlite3_value_bytes(value);
        return text != nullptr ? std::string_view(text, static_cast<std::size_t>(bytes))
                               : std::string_view();
    }

  private:
    sqlite3* handle_ = nullptr;
    sqlite3_stmt* rows_ = nullptr;
    bool failed_ = false;
};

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
    const QByteArray separatorBytes = separated ? toCp1254(options.separator) : QByteArray();
    const std::string_view separator(separatorBytes.constData(),
                                     static_cast<std::size_t>(separatorBytes.size()));
    std::vector<int> sizes = d->mainSizes;
    sizes.insert(sizes.end(), d->overflowSizes.begin(), d->overflowSizes.end());
    const int fields = static_cast<int>(sizes.size());
    RowReader rows(d->handle(), rowsStatement(static_cast<int>(d->mainSizes.size()),
                                              static_cast<int>(d->overflowSizes.size())));
    if (!rows.ready())
        return failed(
            QStringLiteral("okuma.mdb sonuç veritabanı okunamadı! Kayıtlar silinmedi.\n") +
            rows.error());

    // Leaves the file with exactly the lines of the rows that are gone.
    const auto stop = [&](const QString& message) {
        writer.close();
        QFile::resize(path, safe.size);
        d->settleExportedRows();
        return failed(message);
    };

    std::string block;
    block.reserve(kBlockBytes + kBlockBytes / 4);
    for (;;) {
        if (!rows.start(safe.lastRow, d->chunkRows))
            return stop(QStringLiteral("okuma.mdb sonuç veritabanı okunamadı!\n") + rows.error());
        qint64 lastRow = -1;
        qint64 chunkLines = 0;
        bool written = true;
        while (written && rows.next()) {
            lastRow = rows.rowid();
            for (int i = 0; i < fields; ++i) {
                if (i > 0) block.append(separator);
                appendField(block, rows.field(i), sizes[static_cast<std::size_t>(i)]);
            }
            block.append("\r\n");
            ++chunkLines;
            if (block.size() >= kBlockBytes) {
                written = writer.writeBytes(block);
                block.clear();
            }
        }
        if (rows.failed()) {
            const QString detail = rows.error();
            rows.finish();
            return stop(QStringLiteral("okuma.mdb sonuç veritabanı okunamadı!\n") + detail);
        }
        rows.finish();
        if (lastRow < 0) break;
        if (written) written = writer.writeBytes(block);
        block.clear();
        if (!written || !writer.sync()) return stop(kCannotWrite);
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
