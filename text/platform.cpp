/*
 * Holds two versions of the same functions, one for Windows and one for POSIX, and the
 * preprocessor keeps one of them. Where the Windows version has no implementation it answers
 * NotHere or an empty value, or does nothing, so callers have to handle those answers. On POSIX a
 * lock is a flock on an open descriptor, which the lock functions hand out as `handle` and
 * closeLockedFile ends. A wake pipe goes from openWakePipe to signalWakePipe, which makes
 * waitForSocket return Woken until clearWakePipe has emptied the pipe.
 */
#include "text/platform.h"

#include <QFile>
#include <cstdio>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#include <winsock2.h>
#else
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/prctl.h>
#include <sys/sysmacros.h>
#endif
#include <cerrno>
#include <csignal>
#include <ctime>
#endif

namespace varnel {

#ifdef _WIN32

bool syncToDisk(int fd) {
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    return handle != INVALID_HANDLE_VALUE && FlushFileBuffers(handle) != 0;
}

void syncFolderToDisk(const QString&) {}

bool writeAt(int fd, qint64 offset, const char* data, qint64 size) {
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    OVERLAPPED at{};
    // The 64-bit offset is split over two 32-bit halves: 0x100000010 gives Offset 0x10 and
    // OffsetHigh 1.
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD written = 0;
    return handle != INVALID_HANDLE_VALUE &&
           WriteFile(handle, data, static_cast<DWORD>(size), &written, &at) != 0 &&
           written == static_cast<DWORD>(size);
}

InputWait waitForInput(qintptr, int) {
    return InputWait::NotHere;
}

void setFineTimerSlack() {}

ModemLines readModemLines(qintptr) {
    return {};
}

bool stderrIsTerminal() {
    return _isatty(_fileno(stderr)) != 0;
}

FileLockResult lockFileExclusive(const QString&, qintptr&, qint64&) {
    return FileLockResult::NotHere;
}

FileLockResult lockFolderExclusive(const QString&, qintptr&, qint64&) {
    return FileLockResult::NotHere;
}

// Nothing is checked here, so an id counts as running and is not taken for a stale one.
bool processRuns(qint64) {
    return true;
}

std::optional<FileIdentity> fileIdentity(const QString&) {
    return std::nullopt;
}

std::optional<FileIdentity> fileIdentity(const QByteArray&) {
    return std::nullopt;
}

void closeLockedFile(qintptr) {}

WakePipe openWakePipe() {
    return {};
}

void signalWakePipe(const WakePipe&) {}

void clearWakePipe(const WakePipe&) {}

void closeWakePipe(WakePipe&) {}

// The wake end is ignored, since openWakePipe makes no pipe here: only the socket, the time or a
// failure ends the wait.
SocketWait waitForSocket(qintptr socket, bool forWrite, qintptr, int milliseconds) {
    WSAPOLLFD fd{static_cast<SOCKET>(socket), static_cast<SHORT>(forWrite ? POLLOUT : POLLIN), 0};
    const int n = WSAPoll(&fd, 1, milliseconds);
    if (n < 0) return SocketWait::Failed;
    return n > 0 ? SocketWait::Ready : SocketWait::Quiet;
}

#else

bool syncToDisk(int fd) {
    return ::fsync(fd) == 0;
}

bool writeAt(int fd, qint64 offset, const char* data, qint64 size) {
    // A short write counts as a failure, as does the -1 of an error.
    return ::pwrite(fd, data, static_cast<std::size_t>(size), static_cast<off_t>(offset)) == size;
}

void syncFolderToDisk(const QString& folder) {
    const QByteArray name = QFile::encodeName(folder);
    const int fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

InputWait waitForInput(qintptr handle, int microseconds) {
    pollfd fd{static_cast<int>(handle), POLLIN, 0};
    // The nanosecond field must stay below one second, so `microseconds` has to be within 0 to
    // 999999; 250 becomes 250000 ns. An interrupted wait reads as Quiet.
    const timespec slice{0, static_cast<long>(microseconds) * 1000};
    return ::ppoll(&fd, 1, &slice, nullptr) > 0 ? InputWait::Arrived : InputWait::Quiet;
}

void setFineTimerSlack() {
#ifdef __linux__
    ::prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
#endif
}

ModemLines readModemLines(qintptr handle) {
    int lines = 0;
    if (::ioctl(static_cast<int>(handle), TIOCMGET, &lines) == -1) {
        // These errors mean that the device does not know the request, which is NoLines; another
        // error is a failed read. In both cases dsr and cts keep their default, false.
        const bool none = errno == ENOTTY || errno == EINVAL || errno == ENOTSUP;
        return {none ? ModemLines::Read::NoLines : ModemLines::Read::Failed};
    }
    return {ModemLines::Read::Ok, (lines & TIOCM_DSR) != 0, (lines & TIOCM_CTS) != 0};
}

bool stderrIsTerminal() {
    return ::isatty(::fileno(stderr)) != 0;
}

namespace {

// Reads the digits at the start of the file: "24061\n" gives 24061, and an empty file or one that
// starts with something else gives 0. pread leaves the descriptor's position alone.
qint64 pidIn(int fd) {
    char text[32] = {};
    const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
    if (n <= 0) return 0;
    qint64 pid = 0;
    for (ssize_t i = 0; i < n && text[i] >= '0' && text[i] <= '9'; ++i)
        pid = pid * 10 + (text[i] - '0');
    return pid;
}

void writePid(int fd) {
    const QByteArray text = QByteArray::number(static_cast<qint64>(::getpid())) + '\n';
    // Emptied first so that nothing of a longer id stays behind: "731\n" written over "24061\n"
    // would leave "731\n1\n".
    if (::ftruncate(fd, 0) != 0) return;
    // Only a help for the other program's message; the lock itself is what counts.
    [[maybe_unused]] const ssize_t written = ::pwrite(fd, text.constData(), text.size(), 0);
}

// The process holding the flock of the open file `fd`, as the kernel lists it; 0 when it does
// not say.
qint64 flockHolder(int fd) {
#ifdef __linux__
    struct stat st {};
    if (::fstat(fd, &st) != 0) return 0;
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly)) return 0;
    // "3: FLOCK  ADVISORY  WRITE 24061 fe:00:10960682 0 EOF"; a waiter's line holds "->".
    const QByteArray device = QByteArray::number(major(st.st_dev), 16).rightJustified(2, '0') +
                              ':' +
                              QByteArray::number(minor(st.st_dev), 16).rightJustified(2, '0') +
                              ':' + QByteArray::number(static_cast<quint64>(st.st_ino));
    for (const QByteArray& line : locks.readAll().split('\n')) {
        // A waiting process does not hold the lock, so its id must not be returned.
        if (line.contains("->")) continue;
        // simplified() turns runs of blanks into one, so the fields have fixed places: in the
        // sample line f[1] is FLOCK, f[4] is the id 24061 and f[5] is the file. Major 254, minor 0
        // and inode 10960682 give the same "fe:00:10960682", the device in hexadecimal and the
        // inode in decimal.
        const QList<QByteArray> f = line.simplified().split(' ');
        if (f.size() >= 6 && f[1] == "FLOCK" && f[5] == device) return f[4].toLongLong();
    }
#else
    (void)fd;
#endif
    return 0;
}

}  // namespace

// `handle` is set only for Held and `owner` only for InUse; otherwise both keep the caller's
// values.
FileLockResult lockFileExclusive(const QString& path, qintptr& handle, qint64& owner) {
    const QByteArray name = QFile::encodeName(path);
    // A flock belongs to the open file, not to the process: without O_CLOEXEC a program started
    // from here would inherit the descriptor and could keep the lock after this process ends.
    int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    const bool writable = fd >= 0;
    // A lock file of another user can still be locked through a descriptor for reading.
    if (fd < 0) fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return FileLockResult::Unlockable;
    // LOCK_NB makes a lock held elsewhere fail at once with EWOULDBLOCK instead of waiting for it.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Kept now, because the calls below, close among them, can change errno before the result
        // is chosen.
        const int error = errno;
        if (error == EWOULDBLOCK) {
            // The id in the file may be a stale one its holder could not overwrite (a file
            // of another user): the kernel's word counts first.
            owner = flockHolder(fd);
            // The id in the file counts only while its process runs; otherwise owner stays 0, not
            // known.
            if (owner == 0 && processRuns(pidIn(fd))) owner = pidIn(fd);
        }
        ::close(fd);
        return error == EWOULDBLOCK ? FileLockResult::InUse : FileLockResult::Unlockable;
    }
    // Through the descriptor for reading the id cannot be written, so the file may keep an older
    // one.
    if (writable) writePid(fd);
    handle = fd;
    return FileLockResult::Held;
}

FileLockResult lockFolderExclusive(const QString& folder, qintptr& handle, qint64& owner) {
    const QByteArray name = QFile::encodeName(folder);
    const int fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return FileLockResult::Unlockable;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        // A folder has no content to hold an id, so the kernel's list is the only source.
        if (error == EWOULDBLOCK) owner = flockHolder(fd);
        ::close(fd);
        return error == EWOULDBLOCK ? FileLockResult::InUse : FileLockResult::Unlockable;
    }
    handle = fd;
    return FileLockResult::Held;
}

void closeLockedFile(qintptr handle) {
    if (handle >= 0) ::close(static_cast<int>(handle));  // closing drops the lock
}

std::optional<FileIdentity> fileIdentity(const QString& path) {
    return fileIdentity(QFile::encodeName(path));
}

std::optional<FileIdentity> fileIdentity(const QByteArray& name) {
#if defined(__linux__) && defined(STATX_INO)
    // Only the inode is asked for: a look at a file's times makes the kernel give its next
    // write a fine-grained time, which the write then records in the inode. Asked before every
    // sheet's commit, that made each sync of the write-ahead log about 30 us dearer.
    struct statx sx {};
    if (::statx(AT_FDCWD, name.constData(), AT_NO_AUTOMOUNT, STATX_INO, &sx) != 0) {
        // Only a kernel without statx goes on to stat below; another error, such as a missing
        // file, means there is no identity.
        if (errno != ENOSYS) return std::nullopt;
    } else if (sx.stx_mask & STATX_INO) {
        // makedev joins the two numbers into the form of st_dev, so that this identity compares
        // equal to one made by stat below.
        return FileIdentity{static_cast<quint64>(makedev(sx.stx_dev_major, sx.stx_dev_minor)),
                            static_cast<quint64>(sx.stx_ino)};
    }
#endif
    struct stat st {};
    if (::stat(name.constData(), &st) != 0) return std::nullopt;
    return FileIdentity{static_cast<quint64>(st.st_dev), static_cast<quint64>(st.st_ino)};
}

bool processRuns(qint64 pid) {
    // kill takes 0 and negative ids as process groups, so they must not reach it.
    if (pid <= 0) return false;
    // Signal 0 is not delivered, only checked; EPERM means that the process exists but may not be
    // signalled by this user.
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

WakePipe openWakePipe() {
    int fds[2];
    if (::pipe(fds) != 0) return {};
    for (int fd : fds) {
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
        // A full pipe is signalled already, and clearing stops when it is empty.
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    }
    return {fds[0], fds[1]};
}

void signalWakePipe(const WakePipe& pipe) {
    if (pipe.write < 0) return;
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(static_cast<int>(pipe.write), &byte, 1);
}

void clearWakePipe(const WakePipe& pipe) {
    if (pipe.read < 0) return;
    char bytes[64];
    // Several signals may be waiting: after 100 of them the reads give 64, then 36, then -1 from
    // the empty pipe, which ends the loop.
    while (::read(static_cast<int>(pipe.read), bytes, sizeof bytes) > 0) {
    }
}

void closeWakePipe(WakePipe& pipe) {
    for (qintptr* end : {&pipe.read, &pipe.write}) {
        // Setting the end to -1 makes a second close, or a later signal or clear, do nothing
        // instead of reaching a descriptor number that has been reused.
        if (*end >= 0) ::close(static_cast<int>(*end));
        *end = -1;
    }
}

SocketWait waitForSocket(qintptr socket, bool forWrite, qintptr wake, int milliseconds) {
    pollfd fds[2] = {{static_cast<int>(socket), static_cast<short>(forWrite ? POLLOUT : POLLIN), 0},
                     {static_cast<int>(wake), POLLIN, 0}};
    for (;;) {
        // Without a wake end only the first entry is polled.
        const int n = ::poll(fds, wake >= 0 ? 2 : 1, milliseconds);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return SocketWait::Failed;
        // The wake end is looked at first, so Woken wins when the socket is ready too. The byte
        // stays in the pipe: until clearWakePipe takes it, the next wait returns Woken at once.
        if (wake >= 0 && (fds[1].revents & POLLIN)) return SocketWait::Woken;
        // An error or a hang-up also sets revents and gives Ready, so the caller meets it in its
        // next call on the socket.
        return fds[0].revents ? SocketWait::Ready : SocketWait::Quiet;
    }
}

#endif

}  // namespace varnel
