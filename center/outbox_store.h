#pragma once
// The sender's side of okuma.mdb: its own SQLite connection to the outbox, reading what waits,
// letting go of what the center holds, setting aside what it refused, and the keys to check
// later. Used on the sender's thread only.

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "center/outbox.h"

struct sqlite3;
struct sqlite3_stmt;

namespace varnel::center {

class OutboxStore {
  public:
    explicit OutboxStore(QString path) : path_(std::move(path)) {}
    ~OutboxStore() { close(); }
    OutboxStore(const OutboxStore&) = delete;
    OutboxStore& operator=(const OutboxStore&) = delete;

    // Opens the file and makes or completes the outbox; false with error().
    bool open();
    bool isOpen() const { return db_ != nullptr; }
    void close();
    QString error() const { return error_; }
    sqlite3* db() const { return db_; }

    // Up to `limit` rows numbered above `after`, in order.
    bool readPending(qint64 after, int limit, std::vector<OutboxRow>& rows);
    std::optional<qint64> countAfter(qint64 after);
    // The rows up to `upTo` leave the outbox (the center holds them, or they were set aside).
    bool deleteUpTo(qint64 upTo);
    // Moves one row to "Reddedilen" with the center's reason.
    bool setAside(qint64 id, const QString& reason);
    std::optional<qint64> refusedCount();
    // The reason of the row set aside last; empty when none is.
    QString lastRefusal();

    // Keys stored without the center's answer that it has not yet been asked about: up to
    // `limit` of one exam (the exam with the oldest).
    bool keysToCheck(int limit, QString& exam, QStringList& keys);
    // The center has the station's row of `key`: `otherStation` read it too (empty: none).
    bool checked(const QString& exam, const QString& key, const QString& otherStation);
    std::optional<qint64> toCheckCount();

  private:
    bool failed();
    sqlite3_stmt* statement(int index);

    const QString path_;
    sqlite3* db_ = nullptr;
    std::vector<sqlite3_stmt*> statements_;
    QString error_;
};

}  // namespace varnel::center
