/*
 * Moves rows from the SQLite table "Giden" to PostgreSQL in numbered passes. A pass reads a batch
 * above a delivered mark, sends it as one INSERT, raises the mark and, at intervals, deletes up to
 * it. Worker holds both connections and the marks, and lives on the stack of run(), so it needs no
 * lock. Flags, pass numbers, status_ and callbacks are shared with the callers' threads under
 * mutex_; changed_ wakes both the worker and a waiting drain(). Work sent but not yet deleted is
 * remembered only in the marks, so a restart sends it again.
 */
#include "center/sender.h"

#include <sqlite3.h>

#include <QFile>

#include "center/center_schema.h"
#include "center/outbox.h"
#include "center/pg_connection.h"
#include "text/platform.h"

namespace varnel::center {

namespace {

// Rows the center has committed leave the outbox in groups, so that the sender seldom takes
// the database's write lock from the sheet cycle.
constexpr auto kDeletePause = std::chrono::milliseconds(500);
// The longest idle sleep: a row that nobody announced with wake() is still found after about this
// long.
constexpr auto kIdleLook = std::chrono::seconds(1);

// Reads above the delivered mark, not from the start of the table, because delivered rows may
// still lie there until the next delete.
const char kPending[] =
    "SELECT \"No\", \"Sinav\", \"Istasyon\", \"Parti\", \"Sira\", \"Anahtar\", \"Satir\","
    " \"Zaman\", \"Genislik\" FROM \"Giden\" WHERE \"No\" > ? ORDER BY \"No\" LIMIT ?";
const char kCount[] = "SELECT count(*) FROM \"Giden\" WHERE \"No\" > ?";
// Deletes by range, so it may only be bound to a number up to which every row is committed at the
// center.
const char kDelete[] = "DELETE FROM \"Giden\" WHERE \"No\" <= ?";

// Copies the text, since SQLite's buffer lasts only until the next step or reset. A NULL column
// gives an empty string.
QString columnText(sqlite3_stmt* s, int column) {
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, column)),
                             sqlite3_column_bytes(s, column));
}

// Numbers the parameters eight to a row: row 0 takes $1 to $8, row 1 takes $9 to $16. The order
// must match the pushes in send(), and `rows` must not be 0, as VALUES would then have no list.
// The wire protocol allows 65535 parameters, which caps a statement at 8191 rows; 256 rows use
// 2048.
QByteArray insertStatement(std::size_t rows) {
    QByteArray sql = QByteArrayLiteral("INSERT INTO ") + kSheetsTable +
                     " (exam, station, batch_id, sira, key, line, read_at, fields) VALUES ";
    for (std::size_t r = 0; r < rows; ++r) {
        const auto p = [&](int k) { return QByteArray::number(static_cast<qint64>(r * 8 + k)); };
        if (r) sql += ',';
        sql += "($" + p(1) + ",$" + p(2) + ",$" + p(3) + ",$" + p(4) + "::bigint,$" + p(5) + ",$" +
               p(6) + "::bytea,$" + p(7) + "::timestamptz,$" + p(8) + "::integer[])";
    }
    return sql + " ON CONFLICT DO NOTHING";
}

}  // namespace

struct Sender::Worker {
    // Refers to the Sender's own options_, which outlives the worker because stop() joins the
    // thread first.
    const SenderOptions& options;
    const int cancelFd;
    sqlite3* db = nullptr;
    sqlite3_stmt* pending = nullptr;
    sqlite3_stmt* count = nullptr;
    sqlite3_stmt* remove = nullptr;
    PgConnection pg;
    // Every outbox row up to this number is committed at the center.
    qint64 deliveredUpTo = 0;
    // Trails deliveredUpTo; the gap between the two is what deleteDelivered() still has to remove.
    qint64 deletedUpTo = 0;
    Clock::time_point lastDelete = Clock::now();
    QString localError;

    Worker(const SenderOptions& o, int fd) : options(o), cancelFd(fd) {}
    ~Worker() { closeLocal(); }

    // Statements go before the connection, because sqlite3_close() refuses while any is open.
    // Finalizing null does nothing, so this also serves a half-opened database and a second call.
    void closeLocal() {
        sqlite3_finalize(pending);
        sqlite3_finalize(count);
        sqlite3_finalize(remove);
        pending = count = remove = nullptr;
        if (db) sqlite3_close(db);
        db = nullptr;
    }

    // Takes the message before closing, as it belongs to the handle. The closed handle makes the
    // next pass open the database afresh, while the delivered mark stays.
    bool localFailed() {
        localError = QStringLiteral("okuma.mdb: ") +
                     (db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("açılamadı"));
        closeLocal();
        return false;
    }

    bool openLocal() {
        if (db) return true;
        const QByteArray path = QFile::encodeName(options.databasePath);
        // Without the create flag a missing file is an error, not a new empty database.
        if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            return localFailed();
        // Waits up to 5 s for another connection's lock before a statement fails as busy.
        sqlite3_busy_timeout(db, 5000);
        // A delete lost to a power cut only sends a row again, which the center drops.
        if (sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr) != SQLITE_OK ||
            sqlite3_exec(db, kOutboxCreate, nullptr, nullptr, nullptr) != SQLITE_OK ||
            sqlite3_prepare_v2(db, kPending, -1, &pending, nullptr) != SQLITE_OK ||
            sqlite3_prepare_v2(db, kCount, -1, &count, nullptr) != SQLITE_OK ||
            sqlite3_prepare_v2(db, kDelete, -1, &remove, nullptr) != SQLITE_OK)
            return localFailed();
        return true;
    }

    bool readPending(std::vector<OutboxRow>& rows) {
        rows.clear();
        sqlite3_bind_int64(pending, 1, deliveredUpTo);
        sqlite3_bind_int(pending, 2, options.rowsPerInsert);
        int rc;
        while ((rc = sqlite3_step(pending)) == SQLITE_ROW) {
            OutboxRow row;
            row.id = sqlite3_column_int64(pending, 0);
            row.exam = columnText(pending, 1);
            row.station = columnText(pending, 2);
            row.batchId = columnText(pending, 3);
            row.sira = sqlite3_column_int64(pending, 4);
            row.key = columnText(pending, 5);
            // Goes by length, not by a terminating zero, and copies the bytes before the next step
            // invalidates them.
            row.line = QByteArray(static_cast<const char*>(sqlite3_column_blob(pending, 6)),
                                  sqlite3_column_bytes(pending, 6));
            row.readAt = columnText(pending, 7);
            row.widths = widthsFromText(columnText(pending, 8));
            rows.push_back(std::move(row));
        }
        // The reset ends the read transaction, so it must come before the slow network send. It
        // also precedes localFailed(), which finalizes the statement.
        sqlite3_reset(pending);
        return rc == SQLITE_DONE || localFailed();
    }

    // Counts only rows above the mark, so delivered rows awaiting deletion are not reported as
    // waiting. Empty on an error, and the callers then keep the old figure.
    std::optional<qint64> waiting() {
        sqlite3_bind_int64(count, 1, deliveredUpTo);
        std::optional<qint64> n;
        if (sqlite3_step(count) == SQLITE_ROW) n = sqlite3_column_int64(count, 0);
        sqlite3_reset(count);
        return n;
    }

    void deleteDelivered(bool now) {
        if (!db || deletedUpTo >= deliveredUpTo) return;
        if (!now && Clock::now() - lastDelete < kDeletePause) return;
        sqlite3_bind_int64(remove, 1, deliveredUpTo);
        // The mark moves only on success; after a failure the same range is tried again.
        // lastDelete moves either way, so unforced retries are spaced too.
        if (sqlite3_step(remove) == SQLITE_DONE) deletedUpTo = deliveredUpTo;
        sqlite3_reset(remove);
        lastDelete = Clock::now();
    }

    // One INSERT for the rows: committed whole, or not at all.
    bool send(const std::vector<OutboxRow>& rows) {
        std::vector<PgParam> params;
        params.reserve(rows.size() * 8);
        for (const OutboxRow& row : rows) {
            params.push_back(PgParam::text(row.exam));
            params.push_back(PgParam::text(row.station));
            params.push_back(PgParam::text(row.batchId));
            params.push_back(PgParam::text(QString::number(row.sira)));
            params.push_back(PgParam::text(row.key));
            params.push_back(PgParam::bytes(row.line));
            params.push_back(PgParam::text(row.readAt));
            PgParam widths = PgParam::text(widthsText(row.widths));
            // A row without widths stores SQL NULL instead of an array.
            widths.null = row.widths.empty();
            params.push_back(widths);
        }
        const std::optional<PgResult> r =
            pg.exec(insertStatement(rows.size()), params, Clock::now() + options.statementTimeout,
                    cancelFd);
        // False both for a lost connection (no result) and for a refusal by the server (a result
        // that is not ok); run() tells them apart by pg.connected(). Rows skipped as duplicates
        // still count as success.
        return r && r->ok();
    }
};

Sender::Sender(SenderOptions options) : options_(std::move(options)) {}

Sender::~Sender() {
    stop();
}

// The pipe must exist before the thread, which reads its descriptor at once. stopping_ is never
// cleared, so a stopped Sender does not resume work.
void Sender::start() {
    if (thread_.joinable()) return;
    cancel_ = openWakePipe();
    thread_ = std::thread([this] { run(); });
}

void Sender::stop() {
    {
        // Set under the mutex, so that a worker between testing its condition and falling asleep
        // cannot miss the notification.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    signalWakePipe(cancel_);
    // The pipe is closed only after the join, since the worker may still be waiting on its read
    // end.
    if (thread_.joinable()) thread_.join();
    closeWakePipe(cancel_);
}

void Sender::wake() {
    bool listening = false;
    {
        std::lock_guard lock(mutex_);
        woken_ = true;
        ++wakes_;
        ++status_.waiting;
        // When nobody is listening, woken_ stays set and the worker's next idle wait returns at
        // once, so skipping the notification loses no sheet.
        listening = waitsForWake_;
    }
    // While the sender lingers or sends it looks at the outbox again anyway; waking it for
    // every sheet would only cost the sheet cycle a system call.
    if (listening) changed_.notify_all();
}

SenderStatus Sender::status() const {
    std::lock_guard lock(mutex_);
    return status_;
}

// publish() calls a copy taken earlier, so the previous callback may still run once after this
// returns.
void Sender::setOnChange(std::function<void(const SenderStatus&)> onChange) {
    std::lock_guard lock(mutex_);
    onChange_ = std::move(onChange);
}

void Sender::setOnDelivered(std::function<void(const std::vector<qint64>&)> onDelivered) {
    std::lock_guard lock(mutex_);
    onDelivered_ = std::move(onDelivered);
}

// `change` runs under mutex_ and must not lock it again. The callback runs after the unlock, so it
// may call status().
void Sender::publish(const std::function<void(SenderStatus&)>& change) {
    SenderStatus now;
    std::function<void(const SenderStatus&)> notify;
    bool differs = false;
    {
        std::lock_guard lock(mutex_);
        SenderStatus before = status_;
        change(status_);
        differs = before.waiting != status_.waiting || before.reachable != status_.reachable ||
                  before.tried != status_.tried || before.error != status_.error ||
                  before.sent != status_.sent;
        now = status_;
        notify = onChange_;
    }
    changed_.notify_all();
    if (differs && notify) notify(now);
}

bool Sender::drain(std::chrono::milliseconds limit, const std::function<void()>& tick) {
    const auto until = Clock::now() + limit;
    std::unique_lock lock(mutex_);
    if (!thread_.joinable()) return false;
    // Only a pass that begins after this call has seen every sheet committed before it.
    const qint64 first = passes_ + 1;
    hurry_ = true;
    hurryFrom_ = first;
    woken_ = true;
    changed_.notify_all();
    // With 600 rows and 256 to a statement, pass 8 leaves 344 waiting, pass 9 leaves 88 and pass
    // 10 leaves 0, which ends the wait.
    const auto empty = [&] { return donePass_ >= first && status_.waiting == 0; };
    const auto over = [&] { return stopping_ || failedPass_ >= first || empty(); };
    constexpr auto kTick = std::chrono::milliseconds(50);
    while (!over() && Clock::now() < until) {
        changed_.wait_until(lock, std::min(until, Clock::now() + kTick), over);
        if (over() || !tick) continue;
        // Unlocked for the tick, so that it may call status() and the worker can go on.
        lock.unlock();
        tick();
        lock.lock();
    }
    // A failed pass also sets donePass_, so a waiting count of 0 alone would not prove success.
    return empty() && failedPass_ < first;
}

void Sender::run() {
    Worker w(options_, static_cast<int>(cancel_.read));
    auto pause = options_.retryFirst;
    std::vector<OutboxRow> rows;
    qint64 pass = 0;
    qint64 wakesAtStart = 0;
    const auto stopping = [this] {
        std::lock_guard lock(mutex_);
        return stopping_;
    };
    // Waits `d`, or until woken (when `byWake`), stopped or hurried by drain().
    const auto wait = [this](std::chrono::milliseconds d, bool byWake) {
        std::unique_lock lock(mutex_);
        waitsForWake_ = byWake;
        // hurry_ stays set until a pass that serves the drain has ended, so until then every wait
        // here returns at once.
        changed_.wait_for(lock, d, [&] { return stopping_ || hurry_ || (byWake && woken_); });
        waitsForWake_ = false;
    };
    // The outbox's count, plus the sheets announced since this pass read it.
    const auto waitingNow = [&](qint64 counted) { return counted + (wakes_ - wakesAtStart); };
    const auto passEnded = [&](bool failed, const std::function<void(SenderStatus&)>& change) {
        {
            std::lock_guard lock(mutex_);
            donePass_ = pass;
            if (failed) failedPass_ = pass;
            // A drain() is served by a pass that began after it.
            if (pass >= hurryFrom_) hurry_ = false;
        }
        publish(change);
    };

    while (!stopping()) {
        {
            std::lock_guard lock(mutex_);
            pass = ++passes_;
            wakesAtStart = wakes_;
            // Cleared before the outbox is read: a sheet that comes during the pass sets it again
            // and cuts the next idle wait short.
            woken_ = false;
        }
        if (!w.openLocal()) {
            passEnded(true, [&](SenderStatus& s) { s.error = w.localError; });
            wait(options_.retryLast, false);
            continue;
        }
        if (!w.readPending(rows)) {
            passEnded(true, [&](SenderStatus& s) { s.error = w.localError; });
            wait(options_.retryLast, false);
            continue;
        }
        const std::optional<qint64> counted = w.waiting();
        if (rows.empty()) {
            w.deleteDelivered(false);
            passEnded(false, [&](SenderStatus& s) {
                if (counted) s.waiting = waitingNow(*counted);
            });
            // Sleeps the shorter time while a delete is still due, so that delivered rows do not
            // stay until the next sheet.
            wait(w.deletedUpTo < w.deliveredUpTo ? kDeletePause : kIdleLook, true);
            // Sheets come one after another: a moment's delay sends several in one statement
            // and keeps the sender's work from the sheet cycle's way.
            wait(options_.linger, false);
            continue;
        }
        if (counted) publish([&](SenderStatus& s) { s.waiting = waitingNow(*counted); });
        bool ok = w.pg.connected() ||
                  w.pg.connect(options_.conninfo, Clock::now() + options_.connectTimeout,
                               static_cast<int>(cancel_.read));
        ok = ok && w.send(rows);
        if (!ok) {
            // Nothing else to do meanwhile: what the center already holds leaves the outbox.
            w.deleteDelivered(true);
            // exec() closes the connection on a loss, timeout or cancel, so one still open means
            // that the server answered and refused.
            const bool lost = !w.pg.connected();
            passEnded(true, [&](SenderStatus& s) {
                s.tried = true;
                s.reachable = !lost;
                s.error = w.pg.error();
            });
            // A refusal by a server that answers is not cured by trying again soon.
            wait(lost ? pause : options_.retryLast, false);
            // Doubles from 250 ms through 500, 1000, 2000 and 4000 to the 5000 ms cap; a success
            // sets it back. The mark has not moved, so the next pass reads the same rows again.
            pause = std::min(pause * 2, options_.retryLast);
            continue;
        }
        pause = options_.retryFirst;
        // Rows come in rising order, so the last one covers the batch. New rows must get higher
        // numbers: one at or below the mark would be deleted unsent.
        w.deliveredUpTo = rows.back().id;
        std::vector<qint64> ids;
        ids.reserve(rows.size());
        for (const OutboxRow& row : rows) ids.push_back(row.id);
        std::function<void(const std::vector<qint64>&)> delivered;
        {
            std::lock_guard lock(mutex_);
            delivered = onDelivered_;
        }
        // Called without the lock, on this thread; a slow callback delays the next pass.
        if (delivered) delivered(ids);
        const std::optional<qint64> left = w.waiting();
        w.deleteDelivered(false);
        passEnded(false, [&](SenderStatus& s) {
            s.tried = true;
            s.reachable = true;
            s.error.clear();
            s.sent += static_cast<qint64>(ids.size());
            if (left) s.waiting = waitingNow(*left);
        });
        // A statement that was not full took what there was: the next one waits a moment for
        // the sheets to come, rather than sending each few on their own (a drain goes at once).
        if (rows.size() < static_cast<std::size_t>(options_.rowsPerInsert))
            wait(options_.linger, false);
    }
    // Ignores the pause, because the marks end with this worker and rows left here would be sent
    // again at the next start.
    w.deleteDelivered(true);
}

}  // namespace varnel::center
