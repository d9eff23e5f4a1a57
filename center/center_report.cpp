/*
 * Answers what the sheets table holds by running SELECT queries and copying their rows into plain
 * structs. The functions that filter by exam go through query, which binds it as $1, and share the
 * condition kOfExam; examCounts runs its own statement and also feeds unknownExamText. A failed
 * query gives no value and sets error, while one that finds no rows gives an empty vector, so
 * callers must tell the two apart.
 */
#include "center/center_report.h"

#include "center/center_schema.h"
#include "center/pg_connection.h"

namespace varnel::center {

namespace {

constexpr auto kTimeout = std::chrono::minutes(2);

// The single quotes are part of the value, because it is pasted into the SQL as a literal.
const QByteArray kTime = QByteArrayLiteral("'YYYY-MM-DD HH24:MI:SSOF'");

// The rows of one query whose first parameter is the exam, null for every exam.
std::optional<PgResult> query(PgConnection& db, const QByteArray& sql, const QString& exam,
                              QString& error) {
    PgParam examParam = PgParam::text(exam);
    // An empty exam is sent as SQL NULL, which makes the first half of kOfExam true for every row.
    examParam.null = exam.isEmpty();
    std::optional<PgResult> r = db.exec(sql, {examParam}, Clock::now() + kTimeout);
    if (r && r->ok()) return r;
    error = db.error();
    return std::nullopt;
}

const QByteArray kOfExam = QByteArrayLiteral("($1::text IS NULL OR exam = $1)");

}  // namespace

std::optional<std::vector<StationCount>> stationCounts(PgConnection& db, const QString& exam,
                                                       QString& error) {
    // min and max compare timestamps, and only their results are formatted. With an empty exam, a
    // station's sheets of different exams fall into one row.
    const QByteArray sql = "SELECT station, count(*), to_char(min(read_at), " + kTime +
                           "), to_char(max(read_at), " + kTime + ") FROM " + kSheetsTable +
                           " WHERE " + kOfExam + " GROUP BY station ORDER BY station COLLATE \"C\"";
    const std::optional<PgResult> r = query(db, sql, exam, error);
    if (!r) return std::nullopt;
    std::vector<StationCount> out;
    for (int row = 0; row < r->rows(); ++row)
        out.push_back({exam, r->text(row, 0), r->text(row, 1).toLongLong(), r->text(row, 2),
                       r->text(row, 3)});
    return out;
}

std::optional<std::vector<DuplicateKey>> duplicateKeys(PgConnection& db, const QString& exam,
                                                       QString& error) {
    // The inner query finds the keys with more than one row and the outer one fetches those rows,
    // both filtered by the same $1. md5 stands in for the line, so that lines can be compared
    // without being sent. The order puts the rows of one key next to each other, which the loop
    // below relies on.
    const QByteArray sql =
        "SELECT exam, key, station, to_char(read_at, " + kTime + "), md5(line) FROM " +
        kSheetsTable + " WHERE " + kOfExam + " AND btrim(key) <> '' AND (exam, key) IN" +
        " (SELECT exam, key FROM " + kSheetsTable + " WHERE " + kOfExam +
        " AND btrim(key) <> '' GROUP BY exam, key HAVING count(*) > 1)" +
        " ORDER BY exam COLLATE \"C\", key COLLATE \"C\", read_at, station COLLATE \"C\"";
    const std::optional<PgResult> r = query(db, sql, exam, error);
    if (!r) return std::nullopt;
    std::vector<DuplicateKey> out;
    QString lastLine;
    for (int row = 0; row < r->rows(); ++row) {
        const QString e = r->text(row, 0), key = r->text(row, 1), line = r->text(row, 4);
        // The exam is compared too: key 17 can be the last of one exam and the first of the next.
        if (out.empty() || out.back().exam != e || out.back().key != key) {
            out.push_back({e, key, {}, true});
            lastLine = line;
        }
        out.back().readings.push_back({r->text(row, 2), r->text(row, 3)});
        // lastLine stays at the group's first hash, so hashes x, x, y give three readings and
        // sameLines false.
        if (line != lastLine) out.back().sameLines = false;
    }
    return out;
}

std::optional<std::vector<UncheckedSheet>> uncheckedSheets(PgConnection& db, const QString& exam,
                                                           QString& error) {
    const QByteArray sql = "SELECT exam, station, key, to_char(read_at, " + kTime + ") FROM " +
                           kSheetsTable + " WHERE " + kOfExam +
                           " AND unchecked ORDER BY exam COLLATE \"C\", station COLLATE \"C\","
                           " read_at, key COLLATE \"C\"";
    const std::optional<PgResult> r = query(db, sql, exam, error);
    if (!r) return std::nullopt;
    std::vector<UncheckedSheet> out;
    for (int row = 0; row < r->rows(); ++row)
        out.push_back({r->text(row, 0), r->text(row, 1), r->text(row, 2), r->text(row, 3)});
    return out;
}

std::optional<std::vector<ExamCount>> examCounts(PgConnection& db, QString& error) {
    const QByteArray sql = QByteArrayLiteral("SELECT exam, count(*) FROM ") + kSheetsTable +
                           " GROUP BY exam ORDER BY exam COLLATE \"C\"";
    // This does not go through query, which binds one parameter: the statement has none, and
    // PostgreSQL would refuse the extra one.
    const std::optional<PgResult> r = db.exec(sql, {}, Clock::now() + kTimeout);
    if (!r || !r->ok()) {
        error = db.error();
        return std::nullopt;
    }
    std::vector<ExamCount> out;
    for (int row = 0; row < r->rows(); ++row)
        out.push_back({r->text(row, 0), r->text(row, 1).toLongLong()});
    return out;
}

QString unknownExamText(PgConnection& db, const QString& exam) {
    QString error;
    const auto exams = examCounts(db, error);
    QString text = QStringLiteral("the center holds no sheets of the exam \"") + exam + u'"';
    // If the counts cannot be had, their error is dropped and the caller still gets the first
    // sentence.
    if (!exams) return text;
    if (exams->empty()) return text + QStringLiteral("; it holds no sheets at all yet");
    QStringList names;
    // Exam A with 120 sheets and B with 3 become "A" 120, "B" 3.
    for (const ExamCount& e : *exams)
        names << u'"' + e.exam + QStringLiteral("\" ") + QString::number(e.sheets);
    return text + QStringLiteral("; its exams and their sheets: ") +
           names.join(QStringLiteral(", "));
}

}  // namespace varnel::center
