#pragma once
// Carries the outbox of okuma.mdb to the center. It runs on a thread of its own with its own
// SQLite connection and the station's one connection to the center, so the sheet cycle never
// waits for it: the cycle commits a sheet with its outbox row and calls wake(). Rows are
// inserted in outbox order with ON CONFLICT DO NOTHING and leave the outbox only after the
// server has committed them; a row sent twice (a kill between the server's commit and the
// local delete, a lost reply) is dropped by the table's key, so every sheet arrives exactly
// once. A row the server refuses is set aside ("Reddedilen"), so that it never holds back the
// rows after it, and is sent again at the next start.
//
// The sheet cycle asks its key question over the same connection (ask()), so that a station
// holds one connection to the center. A question that misses its deadline marks the center
// unreachable: later questions answer at once, without it, until the sender reaches the
// center again.

#include <QString>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <vector>

#include "center/pg_connection.h"
#include "text/platform.h"

namespace varnel::center {

struct SenderOptions {
    QString conninfo;
    QString databasePath;  // okuma.mdb
    // Refused rows go again at the start, as sent by this station (empty: as they were).
    QString station;
    bool resendAtStart = true;
    std::chrono::milliseconds retryFirst{250};
    std::chrono::milliseconds retryLast{5000};
    std::chrono::milliseconds connectTimeout{5000};
    std::chrono::milliseconds statementTimeout{15000};
    int rowsPerInsert = 256;
    // After a wake, and after a statement that was not full, before the rows are read: a
    // statement then carries the sheets of that while, not each few of them.
    std::chrono::milliseconds linger{20};
    // Outside a batch, a connection unused this long is closed (it holds one of the server's
    // connections); in a batch the center hears from the station at least every `heartbeat`.
    std::chrono::milliseconds idleClose{10000};
    std::chrono::milliseconds heartbeat{20000};
    // The station's status row and the later check of unchecked keys, at most this often.
    std::chrono::milliseconds reportPause{2000};
};

struct SenderStatus {
    qint64 waiting = 0;      // sheets in the outbox that the center has not committed
    qint64 refused = 0;      // sheets the center refused, set aside in "Reddedilen"
    QString refusedWhy;      // why the last of them was refused
    bool reachable = false;  // the last attempt reached the center
    bool tried = false;      // at least one attempt was made
    QString error;           // why the last attempt failed
    qint64 sent = 0;         // sheets the center committed in this run
    qint64 toCheck = 0;      // keys stored without the center's answer, not yet checked

    bool operator==(const SenderStatus&) const = default;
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

    // A batch of `exam` reads (true) or has ended: while it reads the connection is kept and
    // the station's status row says so.
    void setReading(bool reading, const QString& exam);

    // Tries at once, without waiting out a retry pause, and waits until the outbox is empty
    // and the keys stored unchecked are checked (true), or `limit` has passed. `tick` runs about
    // every 50 ms meanwhile (on the caller's thread), e.g. to keep a window alive.
    bool drain(std::chrono::milliseconds limit, const std::function<void()>& tick = {});

    // For the sheet cycle: the statement `sql`, prepared once a connection under `name`, run
    // with `params` on the sender's connection. Waits at most until `deadline`, for the
    // connection and the answer; nullopt when the center does not answer in time (and at once
    // while it is marked unreachable). A result that is not ok() is the server's refusal.
    std::optional<PgResult> ask(const QByteArray& name, const QByteArray& sql, int paramCount,
                                const std::vector<PgParam>& params, Clock::time_point deadline);

    // Called on the sender's thread whenever the status changes.
    void setOnChange(std::function<void(const SenderStatus&)> onChange);
    // Called on the sender's thread with the outbox numbers of the rows the center has just
    // committed (for the latency figures).
    void setOnDelivered(std::function<void(const std::vector<qint64>&)> onDelivered);

  private:
    struct Worker;
    void run();
    void publish(const std::function<void(SenderStatus&)>& change);
    // The question found no answer: the center counts as unreachable until it answers again.
    void questionsLost(const QString& why, bool abortSender);

    const SenderOptions options_;
    std::thread thread_;
    WakePipe cancel_;  // ends the worker's waits on the center: it stops, or a question gave up

    // The one connection, and the statements prepared on it; held while a statement runs.
    std::timed_mutex linkMutex_;
    std::unique_ptr<PgConnection> link_ = std::make_unique<PgConnection>();
    std::set<QByteArray> prepared_;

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
    bool reading_ = false;
    QString exam_;
    bool wantLink_ = false;      // a question waits for a connection
    bool questionsOff_ = false;  // questions answer at once without the center
    qint64 connects_ = 0;        // connection attempts ended
    bool linkUp_ = false;        // the last of them succeeded
    SenderStatus status_;
    std::function<void(const SenderStatus&)> onChange_;
    std::function<void(const std::vector<qint64>&)> onDelivered_;
};

}  // namespace varnel::center
