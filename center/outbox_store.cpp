/*
 * Works the outbox through one SQLite connection and a fixed set of prepared statements. Waiting
 * rows are read above a given number, then either deleted up to a number or set aside singly; keys
 * stored unchecked are fetched one exam at a time and settled key by key. open() must have
 * succeeded before any method that runs a statement, because the prepared list is indexed without
 * a test. A failure that passes through failed() closes the connection, so open() is needed again
 * after it.
 */
#include "center/outbox_store.h"

#include <sqlite3.h>

#include <QDateTime>
#include <QFile>

namespace varnel::center {

namespace {

// Each value is the position of its SQL text in kSql and of its prepared statement in statements_,
// so both orders must match and kStatementCount must stay last.
enum Statement {
    kPending,
    kCount,
    kDelete,
    kSetAsideCopy,
    kSetAsideDrop,
    kRefused,
    kToCheckExam,
    kToCheckKeys,
    kCheckedDrop,
    kCheckedFound,
    kToCheck,
    kLastReason,
    kStatementCount
};

// A NULL "Bulunan" marks a key still waiting for the center's answer; the statements for checking
// later touch such rows only.
const char* const kSql[kStatementCount] = {
    "SELECT \"No\", \"Sinav\", \"Istasyon\", \"Parti\", \"Sira\", \"Anahtar\", \"Satir\","
    " \"Zaman\", \"Genislik\", \"Denetsiz\" FROM \"Giden\" WHERE \"No\" > ? ORDER BY \"No\""
    " LIMIT ?",
    "SELECT count(*) FROM \"Giden\" WHERE \"No\" > ?",
    "DELETE FROM \"Giden\" WHERE \"No\" <= ?",
    "INSERT OR REPLACE INTO \"Reddedilen\" (\"No\", \"Sinav\", \"Istasyon\", \"Parti\", \"Sira\","
    " \"Anahtar\", \"Satir\", \"Zaman\", \"Genislik\", \"Denetsiz\", \"Sebep\", \"Reddedildi\")"
    " SELECT \"No\", \"Sinav\", \"Istasyon\", \"Parti\", \"Sira\", \"Anahtar\", \"Satir\","
    " \"Zaman\", \"Genislik\", \"Denetsiz\", ?, ? FROM \"Giden\" WHERE \"No\" = ?",
    "DELETE FROM \"Giden\" WHERE \"No\" = ?",
    "SELECT count(*) FROM \"Reddedilen\"",
    "SELECT \"Sinav\" FROM \"Denetlenecek\" WHERE \"Bulunan\" IS NULL ORDER BY \"No\" LIMIT 1",
    "SELECT DISTINCT \"Anahtar\" FROM \"Denetlenecek\" WHERE \"Bulunan\" IS NULL AND \"Sinav\" = ?"
    " LIMIT ?",
    "DELETE FROM \"Denetlenecek\" WHERE \"Bulunan\" IS NULL AND \"Sinav\" = ? AND \"Anahtar\" = ?",
    "UPDATE \"Denetlenecek\" SET \"Bulunan\" = ? WHERE \"Bulunan\" IS NULL AND \"Sinav\" = ?"
    " AND \"Anahtar\" = ?",
    "SELECT count(*) FROM \"Denetlenecek\" WHERE \"Bulunan\" IS NULL",
    "SELECT \"Sebep\" FROM \"Reddedilen\" ORDER BY \"No\" DESC LIMIT 1",
};

QString columnText(sqlite3_stmt* s, int column) {
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, column)),
                             sqlite3_column_bytes(s, column));
}

// SQLITE_TRANSIENT makes SQLite take its own copy, needed because `utf8` is gone when this
// function returns.
void bindText(sqlite3_stmt* s, int index, const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    sqlite3_bind_text(s, index, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
}

// Steps a statement that returns nothing or one number, and resets it.
std::optional<qint64> stepOnce(sqlite3_stmt* s) {
    // A count arrives as a row, while a DELETE, INSERT or UPDATE ends with SQLITE_DONE and gives
    // 0. Success is therefore has_value(), not a number above zero.
    const int rc = sqlite3_step(s);
    std::optional<qint64> out;
    if (rc == SQLITE_ROW)
        out = sqlite3_column_int64(s, 0);
    else if (rc == SQLITE_DONE)
        out = 0;
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    return out;
}

}  // namespace

bool OutboxStore::failed() {
    // The message belongs to the connection, so it is read before close(). The result is false
    // every time, which lets callers write `ok || failed()`.
    error_ = QStringLiteral("okuma.mdb: ") +
             (db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QStringLiteral("açılamadı"));
    close();
    return false;
}

void OutboxStore::close() {
    // sqlite3_close refuses a connection that still has statements, so they go first. Null
    // entries, left when open() stops halfway, are harmless to finalize.
    for (sqlite3_stmt* s : statements_) sqlite3_finalize(s);
    statements_.clear();
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
}

bool OutboxStore::open() {
    if (db_) return true;
    const QByteArray path = QFile::encodeName(path_);
    // Without SQLITE_OPEN_CREATE a missing file is an error instead of a new empty database.
    if (sqlite3_open_v2(path.constData(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        return failed();
    sqlite3_busy_timeout(db_, 5000);
    // A delete lost to a power cut only sends a row again, which the center drops.
    QString why;
    if (sqlite3_exec(db_, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr) != SQLITE_OK ||
        !makeOutbox(db_, why))
        return failed();
    // Filled with nulls first, so that close() can run after any failed prepare. The tables must
    // exist by now, as preparing against a missing table fails.
    statements_.assign(kStatementCount, nullptr);
    for (int i = 0; i < kStatementCount; ++i)
        if (sqlite3_prepare_v2(db_, kSql[i], -1, &statements_[static_cast<std::size_t>(i)],
                               nullptr) != SQLITE_OK)
            return failed();
    return true;
}

sqlite3_stmt* OutboxStore::statement(int index) {
    return statements_[static_cast<std::size_t>(index)];
}

// `after` works as a cursor: with rows 38, 41 and 45 waiting, after = 40 gives 41 and 45. On
// false, `rows` may hold the part read before the error.
bool OutboxStore::readPending(qint64 after, int limit, std::vector<OutboxRow>& rows) {
    rows.clear();
    sqlite3_stmt* s = statement(kPending);
    sqlite3_bind_int64(s, 1, after);
    sqlite3_bind_int(s, 2, limit);
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        OutboxRow row;
        row.id = sqlite3_column_int64(s, 0);
        row.exam = columnText(s, 1);
        row.station = columnText(s, 2);
        row.batchId = columnText(s, 3);
        row.sira = sqlite3_column_int64(s, 4);
        row.key = columnText(s, 5);
        // Taken as raw bytes, because the line is in 1254 and decoding it as UTF-8 would damage
        // it.
        row.line = QByteArray(static_cast<const char*>(sqlite3_column_blob(s, 6)),
                              sqlite3_column_bytes(s, 6));
        row.readAt = columnText(s, 7);
        row.widths = widthsFromText(columnText(s, 8));
        row.unchecked = sqlite3_column_int(s, 9) != 0;
        rows.push_back(std::move(row));
    }
    sqlite3_reset(s);
    return rc == SQLITE_DONE || failed();
}

std::optional<qint64> OutboxStore::countAfter(qint64 after) {
    sqlite3_bind_int64(statement(kCount), 1, after);
    return stepOnce(statement(kCount));
}

// The bound is inclusive: 45 removes rows 41 and 45 and leaves 46. Each row up to it must already
// be committed by the center or set aside.
bool OutboxStore::deleteUpTo(qint64 upTo) {
    sqlite3_bind_int64(statement(kDelete), 1, upTo);
    return stepOnce(statement(kDelete)).has_value();
}

bool OutboxStore::setAside(qint64 id, const QString& reason) {
    // Copied and dropped in one transaction: the row is in one table or the other.
    if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
        return failed();
    sqlite3_stmt* copy = statement(kSetAsideCopy);
    bindText(copy, 1, reason);
    bindText(copy, 2, QDateTime::currentDateTime().toString(Qt::ISODate));
    sqlite3_bind_int64(copy, 3, id);
    sqlite3_bind_int64(statement(kSetAsideDrop), 1, id);
    // The tests ask whether each step ran, not how many rows it touched, so an id no longer in
    // "Giden" moves nothing and still gives true.
    if (!stepOnce(copy) || !stepOnce(statement(kSetAsideDrop)) ||
        sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        return failed();
    }
    return true;
}

std::optional<qint64> OutboxStore::refusedCount() {
    return stepOnce(statement(kRefused));
}

// Picks the exam of the oldest unanswered key, then up to `limit` distinct keys of that exam. When
// nothing waits it returns true with both outputs empty.
bool OutboxStore::keysToCheck(int limit, QString& exam, QStringList& keys) {
    keys.clear();
    exam.clear();
    sqlite3_stmt* s = statement(kToCheckExam);
    const int rc = sqlite3_step(s);
    // The text is copied out before the reset, which invalidates the column's memory.
    if (rc == SQLITE_ROW) exam = columnText(s, 0);
    sqlite3_reset(s);
    if (rc != SQLITE_ROW) return rc == SQLITE_DONE || failed();
    s = statement(kToCheckKeys);
    bindText(s, 1, exam);
    sqlite3_bind_int(s, 2, limit);
    int step;
    while ((step = sqlite3_step(s)) == SQLITE_ROW) keys << columnText(s, 0);
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    return step == SQLITE_DONE || failed();
}

// Settles every unanswered row of this exam and key together, matching the DISTINCT in
// keysToCheck(): no other station deletes them, a station's name is stored in them. Either way the
// key is not handed out again.
bool OutboxStore::checked(const QString& exam, const QString& key, const QString& otherStation) {
    if (otherStation.isEmpty()) {
        sqlite3_stmt* s = statement(kCheckedDrop);
        bindText(s, 1, exam);
        bindText(s, 2, key);
        return stepOnce(s).has_value() || failed();
    }
    sqlite3_stmt* s = statement(kCheckedFound);
    bindText(s, 1, otherStation);
    bindText(s, 2, exam);
    bindText(s, 3, key);
    return stepOnce(s).has_value() || failed();
}

// "Last" means the highest "No", not the latest time of refusal.
QString OutboxStore::lastRefusal() {
    sqlite3_stmt* s = statement(kLastReason);
    const QString why = sqlite3_step(s) == SQLITE_ROW ? columnText(s, 0) : QString();
    sqlite3_reset(s);
    return why;
}

std::optional<qint64> OutboxStore::toCheckCount() {
    return stepOnce(statement(kToCheck));
}

}  // namespace varnel::center
