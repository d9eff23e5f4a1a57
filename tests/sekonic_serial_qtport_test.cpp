// The real port layer: which device a port number names, and a pseudo-terminal standing in
// for a reader (no modem lines to report, so DSR and CTS count as raised).

#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include "sekonic_serial/qt_serial_port.h"

namespace varnel {
namespace {

TEST(SerialDevice, PortNumberNamesTheDevice) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/null"), dir.filePath(QStringLiteral("com5"))));
    struct Case {
        int port;
        QString device;
    };
    const Case cases[] = {
        {5, QStringLiteral("/dev/null")},  // found whatever the case of its name
        {1, QStringLiteral("/dev/ttyS0")},
        {2, QStringLiteral("/dev/ttyS1")},
    };
    for (const Case& c : cases) EXPECT_EQ(serialDeviceName(c.port, dir.path()), c.device);
}

TEST(SerialDevice, PseudoTerminalCarriesBytesBothWays) {
    int master = -1, slave = -1;
    char name[256] = {};
    ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
    QTemporaryDir dir;
    ASSERT_TRUE(QFile::link(QString::fromLocal8Bit(name), dir.filePath(QStringLiteral("COM2"))));

    QtSerialPort port(dir.path());
    port.setPortNumber(2);
    port.setLineSettings(QStringLiteral("38400,n,7,2"));
    ASSERT_TRUE(port.open());
    port.setRtsCtsHandshake();
    port.raiseRts();
    EXPECT_TRUE(port.dsr());
    EXPECT_TRUE(port.cts());

    ASSERT_TRUE(port.write(QByteArray("\x18\r")));
    char got[8] = {};
    // The pty was opened raw by the port's settings: both bytes come through unchanged.
    ASSERT_EQ(::read(master, got, 2), 2);
    EXPECT_EQ(QByteArray(got, 2), QByteArray("\x18\r"));

    ASSERT_EQ(::write(master,
                      "\x06"
                      "12",
                      3),
              3);
    for (int i = 0; i < 2000 && port.bytesWaiting() < 3; ++i) port.waitForNewBytes(1000);
    EXPECT_EQ(port.bytesWaiting(), 3);
    EXPECT_EQ(port.read(1), QByteArray("\x06"));
    EXPECT_EQ(port.readAll(), QByteArray("12"));
    port.close();
    EXPECT_FALSE(port.isOpen());
    EXPECT_FALSE(port.write(QByteArray("?\r")));
    ::close(master);
    ::close(slave);
}

}  // namespace
}  // namespace varnel
