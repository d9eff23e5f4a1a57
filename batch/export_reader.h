#pragma once
// Reads the rows of "okuma" for the export and builds their lines on worker threads; the lines
// come back in record order. The rows are read through the connection the sheets were stored
// with, by the thread that calls next() (a file reached again by its name may no longer be
// that one), or, where the caller has made sure that the files under the database's name are
// that connection's own, by every worker on a read-only connection of its own, which shares
// the reading out too.

#include <QByteArray>
#include <QString>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace varnel {

struct LineLayout {
    std::vector<int> sizes;  // every window field, in window order
    std::string separator;   // in 1254; empty for none
};

// The lines of the rows of one range of rowids.
struct LineSlice {
    std::string lines;
    qint64 count = 0;
    qint64 lastRow = -1;  // the last rowid in it; -1 when the range held no row
    QString error;        // not empty: the rows could not be read
};

// The fields of the rows of one range as SQLite gave them, for a worker to build lines of.
struct RowSlice {
    std::string bytes;              // every field's UTF-8 text, one after another
    std::vector<std::size_t> ends;  // where each field ends in `bytes`, row after row
    qint64 count = 0;
    qint64 lastRow = -1;
    QString error;
};

// Where the rows are read: `db`, the storing connection, or, when `path` is not empty, the
// database file at `path` opened again by each worker.
struct RowSource {
    sqlite3* db = nullptr;
    QString path;
};

class LineReader {
  public:
    // `sql` takes the bounds of a range (rowid > ?1 and rowid <= ?2) and gives the rowid and
    // every window field of its rows in record order. The rows after `after` up to `lastRow`
    // are read in ranges of `sliceRows` rowids.
    LineReader(const RowSource& source, const QByteArray& sql, LineLayout layout, qint64 after,
               qint64 lastRow, qint64 sliceRows);
    ~LineReader();
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    // The next range in record order; false once every range has been handed out.
    bool next(LineSlice& slice);

  private:
    void work();
    // The rows of range `index` by the statement `rows` of connection `db`.
    void bindSlice(sqlite3_stmt* rows, qint64 index) const;
    RowSlice read(sqlite3* db, sqlite3_stmt* rows, const QString& prepareError, qint64 index) const;
    // The same, built into lines at once, by a worker on its own connection.
    LineSlice readLines(sqlite3* db, sqlite3_stmt* rows, const QString& prepareError,
                        qint64 index) const;
    LineSlice lines(const RowSlice& rows) const;

    sqlite3* const db_;
    const QByteArray path_;  // empty: the rows are read through db_
    const QByteArray sql_;
    sqlite3_stmt* rows_ = nullptr;
    QString prepareError_;
    const LineLayout layout_;
    const qint64 after_;
    const qint64 lastRow_;
    const qint64 sliceRows_;
    const qint64 slices_;

    std::mutex mutex_;
    std::condition_variable changed_;
    qint64 nextRead_ = 0;  // the next range read from the database
    qint64 nextTask_ = 0;  // the next range a worker takes
    qint64 nextOut_ = 0;   // the next range handed out
    bool stopping_ = false;
    // Ranges read and waiting for a worker, and ranges whose lines are built, at index % size:
    // this bounds the memory whatever the row count.
    std::vector<std::optional<RowSlice>> read_;
    std::vector<std::optional<LineSlice>> ready_;
    std::vector<std::thread> workers_;
};

}  // namespace varnel
