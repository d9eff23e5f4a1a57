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

// Fields concatenated by one result column; keeps SQLite's expression depth small.
constexpr int kFieldsPerColumn = 32;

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

// The field's text followed by blanks up to its size; a longer text whole. "%!-Ns" counts
// characters, not bytes, and takes NULL as an empty text.
QString fieldExpression(const QString& table, int window, int size) {
    const QString column = table + u'.' + quoted(fieldName(window));
    if (size <= 0) return QStringLiteral("coalesce(") + column + QStringLiteral(", '')");
    return QStringLiteral("printf('%!-") + QString::number(size) + QStringLiteral("s', ") + column +
           u')';
}

void addColumns(QStringList& columns, const QString& table, int first,
                const std::vector<int>& sizes, bool separated) {
    const int count = static_cast<int>(sizes.size());
    for (int start = 0; start < count; start += kFieldsPerColumn) {
        QString column;
        for (int i = start; i < std::min(count, start + kFieldsPerColumn); ++i) {
            if (i > start)
                column += separated ? QStringLiteral(" || :sep || ") : QStringLiteral(" || ");
            column += fieldExpression(table, first + i, sizes[static_cast<std::size_t>(i)]);
        }
        columns << column;
    }
}

// The first rows of "okuma" in record order: rowid, the rowid of the overflow row with the
// same "Sira", then the line in pieces.
QString rowsStatement(const std::vector<int>& mainSizes, const std::vector<int>& overflowSizes,
                      bool separated, int* pieces) {
    QStringList columns;
    addColumns(columns, QStringLiteral("o"), 1, mainSizes, separated);
    addColumns(columns, QStringLiteral("a"), kMainFieldLimit + 1, overflowSizes, separated);
    *pieces = static_cast<int>(columns.size());
    QString sql = QStringLiteral("SELECT o.rowid, ");
    sql += overflowSizes.empty() ? QStringLiteral("NULL") : QStringLiteral("a.rowid");
    for (const QString& column : columns) sql += QStringLiteral(", ") + column;
    sql += QStringLiteral(" FROM \"okuma\" AS o");
    if (!overflowSizes.empty())
        sql += QStringLiteral(
            " LEFT JOIN \"okumaa\" AS a ON a.rowid = (SELECT b.rowid FROM \"okumaa\" AS b "
            "WHERE b.\"Sira\" = o.\"Sira\" ORDER BY b.rowid LIMIT 1)");
    return sql + QStringLiteral(" ORDER BY o.rowid LIMIT :rows");
}

QString dataFileName(const ExportOptions& options) {
    QString name = options.dataFile;
    if (name.right(3) != options.DataExtension) name += u'.' + options.DataExtension;
    return name;
}

const QString kDbWriteFailed = QStringLiteral(
    "okuma.mdb sonuç veritabanından yazılan kayıtlar silinemedi! Veri dosyası son güvenli "
    "satırına geri alındı; kayıtlar bir sonraki aktarımda yeniden yazılacak.");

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

    const QString path = QFileInfo(result.path).absoluteFilePath();
    const std::optional<ExportMark> mark = d->exportMark();
    const bool resume = mark && mark->path == path;
    if (mark && !resume) {
        // An export to another file was cut short: that file keeps only its safe lines.
        cutBackDataFile(*mark);
        if (!d->clearExportMark()) return failed(d->error);
    }

    // Taking up a cut-short export: whatever came after its last safe end is written again.
    if (resume && !cutBackDataFile(*mark))
        return failed(QStringLiteral("Veri dosyası açılamadı! Kayıtlar silinmedi."));
    const LineWriter::Mode mode =
        resume || options.AppendAnswer == 6 ? LineWriter::Mode::Append : LineWriter::Mode::Replace;
    LineWriter writer;
    if (!writer.open(path, mode))
        return failed(QStringLiteral("Veri dosyası açılamadı! Kayıtlar silinmedi."));
    syncFolderOf(path);
    qint64 safeSize = writer.position();
    QSqlDatabase db = d->db();
    if (!resume || mark->size != safeSize) {
        if (!db.transaction() || !d->setExportMark({path, safeSize}) || !db.commit()) {
            db.rollback();
            return failed(
                QStringLiteral("okuma.mdb sonuç veritabanına yazılamadı! Kayıtlar "
                               "silinmedi."));
        }
    }

    const bool separated = options.separatorOn && !options.separator.isEmpty();
    int pieces = 0;
    QSqlQuery rows(db);
    rows.setForwardOnly(true);
    QSqlQuery deleteMain(db);
    QSqlQuery deleteOverflow(db);
    if (!rows.prepare(rowsStatement(d->mainSizes, d->overflowSizes, separated, &pieces)) ||
        !deleteMain.prepare(QStringLiteral("DELETE FROM \"okuma\" WHERE rowid <= ?")) ||
        (!d->overflowSizes.empty() &&
         !deleteOverflow.prepare(QStringLiteral("DELETE FROM \"okumaa\" WHERE rowid = ?"))))
        return failed(QStringLiteral("okuma.mdb sonuç veritabanı okunamadı! Kayıtlar silinmedi."));

    const auto cutBack = [&](const QString& message) {
        writer.close();
        QFile::resize(path, safeSize);
        return failed(message);
    };

    std::vector<qint64> overflowRows;
    QString line;
    for (;;) {
        if (separated) rows.bindValue(QStringLiteral(":sep"), options.separator);
        rows.bindValue(QStringLiteral(":rows"), d->chunkRows);
        if (!rows.exec())
            return cutBack(QStringLiteral("okuma.mdb sonuç veritabanı okunamadı!\n") +
                           rows.lastError().text());
        qint64 lastRow = -1;
        qint64 chunkLines = 0;
        overflowRows.clear();
        while (rows.next()) {
            lastRow = rows.value(0).toLongLong();
            const QVariant overflow = rows.value(1);
            if (!overflow.isNull()) overflowRows.push_back(overflow.toLongLong());
            line.clear();
            for (int p = 0; p < pieces; ++p) {
                if (p > 0 && separated) line += options.separator;
                line += rows.value(2 + p).toString();
            }
            if (!writer.writeLine(line)) break;
            ++chunkLines;
        }
        rows.finish();
        if (lastRow < 0) break;
        if (!writer.ok() || !writer.sync())
            return cutBack(
                QStringLiteral("Veri dosyasına yazılamadı (disk dolu olabilir)! "
                               "Yazılamayan kayıtlar silinmedi."));
        const qint64 newSize = writer.position();

        bool ok = db.transaction();
        deleteMain.bindValue(0, lastRow);
        ok = ok && deleteMain.exec();
        for (qint64 id : overflowRows) {
            if (!ok) break;
            deleteOverflow.bindValue(0, id);
            ok = deleteOverflow.exec();
        }
        ok = ok && d->setExportMark({path, newSize}) && db.commit();
        if (!ok) {
            db.rollback();
            return cutBack(kDbWriteFailed);
        }
        safeSize = newSize;
        result.lines += chunkLines;
    }

    if (!writer.close())
        return failed(QStringLiteral("Veri dosyasına yazılamadı (disk dolu olabilir)!"));
    bool ok = db.transaction() && d->exec(QStringLiteral("DELETE FROM \"AlanAdi\"")) &&
              d->clearExportMark() && d->clearBatchInfo() && db.commit();
    if (!ok) {
        db.rollback();
        // Every line is in the file and every row gone; only the field names are left.
        return failed(QStringLiteral("okuma.mdb sonuç veritabanında alan adları silinemedi!"));
    }
    return result;
}

}  // namespace varnel
