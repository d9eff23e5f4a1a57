/*
 * Opens a pseudo-terminal pair, makes the slave side raw at 38400 and links it into a folder as
 * COMn, so that a program opening that name talks to the holder of the master. openPtyLink fills
 * the PtyLink as each step succeeds and closes nothing on an error, so closePtyLink is due after a
 * failure too.
 */
#include "pty_link.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdlib>

namespace varnel::sim {

QString openPtyLink(const QString& folder, int port, PtyLink& out) {
    out.master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (out.master < 0 || ::grantpt(out.master) != 0 || ::unlockpt(out.master) != 0)
        return QStringLiteral("no pseudo-terminal");
    // ptsname returns a buffer of its own that a later call may overwrite, so device keeps a copy.
    const char* name = ::ptsname(out.master);
    if (!name) return QStringLiteral("no pseudo-terminal name");
    out.device = QString::fromLocal8Bit(name);
    out.slave = ::open(name, O_RDWR | O_NOCTTY);
    if (out.slave < 0) return QStringLiteral("cannot open ") + out.device;
    // Raw from the start: a CR must reach the program as a CR.
    termios t{};
    ::tcgetattr(out.slave, &t);
    ::cfmakeraw(&t);
    ::cfsetispeed(&t, B38400);
    ::cfsetospeed(&t, B38400);
    ::tcsetattr(out.slave, TCSANOW, &t);

    const QString com = QStringLiteral("COM") + QString::number(port);
    // Any old entry of that name, whatever its case, would be found first.
    const QDir dir(folder);
    // QDir::System is needed here: without it links to device files and dangling links from an
    // earlier run are not listed.
    for (const QString& entry :
         dir.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
        if (entry.compare(com, Qt::CaseInsensitive) == 0) QFile::remove(dir.filePath(entry));
    out.link = dir.filePath(com);
    if (!QFile::link(out.device, out.link)) return QStringLiteral("cannot link ") + out.link;
    return {};
}

void closePtyLink(PtyLink& link) {
    // Only a symbolic link is removed, even one whose target is gone; a plain file now under that
    // name stays.
    if (!link.link.isEmpty() && QFileInfo(link.link).isSymLink()) QFile::remove(link.link);
    if (link.slave >= 0) ::close(link.slave);
    if (link.master >= 0) ::close(link.master);
    link = PtyLink{};
}

int ptyBaud(const PtyLink& link) {
    termios t{};
    if (::tcgetattr(link.slave, &t) != 0) return 38400;
    switch (::cfgetospeed(&t)) {
        case B9600:
            return 9600;
        case B19200:
            return 19200;
        case B57600:
            return 57600;
        case B115200:
            return 115200;
        default:
            return 38400;
    }
}

}  // namespace varnel::sim
