/*
 * Splits the rowids after `after` up to `lastRow` into slices, lets up to four threads build their
 * lines, and hands the slices out in order. Each worker opens its own connection, claims the next
 * index, builds that slice in read() without holding the mutex and parks it in ready_. next()
 * waits for the slot whose turn it is, empties it and so lets a worker claim a further index. The
 * two counters, stopping_ and the slots are shared under mutex_, and changed_ wakes both sides.
 */
#include "batch/export_reader.h"

#include <sqlite3.h>

#include <algorithm>
#include <string_view>

#include "batch/export_line.h"

namespace varnel {

// A read-only connection of one worker and its prepared statement.
struct RowStatement {
    sqlite3* handle = nullptr;
    sqlite3_stmt* rows = nullptr;
    QString error;

    RowStatement(const QByteArray& path, const QByteArray& sql) {
        // The chain stops at the first call that fails, so message() reads the error of that very
        // call.
        if (sqlite3_open_v2(path.constData(), &handle, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                            nullptr) != SQLITE_OK ||
            sqlite3_busy_timeout(handle, 5000) != SQLITE_OK ||
            sqlite3_prepare_v2(handle, sql.constData(), static_cast<int>(sql.size()), &rows,
                               nullptr) != SQLITE_OK)
            error = message();
    }
    ~RowStatement() {
        // The statement goes first, because sqlite3_close refuses a connection that still has one.
        // Both calls accept null, so a half-opened object is released the same way.
        sqlite3_finalize(rows);
        sqlite3_close(handle);
    }
    RowStatement(const RowStatement&) = delete;
    RowStatement& operator=(const RowStatement&) = delete;

    QString message() const {
        return handle != nullptr ? QString::fromUtf8(sqlite3_errmsg(handle))
                                 : QStringLiteral("out of memory");
    }
    // Field `i` (from 0) of the current row; NULL gives an empty text. The value is read
    // straight from the row: the connection belongs to this thread alone.
    std::string_view field(int i) const {
        // Column 0 of the query is the rowid, so field 0 is column 1.
        sqlite3_value* value = sqlite3_column_value(rows, i + 1);
        const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
        // Asked after sqlite3_value_text, which may convert the value, so the size is that of the
        // text. The view ends with the next step or reset.
        const int bytes = sqlite3_value_bytes(value);
        return text != nullptr ? std::string_view(text, static_cast<std::size_t>(bytes))
                               : std::string_view();
    }
};

namespace {

// Rounds up so that a short last range gets its slice: after 10, last row 35 and 10 rowids a slice
// give 34 / 10 = 3.
qint64 sliceCount(qint64 after, qint64 lastRow, qint64 sliceRows) {
    return lastRow > after ? (lastRow - after + sliceRows - 1) / sliceRows : 0;
}

int workerCount(qint64 slices) {
    // May be 0 when the count is unknown; the clamp below then still gives 1. Eight cores and 3
    // slices give min(4, 3) = 3 workers.
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    return static_cast<int>(std::min<qint64>(std::clamp(cores - 1, 1, 4), slices));
}

}  // namespace

LineReader::LineReader(const QString& databasePath, QByteArray sql, LineLayout layout, qint64 after,
                       qint64 lastRow, qint64 sliceRows)
    : path_(databasePath.toUtf8()),
      sql_(std::move(sql)),
      layout_(std::move(layout)),
      after_(after),
      lastRow_(lastRow),
      sliceRows_(std::max<qint64>(1, sliceRows)),
      slices_(sliceCount(after, lastRow, sliceRows_)) {
    const int workers = workerCount(slices_);
    // Sized before the first thread starts, since work() reads the size without the mutex.
    ready_.resize(static_cast<std::size_t>(2 * std::max(1, workers)));
    for (int i = 0; i < workers; ++i) workers_.emplace_back([this] { work(); });
}

LineReader::~LineReader() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    for (std::thread& worker : workers_) worker.join();
}

bool LineReader::next(LineSlice& slice) {
    std::unique_lock lock(mutex_);
    if (nextOut_ >= slices_) return false;
    std::optional<LineSlice>& slot = ready_[static_cast<std::size_t>(nextOut_) % ready_.size()];
    changed_.wait(lock, [&] { return slot.has_value(); });
    slice = std::move(*slot);
    slot.reset();
    ++nextOut_;
    lock.unlock();
    changed_.notify_all();
    return true;
}

void LineReader::work() {
    RowStatement rows(path_, sql_);
    const auto ahead = static_cast<qint64>(ready_.size());
    for (;;) {
        std::unique_lock lock(mutex_);
        // The window keeps a slot from being overwritten: with 4 slots and slice 3 not yet handed
        // out, slice 7 would land on its slot and has to wait.
        changed_.wait(lock, [&] {
            return stopping_ || nextTask_ >= slices_ || nextTask_ < nextOut_ + ahead;
        });
        if (stopping_ || nextTask_ >= slices_) return;
        const qint64 index = nextTask_++;
        lock.unlock();

        LineSlice slice = read(rows, index);
        lock.lock();
        ready_[static_cast<std::size_t>(index % ahead)] = std::move(slice);
        lock.unlock();
        changed_.notify_all();
    }
}

LineSlice LineReader::read(RowStatement& rows, qint64 index) const {
    LineSlice slice;
    if (!rows.error.isEmpty()) {
        slice.error = rows.error;
        return slice;
    }
    const qint64 from = after_ + index * sliceRows_;
    sqlite3_reset(rows.rows);
    sqlite3_bind_int64(rows.rows, 1, from);
    // The last range is cut at lastRow_: in the example of 35 rows, slice 2 runs from 30 to 35,
    // not 40.
    sqlite3_bind_int64(rows.rows, 2, std::min(from + sliceRows_, lastRow_));
    const int fields = static_cast<int>(layout_.sizes.size());
    int rc = SQLITE_OK;
    while ((rc = sqlite3_step(rows.rows)) == SQLITE_ROW) {
        slice.lastRow = sqlite3_column_int64(rows.rows, 0);
        for (int i = 0; i < fields; ++i) {
            if (i > 0) slice.lines.append(layout_.separator);
            appendField(slice.lines, rows.field(i), layout_.sizes[static_cast<std::size_t>(i)]);
        }
        slice.lines.append("\r\n");
        ++slice.count;
    }
    // Lines read before the failure stay in the slice, so the error has to be looked at before
    // they are used.
    if (rc != SQLITE_DONE) slice.error = rows.message();
    // Ends the read transaction, so a worker waiting for its next range holds no lock on the
    // database.
    sqlite3_reset(rows.rows);
    return slice;
}

}  // namespace varnel
