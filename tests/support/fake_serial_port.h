/*
 * A write goes out through respond at once, and the chunks it returns wait in incoming before
 * write returns, so a reply is there as soon as its command has been sent. The read calls take
 * from the front of that queue and the waiting counts look at it without taking. Closing the port
 * or clearing its buffers drops what is still queued, while writes and the counters keep growing
 * for the test to check.
 */
#pragma once
// An in-memory serial port for tests: records every write, answers through a responder,
// and hands replies over in the chunks they were queued in.

#include <QByteArray>
#include <deque>
#include <functional>
#include <vector>

#include "device/serial_port.h"

namespace varnel::testing {

class FakeSerialPort : public SerialPort {
  public:
    std::vector<QByteArray> writes;
    // Returns the chunks that arrive after a write.
    std::function<std::vector<QByteArray>(const QByteArray&)> respond;
    std::deque<QByteArray> incoming;
    bool lineDsr = true, lineCts = true;
    bool failWrites = false;
    // Starts open, so a test can write without calling open() first; opens counts only real calls.
    bool opened = true;
    int opens = 0, closes = 0, clears = 0;
    int number = 0;
    QString lineSettings;
    long waits = 0;

    void setPortNumber(int n) override { number = n; }
    int portNumber() const override { return number; }
    void setLineSettings(const QString& s) override { lineSettings = s; }
    bool open() override {
        ++opens;
        opened = true;
        return true;
    }
    void close() override {
        ++closes;
        opened = false;
        incoming.clear();
    }
    bool isOpen() const override { return opened; }
    void setRtsCtsHandshake() override {}
    void raiseRts() override {}
    bool dsr() override { return lineDsr; }
    bool cts() override { return lineCts; }
    void clearBuffers() override {
        ++clears;
        incoming.clear();
    }
    bool write(const QByteArray& bytes) override {
        // A refused write is neither recorded nor answered.
        if (failWrites || !opened) return false;
        writes.push_back(bytes);
        if (respond)
            for (const QByteArray& chunk : respond(bytes)) incoming.push_back(chunk);
        return true;
    }
    int bytesWaiting() override {
        int n = 0;
        for (const QByteArray& c : incoming) n += static_cast<int>(c.size());
        return n;
    }
    int countWaiting(char ch) override {
        int n = 0;
        for (const QByteArray& c : incoming) n += static_cast<int>(c.count(ch));
        return n;
    }
    // Joins chunks and splits the last one if need be: with "ABC" and "DE" queued, read(4) gives
    // "ABCD" and leaves "E". It returns fewer bytes when the queue runs dry.
    QByteArray read(int count) override {
        QByteArray out;
        while (!incoming.empty() && out.size() < count) {
            QByteArray& c = incoming.front();
            const qsizetype take = std::min<qsizetype>(count - out.size(), c.size());
            out += c.left(take);
            c.remove(0, take);
            if (c.isEmpty()) incoming.pop_front();
        }
        return out;
    }
    // One chunk a read, as a driver hands over what has arrived so far.
    QByteArray readAll() override {
        if (incoming.empty()) return {};
        QByteArray c = incoming.front();
        incoming.pop_front();
        return c;
    }
    // Returns at once and brings no bytes; a test sees only how often it was called.
    void waitForNewBytes(int) override { ++waits; }

    QByteArray wire() const {
        QByteArray all;
        for (const QByteArray& w : writes) all += w;
        return all;
    }
};

}  // namespace varnel::testing
