/*
 * Cuts a span of rowids into ranges whose data-file lines worker threads build in any order, while
 * next() hands them out in record order. With no path, next() reads the ranges into read_ through
 * the storing connection and the workers turn them into lines in ready_; with a path, each worker
 * reads and builds on its own connection. The range counters and both rings are shared under
 * mutex_, and changed_ wakes whoever waits for them. Errors travel inside the slices, so the
 * caller has to look at slice.error after next().
 */
#include "batch/export_reader.h"

#include <sqlite3.h>

#include <algorithm>
#include <string_view>

#include "batch/export_line.h"

namespace varnel {

namespace {

// A worker's read-only connection of its own to the database file, and its statement.
struct OwnConnection {
    sqlite3* handle = nullptr;
    sqlite3_stmt* rows = nullptr;
    QString error;

    // Each step runs only when the one before it succeeded, so the message belongs to the step
    // that failed. SQLite can leave a handle even after a failed open.
    OwnConnection(const QByteArray& path, const QByteArray& sql) {
        // NOMUTEX turns off SQLite's own locking of the connection, so work() creates this object
        // inside the thread that uses it.
        if (sqlite3_open_v2(path.constData(), &handle, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                            nullptr) != SQLITE_OK ||
            sqlite3_busy_timeout(handle, 5000) != SQLITE_OK ||
            sqlite3_prepare_v2(handle, sql.constData(), static_cast<int>(sql.size()), &rows,
                               nullptr) != SQLITE_OK)
            error = handle ? QString::fromUtf8(sqlite3_errmsg(handle))
                           : QStringLiteral("out of memory");
    }
    // The statement goes first, because sqlite3_close refuses a connection that still has one.
    // Both calls accept null after a failed start.
    ~OwnConnection() {
        sqlite3_finalize(rows);
        sqlite3_close(handle);
    }
    OwnConnection(const OwnConnection&) = delete;
    OwnConnection& operator=(const OwnConnection&) = delete;
};

// Rounds up: after 0, lastRow 2500 and sliceRows 1000 give (2500 + 999) / 1000 = 3. Ranges count
// rowids, not rows, so gaps in the rowids make a range short or empty.
qint64 sliceCount(qint64 after, qint64 lastRow, qint64 sliceRows) {
    return lastRow > after ? (lastRow - after + sliceRows - 1) / sliceRows : 0;
}

// 8 cores give 4 workers and 3 give 2; an unknown core count arrives as 0 and still gives 1.
// Without slices there are no workers.
int workerCount(qint64 slices) {
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    return static_cast<int>(std::min<qint64>(std::clamp(cores - 1, 1, 4), slices));
}

}  // namespace

LineReader::LineReader(const RowSource& source, const QByteArray& sql, LineLayout layout,
                       qint64 after, qint64 lastRow, qint64 sliceRows)
    : db_(source.db),
      path_(source.path.toUtf8()),
      sql_(sql),
      layout_(std::move(layout)),
      after_(after),
      lastRow_(lastRow),
      sliceRows_(std::max<qint64>(1, sliceRows)),
      slices_(sliceCount(after, lastRow, sliceRows_)) {
    // A failed prepare is kept and returned as the error of each slice. With a path, rows_ stays
    // null and the workers prepare their own statements.
    if (path_.isEmpty() &&
        (!db_ || sqlite3_prepare_v2(db_, sql.constData(), static_cast<int>(sql.size()), &rows_,
                                    nullptr) != SQLITE_OK))
        prepareError_ =
            db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QStringLiteral("okuma.mdb is not open");
    const int workers = workerCount(slices_);
    const auto ring = static_cast<std::size_t>(2 * std::max(1, workers));
    // Both rings get their final size before the first thread starts, since work() reads that size
    // without the lock.
    read_.resize(ring);
    ready_.resize(ring);
    for (int i = 0; i < workers; ++i) workers_.emplace_back([this] { work(); });
}

LineReader::~LineReader() {
    {
        // Set under the mutex, or a worker between testing its condition and going to sleep would
        // miss the wake-up. One busy with a range finishes it before join() returns.
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    for (std::thread& worker : workers_) worker.join();
    sqlite3_finalize(rows_);
}

bool LineReader::next(LineSlice& slice) {
    if (nextOut_ >= slices_) return false;
    const auto ring = static_cast<qint64>(ready_.size());
    // Through the storing connection the database is read here, on its own thread, while the
    // workers build the lines of the ranges read before.
    while (path_.isEmpty() && nextRead_ < slices_ && nextRead_ < nextOut_ + ring) {
        RowSlice rows = read(db_, rows_, prepareError_, nextRead_);
        {
            const std::lock_guard lock(mutex_);
            // This slot is free: range nextRead_ - ring was handed out already, so a worker had
            // emptied it.
            read_[static_cast<std::size_t>(nextRead_ % ring)] = std::move(rows);
            ++nextRead_;
        }
        changed_.notify_all();
    }
    std::unique_lock lock(mutex_);
    std::optional<LineSlice>& slot = ready_[static_cast<std::size_t>(nextOut_ % ring)];
    // Later ranges may be ready first; waiting for this very slot keeps the record order. A failed
    // range fills its slot too, so the wait ends.
    changed_.wait(lock, [&] { return slot.has_value(); });
    slice = std::move(*slot);
    slot.reset();
    ++nextOut_;
    lock.unlock();
    changed_.notify_all();  // a worker that reads for itself may wait for the room
    return true;
}

void LineReader::work() {
    const auto ring = static_cast<qint64>(ready_.size());
    const bool own = !path_.isEmpty();
    std::optional<OwnConnection> connection;
    if (own) connection.emplace(path_, sql_);
    for (;;) {
        std::unique_lock lock(mutex_);
        // A worker that reads for itself stays within the ranges there is room for.
        changed_.wait(lock, [&] {
            // With a ring of 8 and nextOut_ at 3, range 10 may be taken, but range 11 would land
            // on the slot still meant for range 3.
            return stopping_ || nextTask_ >= slices_ ||
                   nextTask_ < (own ? nextOut_ + ring : nextRead_);
        });
        if (stopping_ || nextTask_ >= slices_) return;
        const qint64 index = nextTask_++;
        LineSlice built;
        if (own) {
            lock.unlock();
            built = readLines(connection->handle, connection->rows, connection->error, index);
        } else {
            std::optional<RowSlice>& slot = read_[static_cast<std::size_t>(index % ring)];
            const RowSlice rows = std::move(*slot);
            slot.reset();
            lock.unlock();
            built = lines(rows);
        }

        lock.lock();
        ready_[static_cast<std::size_t>(index % ring)] = std::move(built);
        lock.unlock();
        changed_.notify_all();
    }
}

// Sets the statement to the rows of slice `index`.
void LineReader::bindSlice(sqlite3_stmt* statement, qint64 index) const {
    const qint64 from = after_ + index * sliceRows_;
    sqlite3_reset(statement);
    sqlite3_bind_int64(statement, 1, from);
    // With after_ 100, sliceRows_ 1000 and lastRow_ 2500, index 2 covers the rowids above 2100 up
    // to 2500.
    sqlite3_bind_int64(statement, 2, std::min(from + sliceRows_, lastRow_));
}

RowSlice LineReader::read(sqlite3* db, sqlite3_stmt* statement, const QString& prepareError,
                          qint64 index) const {
    RowSlice rows;
    if (!prepareError.isEmpty()) {
        rows.error = prepareError;
        return rows;
    }
    bindSlice(statement, index);
    const int fields = static_cast<int>(layout_.sizes.size());
    int rc = SQLITE_OK;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        rows.lastRow = sqlite3_column_int64(statement, 0);
        for (int i = 1; i <= fields; ++i) {
            // A NULL gives no text: the field is blanks only.
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, i));
            const auto bytes = static_cast<std::size_t>(sqlite3_column_bytes(statement, i));
            if (text) rows.bytes.append(text, bytes);
            // An empty field repeats the previous end: "12", "" and "ABC" give 2, 2, 5.
            rows.ends.push_back(rows.bytes.size());
        }
        ++rows.count;
    }
    // Rows read before a failure stay in the slice beside the error.
    if (rc != SQLITE_DONE) rows.error = QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_reset(statement);
    return rows;
}

LineSlice LineReader::readLines(sqlite3* db, sqlite3_stmt* statement, const QString& prepareError,
                                qint64 index) const {
    LineSlice slice;
    if (!prepareError.isEmpty()) {
        slice.error = prepareError;
        return slice;
    }
    bindSlice(statement, index);
    const int fields = static_cast<int>(layout_.sizes.size());
    int rc = SQLITE_OK;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        slice.lastRow = sqlite3_column_int64(statement, 0);
        for (int i = 0; i < fields; ++i) {
            if (i > 0) slice.lines.append(layout_.separator);
            // The value is read straight from the row: the connection is this thread's alone.
            sqlite3_value* value = sqlite3_column_value(statement, i + 1);
            const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
            const auto bytes = static_cast<std::size_t>(sqlite3_value_bytes(value));
            appendField(slice.lines, text ? std::string_view(text, bytes) : std::string_view(),
                        layout_.sizes[static_cast<std::size_t>(i)]);
        }
        slice.lines.append("\r\n");
        ++slice.count;
    }
    if (rc != SQLITE_DONE) slice.error = QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_reset(statement);
    return slice;
}

LineSlice LineReader::lines(const RowSlice& rows) const {
    LineSlice slice;
    slice.error = rows.error;
    slice.count = rows.count;
    slice.lastRow = rows.lastRow;
    const std::size_t fields = layout_.sizes.size();
    std::size_t field = 0, start = 0;
    for (qint64 r = 0; r < rows.count; ++r) {
        for (std::size_t i = 0; i < fields; ++i, ++field) {
            if (i > 0) slice.lines.append(layout_.separator);
            const std::size_t end = rows.ends[field];
            appendField(slice.lines, std::string_view(rows.bytes).substr(start, end - start),
                        layout_.sizes[i]);
            start = end;
        }
        slice.lines.append("\r\n");
    }
    return slice;
}

}  // namespace varnel
