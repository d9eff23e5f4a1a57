#pragma once
// The record check's question to the center: which station, if any, has read this key of
// the exam. Asked on the sheet cycle's thread over a connection of its own, with short
// deadlines; while the center cannot be reached the answer is Unreachable at once, and a new
// connection is tried only after a pause, so a lost center costs the cycle almost nothing.

#include <QString>
#include <chrono>
#include <future>
#include <memory>

#include "center/pg_connection.h"
#include "text/platform.h"

namespace varnel::center {

struct KeyAnswer {
    enum class Kind { NotRead, ReadAt, Unreachable };
    Kind kind = Kind::Unreachable;
    QString station;  // ReadAt: the station that read it
};

class KeyLookup {
  public:
    explicit KeyLookup(QString conninfo,
                       std::chrono::milliseconds timeout = std::chrono::milliseconds(2000),
                       std::chrono::milliseconds retryPause = std::chrono::milliseconds(5000));
    ~KeyLookup();
    KeyLookup(const KeyLookup&) = delete;
    KeyLookup& operator=(const KeyLookup&) = delete;

    // Connects on another thread, so that the first sheet finds the connection made.
    void connectAhead();
    KeyAnswer stationOf(const QString& exam, const QString& key);
    QString error() const { return error_; }

  private:
    // A connection with the question prepared; not connected (with its error) on failure.
    std::unique_ptr<PgConnection> connect(int cancelFd) const;

    const QString conninfo_;
    const std::chrono::milliseconds timeout_;
    const std::chrono::milliseconds retryPause_;
    std::unique_ptr<PgConnection> pg_ = std::make_unique<PgConnection>();
    std::future<std::unique_ptr<PgConnection>> ahead_;
    WakePipe cancel_;
    Clock::time_point nextTry_{};
    QString error_;
};

}  // namespace varnel::center
