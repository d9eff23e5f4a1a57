#pragma once
// Spares the sheet cycle its question to the center for nearly every key. On a thread and a
// connection of its own, the watch loads the marks of the exam's keys, hears the mark of each
// row any station adds (LISTEN), and hears from the center at least every tenth of a second.
// While it holds the exam's marks and the center has answered a moment ago, a key whose mark
// it has not heard is certainly unread; otherwise the cycle asks the center as before. An idle
// station does not ping.

#include <QString>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "center/key_marks.h"
#include "center/pg_connection.h"
#include "text/platform.h"

namespace varnel::center {

class KeyWatch {
  public:
    explicit KeyWatch(QString conninfo);
    ~KeyWatch();  // stop()
    KeyWatch(const KeyWatch&) = delete;
    KeyWatch& operator=(const KeyWatch&) = delete;

    void start();
    void stop();

    // The sheets to come belong to `exam`: its marks are loaded. Waits at most `limit` for
    // them; true when they are in.
    bool want(const QString& exam, std::chrono::milliseconds limit = {});
    // True only when the center certainly holds no row of `exam` with `key`. Asking about
    // another exam than the one wanted wants it, and answers false until its marks are in.
    bool certainlyUnread(const QString& exam, const QString& key);
    // The watch holds the marks of `exam` and the center answered a moment ago.
    bool vouchesFor(const QString& exam) const;

  private:
    void run();
    void pause(std::chrono::milliseconds d);
    void setLoaded(const QString& exam);

    const QString conninfo_;
    std::thread thread_;
    WakePipe cancel_;  // ends every wait: the watch stops
    WakePipe nudge_;   // ends the wait for notifications: another exam is wanted
    KeyMarks marks_;
    std::atomic<Clock::rep> trustedUntil_{0};
    std::atomic<quint64> generation_{0};  // counts the times the marks stopped being whole
    std::atomic<Clock::rep> askedAt_{0};  // the cycle's last question: the center is pinged
                                          // only while it asks

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool stopping_ = false;
    QString wanted_;  // the exam the sheet cycle asks about
    QString loaded_;  // the exam whose marks are in `marks_`
};

}  // namespace varnel::center
