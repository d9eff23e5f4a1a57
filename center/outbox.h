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
    QString readAt;           // ISO 8601 with the offset from UTC, kept only locally
    std::vector<int> widths;  // byte width of each field of `line`
    bool unchecked = false;   // stored without the center's answer to its key question
};

// Makes the outbox's tables, or completes those of an earlier version: "Giden", the rows on
// their way; "Reddedilen", rows the center refused, set aside until they are sent again;
// "Denetlenecek", the keys stored without the center's answer, until the center has said
// whether another station read them ("Bulunan": that station). False with SQLite's message.
bool makeOutbox(sqlite3* db, QString& error);

// The INSERT of one outbox row, and of one key to check later.
extern const char kOutboxInsert[];
extern const char kCheckLaterInsert[];

// Runs `insert` (prepared from kOutboxInsert) for `row`; false with SQLite's message.
bool insertOutboxRow(sqlite3_stmt* insert, const OutboxRow& row, QString& error);
// Runs `insert` (prepared from kCheckLaterInsert) for the row's exam and key.
bool insertCheckLater(sqlite3_stmt* insert, const OutboxRow& row, QString& error);

// Moves every refused row back into "Giden" (after the rows there, so that a running sender
// takes them too), as sent by `station` and into `exam` (each when it is not empty). The number of
// rows moved, or -1 with `error`.
qint64 resendRefused(sqlite3* db, const QString& station, const QString& exam, QString& error);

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
