#pragma once
// The serial port on Qt SerialPort.

#include <QSerialPort>
#include <QString>

#include "device/serial_port.h"

namespace varnel {

// The device of port n: "COMn" on Windows; on Linux the device that an entry "COMn" of the
// program folder links to (COM5 -> /dev/ttyUSB0), else /dev/ttyS(n-1).
QString serialDeviceName(int portNumber, const QString& programDir);

class QtSerialPort final : public SerialPort {
  public:
    explicit QtSerialPort(QString programDir);

    void setPortNumber(int number) override { number_ = number; }
    int portNumber() const override { return number_; }
    void setLineSettings(const QString& settings) override;

    bool open() override;
    void close() override;
    bool isOpen() const override { return port_.isOpen(); }

    void setRtsCtsHandshake() override;
    void raiseRts() override;
    bool dsr() override;
    bool cts() override;
    void clearBuffers() override;

    bool write(const QByteArray& bytes) override;
    int bytesWaiting() override;
    int countWaiting(char c) override;
    QByteArray read(int count) override;
    QByteArray readAll() override;
    void waitForNewBytes(int microseconds) override;

  private:
    // The modem lines, or nothing when the device cannot report them (a pseudo-terminal).
    std::optional<QSerialPort::PinoutSignals> modemLines();
    void applyLineSettings();
    // Moves what the driver holds into the port's buffer, without waiting.
    void pull();

    QString programDir_;
    int number_ = 1;
    qint32 baud_ = 38400;
    QSerialPort::DataBits dataBits_ = QSerialPort::Data7;
    QSerialPort::StopBits stopBits_ = QSerialPort::TwoStop;
    QSerialPort::Parity parity_ = QSerialPort::NoParity;
    QSerialPort port_;
};

}  // namespace varnel
