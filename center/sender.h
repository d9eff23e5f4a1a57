#pragma once
// Carries the outbox of okuma.mdb to the center. It runs on a thread of its own with its own
// SQLite and PostgreSQL connections, so the sheet cycle never waits for it: the cycle commits
// a sheet with its outbox row and calls wake(). Rows are inserted in outbox order with ON
// CONFLICT DO NOTHING and leave the outbox only after the server has committed them; a row
// sent twice (a kill between the server's commit and the local delete, a lost reply) is
// dropped by the table's key, so every sheet arrives exactly once.

#include <QString>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "text/platform.h"

namespace varnel::center {

struct SenderOptions {
    QString conninfo;
    QString databasePath;  // okuma.mdb
    std::chrono::milliseconds retryFirst{250};
    std::chrono::milliseconds retryLast{5000};
    std::chrono::milliseconds connectTimeout{5000};
    std::chrono::milliseconds statementTimeout{15000};
    int rowsPerInsert = 256;
    // After a wake, and after a statement that was not full, before the rows are read: a
    // statement then carries the sheets of that while, not each few of them.
    std::chrono::milliseconds linger{20};
};

struct SenderStatus {
    qint64 waiting = 0;      // sheets in the outbox that the center has not committed
    bool reachable = false;  // the last attempt reached the center
    bool tried = false;      // at least one attempt was made
    QString error;           // why the last attempt failed
    qint64 sent = 0;         // sheets the center committed in this run
};

class Sender {
  public:
    explicit Sender(SenderOptions options);
    ~Sender();  // stop()
    Sender(const Sender&) = delete;
    Sender& operator=(const Sender&) = delete;

    void start();
    // Ends the thread at once; what waits stays in the outbox for the next start.
    void stop();
    // A sheet went into the outbox.
    void wake();
    SenderStatus status() const;

    // Tries at once, without waiting out a retry pause, and waits until the outbox is empty
    // (true), an attempt has failed, or `limit` has passed. `tick` runs about every 50 ms
    // meanwhile (on the caller's thread), e.g. to keep a window alive.
    bool drain(std::chrono::milliseconds limit, const std::function<void()>& tick = {});

    // Called on the sender's thread whenever the status changes.
    void setOnChange(std::function<void(const SenderStatus&)> onChange);
    // Called on the sender's thread with the outbox numbers of the rows the center has just
    // committed (for the latency figures).
    void setOnDelivered(std::function<void(const std::vector<qint64>&)> onDelivered);

  private:
    struct Worker;
    void run();
    void publish(const std::function<void(SenderStatus&)>& change);

    const SenderOptions options_;
    std::thread thread_;
    WakePipe cancel_;  // ends the worker's waits on the center when the sender stops

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool stopping_ = false;
    bool woken_ = false;
    bool waitsForWake_ = false;  // the worker sleeps until a sheet comes
    bool hurry_ = false;         // drain(): skip the retry pause
    qint64 hurryFrom_ = 0;       // the first pass that serves the drain()
    qint64 wakes_ = 0;           // sheets announced by wake()
    qint64 passes_ = 0;          // passes begun over the outbox
    qint64 donePass_ = 0;        // the last pass that ended
    qint64 failedPass_ = 0;      // the last pass that could not reach the center
    SenderStatus status_;
    std::function<void(const SenderStatus&)> onChange_;
    std::function<void(const std::vector<qint64>&)> onDelivered_;
};

}  // namespace varnel::center
