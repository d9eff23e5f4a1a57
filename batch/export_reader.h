#pragma once
// Reads the rows of "okuma" for the export through the connection the sheets were stored
// with (a file reached again by its name may no longer be that one), and builds their lines
// on worker threads; the lines come back in record order. Only the thread that calls next()
// uses the connection.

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

class LineReader {
  public:
    // `sql` takes the bounds of a range (rowid > ?1 and rowid <= ?2) and gives the rowid and
    // every window field of its rows in record order. The rows after `after` up to `lastRow`
    // are read in ranges of `sliceRows` rowids.
    LineReader(sqlite3* db, const QByteArray& sql, LineLayout layout, qint64 after, qint64 lastRow,
               qint64 sliceRows);
    ~LineReader();
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    // The next range in record order; false once every range has been handed out.
    bool next(LineSlice& slice);

  private:
    void work();
    RowSlice read(qint64 index);
    LineSlice lines(const RowSlice& rows) const;

    sqlite3* const db_;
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
