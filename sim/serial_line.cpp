/*
 * Keeps simulated traffic to a real line's pace by booking each character's time on free_, which
 * receive and send both push forward. Commands and answers therefore queue behind each other.
 */
#include "sim/serial_line.h"

#include <algorithm>
#include <thread>

namespace varnel::sim {

SerialLine::SerialLine()
    : SerialLine(Timing{[] { return Clock::now(); },
                        [](Clock::time_point t) { std::this_thread::sleep_until(t); }}) {}

SerialLine::SerialLine(Timing timing) : timing_(std::move(timing)) {
    setBaud(38400);
}

void SerialLine::setBaud(int baud) {
    using namespace std::chrono;
    // Rounded up: the line is never faster than its speed.
    const long long bitsPerSecond = std::max(baud, 1);
    // At 38400 baud this is 260417 ns, up from 260416.67.
    character_ = duration_cast<Clock::duration>(
        nanoseconds((10LL * 1000000000LL + bitsPerSecond - 1) / bitsPerSecond));
}

void SerialLine::receive(qsizetype count, Clock::time_point written) {
    // An idle line starts at `written`, a busy one when it is free.
    free_ = std::max(free_, written) + count * character_;
    if (timing_.now() < free_) timing_.sleepUntil(free_);
}

bool SerialLine::send(const QByteArray& bytes,
                      const std::function<bool(const char*, qsizetype)>& write) {
    const Clock::time_point start = std::max(free_, timing_.now());
    free_ = start + bytes.size() * character_;
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        // Counted from start, not from the last wake, so delays don't add up.
        const Clock::time_point next = start + (sent + 1) * character_;
        const Clock::time_point now = timing_.now();
        if (now < next) {
            timing_.sleepUntil(next);
            continue;
        }
        // Every character whose last bit is in by now.
        const qsizetype due = std::min<qsizetype>(bytes.size(), (now - start) / character_);
        // Here at least one character is due, so each write makes progress. Waking 3.5 characters
        // after start with 1 sent hands over 2.
        if (!write(bytes.constData() + sent, due - sent)) return false;
        sent = due;
    }
    return true;
}

}  // namespace varnel::sim
