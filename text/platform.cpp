#include "text/platform.h"

#include <QFile>
#include <cstdio>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#endif

namespace varnel {

#ifdef _WIN32

bool syncToDisk(int fd) {
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    return handle != INVALID_HANDLE_VALUE && FlushFileBuffers(handle) != 0;
}

void syncFolderToDisk(const QString&) {}

bool waitForInput(qintptr, int) {
    return false;
}

ModemLines readModemLines(qintptr) {
    return {};
}

bool stderrIsTerminal() {
    return _isatty(_fileno(stderr)) != 0;
}

#else

bool syncToDisk(int fd) {
    return ::fsync(fd) == 0;
}

void syncFolderToDisk(const QString& folder) {
    const QByteArray name = QFile::encodeName(folder);
    const int fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

bool waitForInput(qintptr handle, int microseconds) {
    pollfd fd{static_cast<int>(handle), POLLIN, 0};
    const timespec slice{0, static_cast<long>(microseconds) * 1000};
    ::ppoll(&fd, 1, &slice, nullptr);
    return true;
}

ModemLines readModemLines(qintptr handle) {
    int lines = 0;
    if (::ioctl(static_cast<int>(handle), TIOCMGET, &lines) == -1) {
        const bool none = errno == ENOTTY || errno == EINVAL || errno == ENOTSUP;
        return {none ? ModemLines::Read::NoLines : ModemLines::Read::Failed};
    }
    return {ModemLines::Read::Ok, (lines & TIOCM_DSR) != 0, (lines & TIOCM_CTS) != 0};
}

bool stderrIsTerminal() {
    return ::isatty(::fileno(stderr)) != 0;
}

#endif

}  // namespace varnel
