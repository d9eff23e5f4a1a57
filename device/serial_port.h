#pragma once
// The serial port as the link needs it. One real implementation (Qt SerialPort) and the
// simulated reader of the tests stand behind it.

#include <QByteArray>
#include <QString>

namespace varnel {

class SerialPort {
  public:
    virtual ~SerialPort() = default;

    // Port 1, 2 or 5; takes effect at the next open().
    virtual void setPortNumber(int number) = 0;
    virtual int portNumber() const = 0;
    // "38400,n,7,2" or "19200,n,7,2".
    virtual void setLineSettings(const QString& settings) = 0;

    virtual bool open() = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;

    virtual void setRtsCtsHandshake() = 0;
    virtual void raiseRts() = 0;
    virtual bool dsr() = 0;
    virtual bool cts() = 0;
    // Clears the receive and the transmit buffer.
    virtual void clearBuffers() = 0;

    // One write of all bytes; false when the port did not take them.
    virtual bool write(const QByteArray& bytes) = 0;
    // Characters received and not read yet; never waits.
    virtual int bytesWaiting() = 0;
    // How many of the characters waiting are `c`; reads nothing.
    virtual int countWaiting(char c) = 0;
    // At most `count` waiting characters; never waits.
    virtual QByteArray read(int count) = 0;
    virtual QByteArray readAll() = 0;
    // Waits until new characters arrive, at most `microseconds`.
    virtual void waitForNewBytes(int microseconds) = 0;
};

}  // namespace varnel
