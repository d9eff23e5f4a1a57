#pragma once
// Reads the rows of "okuma" for the export and builds their lines on worker threads, each
// with a read-only connection of its own; the lines come back in record order.

#include <QByteArray>
#include <QString>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace varnel {

struct RowStatement;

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

class LineReader {
  public:
    // `sql` takes the bounds of a range (rowid > ?1 and rowid <= ?2) and gives the rowid and
    // every window field of its rows in record order. The rows after `after` up to `lastRow`
    // are read in ranges of `sliceRows` rowids.
    LineReader(const QString& databasePath, QByteArray sql, LineLayout layout, qint64 after,
               qint64 lastRow, qint64 sliceRows);
    ~LineReader();
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    // The next range in record order; false once every range has been handed out.
    bool next(LineSlice& slice);

  private:
    void work();
    LineSlice read(RowStatement& rows, qint64 index) const;

    const QByteArray path_;
    const QByteArray sql_;
    const LineLayout layout_;
    const qint64 after_;
    const qint64 lastRow_;
    const qint64 sliceRows_;
    const qint64 slices_;

    std::mutex mutex_;
    std::condition_variable changed_;
    qint64 nextTask_ = 0;  // the next range a worker takes
    qint64 nextOut_ = 0;   // the next range handed out
    bool stopping_ = false;
    // Ranges read ahead, at index % size: this bounds the memory whatever the row count.
    std::vector<std::optional<LineSlice>> ready_;
    std::vector<std::thread> workers_;
};

}  // namespace varnel
