#pragma once
// The record check's question to the center: which station, if any, has read this key of
// the exam. Asked on the sheet cycle's thread over a connection of its own, with short
// deadlines; while the center cannot be reached the answer is Unreachable at once, and a new
// connection is tried only after a pause, so a lost center costs the cycle almost nothing.

#include <QString>
#include <chrono>

#include "center/pg_connection.h"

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

    KeyAnswer stationOf(const QString& exam, const QString& key);
    QString error() const { return error_; }

  private:
    const QString conninfo_;
    const std::chrono::milliseconds timeout_;
    const std::chrono::milliseconds retryPause_;
    PgConnection pg_;
    Clock::time_point nextTry_{};
    QString error_;
};

}  // namespace varnel::center
