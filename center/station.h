#pragma once
// A station's side of the results center, for the program and varnel-batch: "merkez.ini",
// the sender of the outbox, the key question and the texts the window shows. Without
// "merkez.ini" no Station exists and nothing of the center runs.

#include <QByteArray>
#include <QString>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "center/center_config.h"
#include "center/key_question.h"
#include "center/sender.h"

struct sqlite3;
struct sqlite3_stmt;

namespace varnel::center {

// One accepted sheet as the center keeps it.
struct StationSheet {
    QString formName;
    qint64 sira = 0;
    QString key;              // the key window's text, empty without one
    QByteArray line;          // the data-file line in 1254, without CR LF
    std::vector<int> widths;  // byte width of each field of `line`
};

class Station {
  public:
    // Reads "merkez.ini" of `programDir`. Without the file: null and an empty `message`. A
    // file that cannot be used: null and the message for the operator. Otherwise the sender
    // starts on `databasePath` (okuma.mdb) and carries what an earlier run left.
    static std::unique_ptr<Station> open(const QString& programDir, const QString& databasePath,
                                         QString& message);
    // For tests: a station on its configuration and sender options.
    Station(CenterConfig config, SenderOptions options);
    ~Station();
    Station(const Station&) = delete;
    Station& operator=(const Station&) = delete;

    const CenterConfig& config() const { return config_; }

    // A new batch (not a continued one) of `formName`: its sheets get a batch id of their own,
    // and the center hears that the station reads.
    void newBatch(const QString& formName, bool keyed);
    // The batch reads no more (ended or stopped): the center hears it.
    void batchEnded();
    // A stopped batch of `formName` reads again ("Devam"), under the batch id it had.
    void batchResumed(const QString& formName);
    // Adds the sheet to the outbox on `db`, inside the caller's open transaction; `prepared`
    // prepares a statement once for as long as that connection lasts.
    using StatementCache = std::function<sqlite3_stmt*(const char* sql)>;
    bool addToOutbox(sqlite3* db, const StatementCache& prepared, const StationSheet& sheet,
                     QString& error);
    // The sheet's transaction committed: the sender may take it.
    void sheetCommitted();

    // Which station of the center read `key` in the exam of `formName`, and whether the key is
    // on the exam's list. An answer that did not come counts the sheet as checked without the
    // center: it is stored so, and asked about later.
    KeyAnswer stationOf(const QString& formName, const QString& key);

    // Waits while the center answers, at most `limit`, for the outbox to empty; `tick` runs
    // meanwhile. True when nothing waits.
    bool drain(std::chrono::milliseconds limit, const std::function<void()>& tick = {});

    SenderStatus status() const { return sender_.status(); }
    qint64 checkedWithoutCenter() const { return unchecked_; }
    // The window's label: how many sheets wait, and what went without the center.
    QString statusText() const;
    // At the exit, after drain(): what became of the outbox.
    QString exitText(bool empty) const;
    // "Merkez N kağıdı reddetti: …": the rows set aside, and why; empty when there are none.
    QString refusedText() const;
    // The keys stored without the center's answer that another station had read, once the
    // center told: the message for the operator, each key told once; empty when none.
    QString foundElsewhereText();

    // For the figures: called on the sender's thread with the time from each sheet's local
    // commit until the center committed it.
    void setLatencySink(std::function<void(std::chrono::microseconds)> sink);

  private:
    CenterConfig config_;
    const QString databasePath_;
    Sender sender_;
    QString batchId_;
    qint64 unchecked_ = 0;
    // The sheet in hand was checked without the center: its exam and key.
    bool sheetUnchecked_ = false;
    QString uncheckedExam_, uncheckedKey_;
    qint64 lastOutboxId_ = 0;
    sqlite3* lastDb_ = nullptr;
    sqlite3* outboxMadeOn_ = nullptr;  // the connection whose database holds "Giden"
    std::mutex latencyMutex_;
    std::function<void(std::chrono::microseconds)> latencySink_;
    std::map<qint64, Clock::time_point> committedAt_;
};

}  // namespace varnel::center
