#include "sekonic_serial/qt_serial_port.h"

#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <optional>

#include "text/folder.h"
#include "text/number.h"
#include "text/platform.h"

namespace varnel {

QString serialDeviceName(int portNumber, const QString& programDir) {
    const QString com = QStringLiteral("COM") + QString::number(portNumber);
#ifdef Q_OS_WIN
    Q_UNUSED(programDir);
    return com;
#else
    const QFileInfo entry(folderEntry(programDir, com));
    if (entry.isSymLink()) return entry.symLinkTarget();
    if (entry.exists()) return entry.absoluteFilePath();
    return QStringLiteral("/dev/ttyS") + QString::number(portNumber - 1);
#endif
}

QtSerialPort::QtSerialPort(QString programDir) : programDir_(std::move(programDir)) {}

void QtSerialPort::setLineSettings(const QString& settings) {
    // "38400,n,7,2": baud rate, parity, data bits, stop bits.
    const QStringList items = settings.split(u',');
    if (items.size() != 4) return;
    baud_ = textInt32(items[0]);
    const QString parity = items[1].trimmed().toLower();
    parity_ = parity == u"e"   ? QSerialPort::EvenParity
              : parity == u"o" ? QSerialPort::OddParity
                               : QSerialPort::NoParity;
    const int bits = textInt16(items[2]);
    dataBits_ = bits == 5   ? QSerialPort::Data5
                : bits == 6 ? QSerialPort::Data6
                : bits == 8 ? QSerialPort::Data8
                            : QSerialPort::Data7;
    stopBits_ = textInt16(items[3]) == 1 ? QSerialPort::OneStop : QSerialPort::TwoStop;
    if (port_.isOpen()) applyLineSettings();
}

void QtSerialPort::applyLineSettings() {
    port_.setBaudRate(baud_);
    port_.setDataBits(dataBits_);
    port_.setParity(parity_);
    port_.setStopBits(stopBits_);
}

bool QtSerialPort::open() {
    if (port_.isOpen()) return true;
    port_.setPortName(serialDeviceName(number_, programDir_));
    if (!port_.open(QIODevice::ReadWrite)) return false;
    applyLineSettings();
    // A poll of the reception is one short wait; the system's slack would double it. The
    // port's waits run on this thread.
    setFineTimerSlack();
    return true;
}

void QtSerialPort::close() {
    if (port_.isOpen()) port_.close();
}

void QtSerialPort::setRtsCtsHandshake() {
    if (port_.isOpen()) port_.setFlowControl(QSerialPort::HardwareControl);
}

void QtSerialPort::raiseRts() {
    // Under hardware handshake the driver owns RTS; refusals are ignored like every failure
    // of the port set-up.
    if (port_.isOpen()) port_.setRequestToSend(true);
}

std::optional<QSerialPort::PinoutSignals> QtSerialPort::modemLines() {
    if (!port_.isOpen()) return QSerialPort::PinoutSignals{};
    const ModemLines lines = readModemLines(port_.handle());
    switch (lines.read) {
        case ModemLines::Read::Ok: {
            QSerialPort::PinoutSignals result;
            if (lines.dsr) result |= QSerialPort::DataSetReadySignal;
            if (lines.cts) result |= QSerialPort::ClearToSendSignal;
            return result;
        }
        case ModemLines::Read::Failed:
            return QSerialPort::PinoutSignals{};
        case ModemLines::Read::NoLines:
            return std::nullopt;
        case ModemLines::Read::NotHere:
            break;
    }
    port_.clearError();
    const QSerialPort::PinoutSignals result = port_.pinoutSignals();
    if (port_.error() == QSerialPort::UnsupportedOperationError) return std::nullopt;
    return result;
}

bool QtSerialPort::dsr() {
    const auto lines = modemLines();
    return !lines || lines->testFlag(QSerialPort::DataSetReadySignal);
}

bool QtSerialPort::cts() {
    const auto lines = modemLines();
    return !lines || lines->testFlag(QSerialPort::ClearToSendSignal);
}

void QtSerialPort::clearBuffers() {
    if (port_.isOpen()) port_.clear(QSerialPort::AllDirections);
}

bool QtSerialPort::write(const QByteArray& bytes) {
    if (!port_.isOpen()) return false;
    if (port_.write(bytes) != bytes.size()) return false;
    // The reader must see the command now, not at the next pass of the event loop.
    while (port_.bytesToWrite() > 0)
        if (!port_.waitForBytesWritten(1000)) return false;
    return true;
}

void QtSerialPort::pull() {
    port_.waitForReadyRead(0);
}

int QtSerialPort::bytesWaiting() {
    if (!port_.isOpen()) return 0;
    // What the driver held was pulled in by the last wait or read.
    return static_cast<int>(port_.bytesAvailable());
}

int QtSerialPort::countWaiting(char c) {
    if (!port_.isOpen()) return 0;
    const QByteArray waiting = port_.peek(port_.bytesAvailable());
    return static_cast<int>(std::count(waiting.cbegin(), waiting.cend(), c));
}

QByteArray QtSerialPort::read(int count) {
    if (!port_.isOpen() || count <= 0) return {};
    pull();
    return port_.read(count);
}

QByteArray QtSerialPort::readAll() {
    if (!port_.isOpen()) return {};
    pull();
    return port_.readAll();
}

void QtSerialPort::waitForNewBytes(int microseconds) {
    if (!port_.isOpen()) return;
    // One wait of the slice; the driver's characters are pulled in only when there are some.
    switch (waitForInput(port_.handle(), microseconds)) {
        case InputWait::Arrived:
            pull();
            return;
        case InputWait::Quiet:
            return;
        case InputWait::NotHere:
            break;
    }
    // Qt's wait counts in milliseconds; one is the shortest slice it has.
    port_.waitForReadyRead(microseconds >= 1000 ? microseconds / 1000 : 1);
}

}  // namespace varnel
