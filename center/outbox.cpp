/*
 * Keeps rows bound for the center in SQLite tables and makes the text values stored with them.
 * makeOutbox has to run before the insert statements are prepared, since they name its tables. The
 * insert functions work on statements their caller prepared and hand them back reset, while
 * resendRefused moves refused rows back to the queue in a transaction of its own. Failures return
 * false or -1 with SQLite's message in `error`.
 */
#include "center/outbox.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QTimeZone>
#include <chrono>

namespace varnel::center {

// insertOutboxRow binds these placeholders by position, 1 to 9, so the column order must change in
// both places together. "No" is left out so that SQLite numbers the row.
const char kOutboxInsert[] =
    "INSERT INTO \"Giden\" (\"Sinav\", \"Istasyon\", \"Parti\", \"Sira\", \"Anahtar\","
    " \"Satir\", \"Zaman\", \"Genislik\", \"Denetsiz\") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)";

const char kCheckLaterInsert[] =
    "INSERT INTO \"Denetlenecek\" (\"Sinav\", \"Anahtar\") VALUES (?, ?)";

namespace {

// A refused row keeps the columns it had on its way, its number among them.
const char* const kOutboxTables[] = {
    "CREATE TABLE IF NOT EXISTS \"Giden\" (\"No\" INTEGER PRIMARY KEY AUTOINCREMENT,"
    " \"Sinav\" TEXT NOT NULL, \"Istasyon\" TEXT NOT NULL, \"Parti\" TEXT NOT NULL,"
    " \"Sira\" INTEGER NOT NULL, \"Anahtar\" TEXT NOT NULL, \"Satir\" BLOB NOT NULL,"
    " \"Zaman\" TEXT NOT NULL, \"Genislik\" TEXT NOT NULL,"
    " \"Denetsiz\" INTEGER NOT NULL DEFAULT 0)",
    "CREATE TABLE IF NOT EXISTS \"Reddedilen\" (\"No\" INTEGER PRIMARY KEY,"
    " \"Sinav\" TEXT NOT NULL, \"Istasyon\" TEXT NOT NULL, \"Parti\" TEXT NOT NULL,"
    " \"Sira\" INTEGER NOT NULL, \"Anahtar\" TEXT NOT NULL, \"Satir\" BLOB NOT NULL,"
    " \"Zaman\" TEXT NOT NULL, \"Genislik\" TEXT NOT NULL,"
    " \"Denetsiz\" INTEGER NOT NULL DEFAULT 0, \"Sebep\" TEXT NOT NULL,"
    " \"Reddedildi\" TEXT NOT NULL)",
    ("CREATE TABLE IF NOT EXISTS \"Denetlenecek\" (\"No\" INTEGER PRIMARY KEY AUTOINCREMENT,"
     " \"Sinav\" TEXT NOT NULL, \"Anahtar\" TEXT NOT NULL, \"Bulunan\" TEXT)"),
};

// SQLite keeps only the message of the latest call on `db`, so this must run before any other call
// on it.
bool sqliteFailed(sqlite3* db, QString& error) {
    error = QString::fromUtf8(sqlite3_errmsg(db));
    return false;
}

bool hasColumn(sqlite3* db, const char* table, const char* column) {
    sqlite3_stmt* s = nullptr;
    const QByteArray sql = QByteArrayLiteral("PRAGMA table_info(\"") + table + "\")";
    bool found = false;
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &s, nullptr) == SQLITE_OK)
        while (sqlite3_step(s) == SQLITE_ROW)
            if (qstrcmp(reinterpret_cast<const char*>(sqlite3_column_text(s, 1)), column) == 0)
                found = true;
    sqlite3_finalize(s);
    return found;
}

// SQLITE_TRANSIENT makes SQLite take its own copy, because `utf8` is gone when this returns.
void bindText(sqlite3_stmt* s, int index, const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    sqlite3_bind_text(s, index, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
}

}  // namespace

// Can run on every opening: existing tables stay as they are, which is why a column they lack has
// to be added separately.
bool makeOutbox(sqlite3* db, QString& error) {
    for (const char* sql : kOutboxTables)
        if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            return sqliteFailed(db, error);
    // "Giden" of an earlier version, without the mark of a sheet stored unchecked.
    if (!hasColumn(db, "Giden", "Denetsiz") &&
        sqlite3_exec(db, "ALTER TABLE \"Giden\" ADD COLUMN \"Denetsiz\" INTEGER NOT NULL DEFAULT 0",
                     nullptr, nullptr, nullptr) != SQLITE_OK)
        return sqliteFailed(db, error);
    return true;
}

// Returns the number of rows moved, 0 when none were refused. An empty `exam` or `station` keeps
// each row's own value; otherwise the given one replaces it in all rows. Rows get new numbers in
// their old order, and the reason and time of refusal are dropped.
qint64 resendRefused(sqlite3* db, const QString& station, const QString& exam, QString& error) {
    sqlite3_stmt* move = nullptr;
    const char* sql =
        "INSERT INTO \"Giden\" (\"Sinav\", \"Istasyon\", \"Parti\", \"Sira\", \"Anahtar\","
        " \"Satir\", \"Zaman\", \"Genislik\", \"Denetsiz\")"
        " SELECT CASE WHEN ?1 = '' THEN \"Sinav\" ELSE ?1 END,"
        " CASE WHEN ?2 = '' THEN \"Istasyon\" ELSE ?2 END, \"Parti\", \"Sira\","
        " \"Anahtar\", \"Satir\", \"Zaman\", \"Genislik\", \"Denetsiz\" FROM \"Reddedilen\""
        " ORDER BY \"No\"";
    // Takes the write lock before the copy, so no other connection can add a refused row that the
    // DELETE would remove uncopied. BEGIN fails inside an open transaction, so the caller must not
    // hold one.
    if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
        sqliteFailed(db, error);
        return -1;
    }
    qint64 moved = -1;
    if (sqlite3_prepare_v2(db, sql, -1, &move, nullptr) == SQLITE_OK) {
        bindText(move, 1, exam);
        bindText(move, 2, station);
        if (sqlite3_step(move) == SQLITE_DONE) moved = sqlite3_changes(db);
    }
    sqlite3_finalize(move);
    // The DELETE runs only after a complete copy. The message is read before ROLLBACK, which would
    // replace it.
    if (moved < 0 ||
        sqlite3_exec(db, "DELETE FROM \"Reddedilen\"", nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        sqliteFailed(db, error);
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        return -1;
    }
    return moved;
}

QString sheetTime() {
    using namespace std::chrono;
    const qint64 micros =
        duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    // Rounds down before 1970 too: -1 microsecond gives second -1 and a fraction of 999999, where
    // plain division would give second 0 and a negative fraction.
    const qint64 second = micros >= 0 ? micros / 1000000 : (micros - 999999) / 1000000;
    // The date, the time to the second and the offset from UTC change once a second at most,
    // and working them out takes longer than a sheet's other outbox work.
    thread_local qint64 cachedSecond = -1;
    thread_local QString head, offsetText;
    // -1 is itself a possible second, so the empty `head` is what forces the first computation on
    // each thread.
    if (second != cachedSecond || head.isEmpty()) {
        const QDateTime local = QDateTime::fromSecsSinceEpoch(second);
        const int offset = local.offsetFromUtc();
        const int minutes = std::abs(offset) / 60;
        const auto two = [](int n) { return QString::number(n).rightJustified(2, u'0'); };
        head = local.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + u'.';
        // The sign is written apart from the absolute value: an offset of -12600 seconds is 210
        // minutes and gives "-03:30".
        offsetText = (offset < 0 ? u'-' : u'+') + two(minutes / 60) + u':' + two(minutes % 60);
        cachedSecond = second;
    }
    return head + QString::number(micros - second * 1000000).rightJustified(6, u'0') + offsetText;
}

// The UTC time comes first, and the 64 random bits tell apart batches begun in the same
// millisecond; padding keeps them at 16 hex digits.
QString newBatchId() {
    const QDateTime now = QDateTime::currentDateTimeUtc();
    return now.toString(QStringLiteral("yyyyMMddTHHmmss.zzzZ-")) +
           QString::number(QRandomGenerator::system()->generate64(), 16).rightJustified(16, u'0');
}

// Widths 3 and 12 become "{3,12}", and no widths become "{}".
QString widthsText(const std::vector<int>& widths) {
    QString out = QStringLiteral("{");
    for (std::size_t k = 0; k < widths.size(); ++k) {
        if (k) out += u',';
        out += QString::number(widths[k]);
    }
    return out + u'}';
}

// Reads what widthsText writes. One bad or negative item discards the whole list, so "{3,}" gives
// an empty result, just as "{}" does.
std::vector<int> widthsFromText(const QString& text) {
    std::vector<int> widths;
    if (!text.startsWith(u'{') || !text.endsWith(u'}')) return widths;
    const QString inner = text.mid(1, text.size() - 2);
    if (inner.isEmpty()) return widths;
    for (const QString& item : inner.split(u',')) {
        bool ok = false;
        const int w = item.toInt(&ok);
        if (!ok || w < 0) return {};
        widths.push_back(w);
    }
    return widths;
}

bool insertOutboxRow(sqlite3_stmt* insert, const OutboxRow& row, QString& error) {
    bindText(insert, 1, row.exam);
    bindText(insert, 2, row.station);
    bindText(insert, 3, row.batchId);
    sqlite3_bind_int64(insert, 4, row.sira);
    bindText(insert, 5, row.key);
    sqlite3_bind_blob(insert, 6, row.line.constData(), static_cast<int>(row.line.size()),
                      SQLITE_TRANSIENT);
    bindText(insert, 7, row.readAt);
    // The sheets of a batch share their widths: the text is made again only when they change.
    thread_local std::vector<int> lastWidths;
    thread_local QByteArray lastText;
    // `lastText` is empty only before the thread's first row, since even an empty list gives "{}".
    if (lastText.isEmpty() || row.widths != lastWidths) {
        lastWidths = row.widths;
        lastText = widthsText(row.widths).toUtf8();
    }
    // SQLITE_STATIC spares the copy: `lastText` outlives the call and stays unchanged until the
    // bindings are cleared below.
    sqlite3_bind_text(insert, 8, lastText.constData(), static_cast<int>(lastText.size()),
                      SQLITE_STATIC);
    sqlite3_bind_int(insert, 9, row.unchecked ? 1 : 0);
    const int rc = sqlite3_step(insert);
    // Reset after a failed step as well, so the statement can take the next row; the step's error
    // message survives it.
    sqlite3_reset(insert);
    sqlite3_clear_bindings(insert);
    if (rc == SQLITE_DONE) return true;
    error = QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(insert)));
    return false;
}

// "Bulunan" stays null in the new row. Nothing in the table forbids duplicates, so the same key
// added twice makes two rows.
bool insertCheckLater(sqlite3_stmt* insert, const OutboxRow& row, QString& error) {
    bindText(insert, 1, row.exam);
    bindText(insert, 2, row.key);
    const int rc = sqlite3_step(insert);
    sqlite3_reset(insert);
    sqlite3_clear_bindings(insert);
    if (rc == SQLITE_DONE) return true;
    error = QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(insert)));
    return false;
}

}  // namespace varnel::center
