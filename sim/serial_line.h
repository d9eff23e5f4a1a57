#pragma once
// The wire of a simulated serial reader: every character, the program's and the reader's, takes
// its own character time on one line, one after the other. A command has come in only once its
// last character would have crossed the line, and each character of an answer is handed over
// only once it has. So the time a sheet takes can never be shorter than the line time of the
// bytes it exchanged. (The line is taken as one for both ways: the protocol answers one command
// at a time, so a real line's two ways are never busy together.)

#include <QByteArray>
#include <chrono>
#include <functional>

namespace varnel::sim {

class SerialLine {
  public:
    using Clock = std::chrono::steady_clock;
    struct Timing {
        std::function<Clock::time_point()> now;
        std::function<void(Clock::time_point)> sleepUntil;
    };

    // The system's clock and sleep.
    SerialLine();
    explicit SerialLine(Timing timing);

    // 10 bits a character: a start bit, 7 data bits, 2 stop bits.
    void setBaud(int baud);
    Clock::duration characterTime() const { return character_; }

    // A command of `count` characters that the program had written by `written` (the time it
    // was read): returns once its last character has crossed the line.
    void receive(qsizetype count, Clock::time_point written);
    // Sends `bytes` at the line's pace, right after what the line carried before: `write` gets
    // the characters whose time has come, several at once after a late wake, so that a late
    // wake delays the characters due meanwhile but not the rest. False when `write` failed.
    bool send(const QByteArray& bytes, const std::function<bool(const char*, qsizetype)>& write);

  private:
    Timing timing_;
    Clock::duration character_{};
    Clock::time_point free_{};  // when the line has carried everything so far
};

}  // namespace varnel::sim
