#pragma once
// The calls outside Qt that differ by platform. Everything else of the program is Qt or
// standard C++; a port to another platform fills the branches of platform.cpp and nothing else.

#include <QString>
#include <QtGlobal>
#include <optional>

namespace varnel {

// Writes what the system holds of the open file with this C runtime descriptor to the disk
// (fsync, FlushFileBuffers). False when the system says it could not.
bool syncToDisk(int fd);

// Writes `size` bytes at `offset` of the open file with this C runtime descriptor in one call,
// leaving its position as it was. False when not all were written.
bool writeAt(int fd, qint64 offset, const char* data, qint64 size);

// Writes a folder's entries (the names of new files) to the disk where the system keeps them
// apart from the files; a no-op where it does not.
void syncFolderToDisk(const QString& folder);

// Waits at most `microseconds` for input on the device handle: Arrived when input is waiting,
// Quiet when the time passed without. NotHere when the platform has no wait this fine; the
// caller then uses its own.
enum class InputWait { Arrived, Quiet, NotHere };
InputWait waitForInput(qintptr handle, int microseconds);
// Asks the system not to stretch this thread's short waits (Linux lengthens each timed wait
// by a slack of 50 µs by default); a no-op where there is no such setting.
void setFineTimerSlack();

// The modem lines DSR and CTS of a serial device handle, as the system reads them.
struct ModemLines {
    enum class Read {
        Ok,
        Failed,   // the system could not read them: no line is up
        NoLines,  // the device has none (a pseudo terminal)
        NotHere,  // the platform has no such call; the caller asks Qt
    } read = Read::NotHere;
    bool dsr = false;
    bool cts = false;
};
ModemLines readModemLines(qintptr handle);

// True when the standard error stream goes to a terminal.
bool stderrIsTerminal();

// An exclusive advisory lock on the file at `path` (made when missing) that the system drops
// however the process ends. Held: `handle` keeps it until closeLockedFile, and the file holds
// this process's id where it can be written. InUse: `owner` is the id the holder wrote (0 when
// not known). NotHere: the platform has no such lock; the caller uses Qt's lock file.
enum class FileLockResult { Held, InUse, Unlockable, NotHere };
FileLockResult lockFileExclusive(const QString& path, qintptr& handle, qint64& owner);
// The same lock on a folder itself, which cannot be deleted or replaced under its holder as a
// file in it can. InUse: `owner` is the holder's id as the system tells it (0 when it does
// not). Unlockable: this folder cannot be locked (a file system without such locks).
FileLockResult lockFolderExclusive(const QString& folder, qintptr& handle, qint64& owner);
void closeLockedFile(qintptr handle);
// Which file a path names now (its device and inode); none where the platform does not say
// or nothing is there. Two paths or two moments give the same identity for the same file.
struct FileIdentity {
    quint64 device = 0;
    quint64 inode = 0;
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};
std::optional<FileIdentity> fileIdentity(const QString& path);
// The same for a path already in the file system's encoding (QFile::encodeName), for checks
// made again and again.
std::optional<FileIdentity> fileIdentity(const QByteArray& encodedPath);

// False when no process of this id runs (a pid left in a file by a program that is gone).
bool processRuns(qint64 pid);

// A self-pipe: a byte written to `write` ends another thread's socket wait on `read` at once.
// Both ends are -1 where it could not be made or the platform has none; waits then run to
// their time.
struct WakePipe {
    qintptr read = -1;
    qintptr write = -1;
};
WakePipe openWakePipe();
void signalWakePipe(const WakePipe& pipe);
// Takes back every signal given so far, so that the next wait waits again.
void clearWakePipe(const WakePipe& pipe);
void closeWakePipe(WakePipe& pipe);

// Waits at most `milliseconds` for the socket to be readable (writable with `forWrite`) or
// for a wake pipe's `wake` end (-1: none) to be signalled. Quiet when the time passed;
// Failed when the system could not wait (an interrupted wait is repeated).
enum class SocketWait { Ready, Woken, Quiet, Failed };
SocketWait waitForSocket(qintptr socket, bool forWrite, qintptr wake, int milliseconds);

}  // namespace varnel
