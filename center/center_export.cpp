/*
 * Streams one exam's stored lines from the database to a caller's function or into a file.
 * streamExam runs the query, rewrites and ends each line and passes it on; exportExam gives it a
 * function that gathers the lines into blocks for a QSaveFile. Nothing appears under the final
 * name until commit, so a failure on the way cancels the file. When streamExam fails with an empty
 * error, the writer stopped it, and exportExam fills in the file's own message.
 */
#include "center/center_export.h"

#include <QFileInfo>
#include <QSaveFile>
#include <numeric>

#include "center/center_report.h"
#include "center/center_schema.h"
#include "center/outbox.h"
#include "center/pg_connection.h"
#include "text/cp1254.h"
#include "text/platform.h"

namespace varnel::center {

namespace {

// The server may take a while to sort the exam before its first row; after that rows come
// steadily.
constexpr auto kIdle = std::chrono::minutes(10);

}  // namespace

// The old separator's width is derived from the line: widths 3, 4 and 2 total 9, so an 11-byte
// line leaves 2 bytes for 2 gaps, 1 byte each.
QByteArray reseparated(const QByteArray& line, const std::vector<int>& widths,
                       const QByteArray& separator) {
    if (widths.empty()) return line;
    const qsizetype total = std::accumulate(widths.begin(), widths.end(), qsizetype{0});
    const qsizetype gaps = static_cast<qsizetype>(widths.size()) - 1;
    const qsizetype rest = line.size() - total;
    // The widths do not fit if they exceed the line, leave bytes over with a single field, or
    // leave a rest that the gaps cannot share evenly.
    if (rest < 0 || (gaps == 0 && rest != 0) || (gaps > 0 && rest % gaps != 0)) return line;
    const qsizetype own = gaps > 0 ? rest / gaps : 0;
    QByteArray out;
    out.reserve(total + gaps * separator.size());
    qsizetype at = 0;
    for (std::size_t k = 0; k < widths.size(); ++k) {
        if (k > 0) {
            out += separator;
            at += own;
        }
        out += line.mid(at, widths[k]);
        at += widths[k];
    }
    return out;
}

CenterExport streamExam(PgConnection& db, const QString& exam,
                        const std::optional<QString>& separator,
                        const std::function<bool(const QByteArray&)>& write) {
    CenterExport result;
    const QByteArray sql = QByteArrayLiteral("SELECT line, fields FROM ") + kSheetsTable +
                           " WHERE exam = $1 ORDER BY station COLLATE \"C\","
                           " batch_id COLLATE \"C\", sira";
    const QByteArray sep = separator ? toCp1254(*separator) : QByteArray();
    QByteArray line;
    bool written = true;
    const bool streamed = db.execEach(sql, {PgParam::text(exam)}, kIdle, [&](const PgResult& r) {
        line = r.bytes(0, 0);
        if (separator && !r.isNull(0, 1))
            line = reseparated(line, widthsFromText(r.text(0, 1)), sep);
        line += "\r\n";
        // Counted before the write, so a line that `write` turns down is included.
        ++result.lines;
        written = write(line);
        return written;
    });
    result.ok = streamed;
    if (!streamed) result.error = written ? db.error() : QString();
    return result;
}

CenterExport exportExam(PgConnection& db, const QString& exam, const QString& dataFile,
                        const std::optional<QString>& separator) {
    CenterExport result;
    QSaveFile file(dataFile);
    if (!file.open(QIODevice::WriteOnly)) {
        result.error = dataFile + QStringLiteral(": ") + file.errorString();
        return result;
    }
    QByteArray block;
    bool writeFailed = false;
    const auto flushBlock = [&] {
        if (file.write(block) != block.size()) writeFailed = true;
        block.clear();
        return !writeFailed;
    };
    result = streamExam(db, exam, separator, [&](const QByteArray& line) {
        block += line;
        return block.size() < (1 << 20) || flushBlock();
    });
    // Lines gathered since the last full block (1 MiB or more) are still in memory; without this
    // the file would lose its end.
    if (result.ok) flushBlock();
    if (!result.ok || writeFailed) {
        file.cancelWriting();
        result.ok = false;
        if (result.error.isEmpty())
            result.error = dataFile + QStringLiteral(": ") + file.errorString();
        return result;
    }
    // An exam without rows is no error to the query, so it is caught here, before commit could put
    // an empty file in place of an existing one.
    if (result.lines == 0) {
        file.cancelWriting();
        result.ok = false;
        result.error = unknownExamText(db, exam);
        return result;
    }
    // The data has to reach the disk before commit renames the file; otherwise a power cut could
    // leave the final name on incomplete content.
    const bool synced = file.flush() && syncToDisk(file.handle());
    if (!synced || !file.commit()) {
        file.cancelWriting();
        result.ok = false;
        result.error = dataFile + QStringLiteral(": ") + file.errorString();
        return result;
    }
    syncFolderToDisk(QFileInfo(dataFile).absolutePath());
    return result;
}

}  // namespace varnel::center
