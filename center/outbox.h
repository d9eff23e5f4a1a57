#pragma once
// The outbox of okuma.mdb: every accepted sheet waits in the table "Giden" until the center
// has committed it. A row is written in the same SQLite transaction as the sheet's own row,
// so a sheet that is stored locally is also on its way; batch-start rebuilds and the data-file
// export leave the table alone.

#include <sqlite3.h>

#include <QByteArray>
#include <QString>
#include <vector>

namespace varnel::center {

struct OutboxRow {
    qint64 id = 0;  // "No": grows with every row and is never reused
    QString exam;
    QString station;
    QString batchId;
    qint64 sira = 0;
    QString key;
    QByteArray line;          // the data-file line in 1254, without CR LF
    QString readAt;           // ISO 8601 with the offset from UTC
    std::vector<int> widths;  // byte width of each field of `line`
};

// CREATE TABLE IF NOT EXISTS for the outbox, and the INSERT of one row.
extern const char kOutboxCreate[];
extern const char kOutboxInsert[];

// Runs `insert` (prepared from kOutboxInsert) for `row`; false with SQLite's message.
bool insertOutboxRow(sqlite3_stmt* insert, const OutboxRow& row, QString& error);

// "2025-01-02T10:00:01.123456+03:00": the time a sheet was accepted, to the microsecond.
QString sheetTime();
// A batch's id: the start time in UTC, so that ids sort in the order of the batches, and a
// random part, so that two batches never share one.
QString newBatchId();

// "{10,3,2}", the array text PostgreSQL reads, and back; a text that is no such array gives
// no widths.
QString widthsText(const std::vector<int>& widths);
std::vector<int> widthsFromText(const QString& text);

}  // namespace varnel::center
