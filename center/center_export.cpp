/*
 * Reads varnel_sheets for the two reporting commands. centerStatus lets the server do the grouping
 * and only formats the rows; exportExam fetches the whole exam, changes separators through
 * reseparated where asked, and writes the lines through a QSaveFile. Both give a query's failure
 * back as the connection's error text.
 */
#include "center/center_export.h"

#include <QFileInfo>
#include <QSaveFile>
#include <numeric>

#include "center/center_schema.h"
#include "center/outbox.h"
#include "center/pg_connection.h"
#include "text/cp1254.h"
#include "text/platform.h"

namespace varnel::center {

namespace {

constexpr auto kTimeout = std::chrono::minutes(10);

}  // namespace

// Works from lengths alone: what the widths leave over is shared equally among the gaps. For
// "12;345;6" with widths 2, 3, 1 the total is 6, the rest 2 over 2 gaps, so each old separator is
// 1 byte; with "," the result is "12,345,6".
QByteArray reseparated(const QByteArray& line, const std::vector<int>& widths,
                       const QByteArray& separator) {
    if (widths.empty()) return line;
    const qsizetype total = std::accumulate(widths.begin(), widths.end(), qsizetype{0});
    const qsizetype gaps = static_cast<qsizetype>(widths.size()) - 1;
    const qsizetype rest = line.size() - total;
    // A single field has no gap to divide by, so it must fill the line exactly.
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

std::optional<QStringList> centerStatus(PgConnection& db, const QString& exam, QString& error) {
    const QByteArray sql =
        QByteArrayLiteral(
            "SELECT station, count(*),"
            " to_char(min(read_at), 'YYYY-MM-DD HH24:MI:SSOF'),"
            " to_char(max(read_at), 'YYYY-MM-DD HH24:MI:SSOF') FROM ") +
        kSheetsTable +
        " WHERE $1::text IS NULL OR exam = $1 GROUP BY station ORDER BY station COLLATE \"C\"";
    // An empty exam is sent as SQL NULL, which makes the first half of the WHERE true for every
    // row.
    PgParam examParam = PgParam::text(exam);
    examParam.null = exam.isEmpty();
    const std::optional<PgResult> r = db.exec(sql, {examParam}, Clock::now() + kTimeout);
    if (!r || !r->ok()) {
        error = db.error();
        return std::nullopt;
    }
    QStringList lines;
    for (int row = 0; row < r->rows(); ++row)
        lines << r->text(row, 0) + QStringLiteral(": ") + r->text(row, 1) +
                     QStringLiteral(" kağıt, ilk ") + r->text(row, 2) + QStringLiteral(", son ") +
                     r->text(row, 3);
    return lines;
}

CenterExport exportExam(PgConnection& db, const QString& exam, const QString& dataFile,
                        const std::optional<QString>& separator) {
    CenterExport result;
    const QByteArray sql = QByteArrayLiteral("SELECT line, fields FROM ") + kSheetsTable +
                           " WHERE exam = $1 ORDER BY station COLLATE \"C\","
                           " batch_id COLLATE \"C\", sira";
    const std::optional<PgResult> r = db.exec(sql, {PgParam::text(exam)}, Clock::now() + kTimeout);
    if (!r || !r->ok()) {
        result.error = db.error();
        return result;
    }
    QSaveFile file(dataFile);
    if (!file.open(QIODevice::WriteOnly)) {
        result.error = dataFile + QStringLiteral(": ") + file.errorString();
        return result;
    }
    const QByteArray sep = separator ? toCp1254(*separator) : QByteArray();
    QByteArray block;
    for (int row = 0; row < r->rows(); ++row) {
        QByteArray line = r->bytes(row, 0);
        // Rows without stored widths keep their line as it is, so one export can hold both
        // separators.
        if (separator && !r->isNull(row, 1))
            line = reseparated(line, widthsFromText(r->text(row, 1)), sep);
        block += line;
        block += "\r\n";
        // Lines are gathered into blocks of about 1 MiB, and the last row flushes the remainder.
        // An exam with no rows skips the loop and yields an empty file with `lines` 0.
        if (block.size() >= (1 << 20) || row + 1 == r->rows()) {
            file.write(block);
            block.clear();
        }
    }
    // The data must be on disk before commit() renames the file into place. A failed write in the
    // loop also surfaces here, as QSaveFile remembers it and refuses to commit.
    const bool synced = file.flush() && syncToDisk(file.handle());
    if (!synced || !file.commit()) {
        file.cancelWriting();
        result.error = dataFile + QStringLiteral(": ") + file.errorString();
        return result;
    }
    // The rename is a change to the folder, so the folder is synced as well.
    syncFolderToDisk(QFileInfo(dataFile).absolutePath());
    result.ok = true;
    result.lines = r->rows();
    return result;
}

}  // namespace varnel::center
