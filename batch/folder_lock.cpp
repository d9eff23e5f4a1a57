#include "batch/folder_lock.h"

#include <QDir>
#include <QFile>
#include <QLockFile>

#include "text/folder.h"

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace varnel {

namespace {

#ifdef Q_OS_UNIX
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
    if (::ftruncate(fd, 0) != 0) return;
    // Only a help for the other program's message; the lock itself is what counts.
    [[maybe_unused]] const ssize_t written = ::pwrite(fd, text.constData(), text.size(), 0);
}
#endif

}  // namespace

FolderLock::FolderLock() = default;

FolderLock::~FolderLock() {
    unlock();
}

void FolderLock::unlock() {
#ifdef Q_OS_UNIX
    if (fd_ >= 0) ::close(fd_);  // closing drops the lock
    fd_ = -1;
#endif
    file_.reset();
}

bool FolderLock::held() const {
    return fd_ >= 0 || (file_ && file_->isLocked());
}

FolderLock::Result FolderLock::lock(const QString& programDir) {
    unlock();
    owner_ = 0;
    const QString path = folderEntry(programDir, kFolderLockName);
#ifdef Q_OS_UNIX
    const QByteArray name = QFile::encodeName(path);
    int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    const bool writable = fd >= 0;
    // A lock file of another user can still be locked through a descriptor for reading.
    if (fd < 0) fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return Result::Unlockable;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        if (error == EWOULDBLOCK) owner_ = pidIn(fd);
        ::close(fd);
        return error == EWOULDBLOCK ? Result::InUse : Result::Unlockable;
    }
    fd_ = fd;
    if (writable) writePid(fd);
    return Result::Held;
#else
    file_ = std::make_unique<QLockFile>(path);
    // The lock is held while its owner runs, however long that is.
    file_->setStaleLockTime(0);
    if (file_->tryLock(0)) return Result::Held;
    const QLockFile::LockError error = file_->error();
    if (error == QLockFile::LockFailedError) {
        qint64 pid = 0;
        QString host, application;
        if (file_->getLockInfo(&pid, &host, &application)) owner_ = pid;
    }
    file_.reset();
    return error == QLockFile::LockFailedError ? Result::InUse : Result::Unlockable;
#endif
}

QString folderInUseMessage(const QString& programDir, qint64 pid) {
    QString text = QStringLiteral(
        "Bu program klasörü başka bir çalışan program tarafından "
        "kullanılıyor");
    if (pid > 0) text += QStringLiteral(" (işlem numarası ") + QString::number(pid) + u')';
    return text + QStringLiteral(":") + u'\r' + QDir::toNativeSeparators(programDir) + u'\r' +
           QStringLiteral(
               "Aynı klasörde ikinci bir program okuma yapamaz; hiçbir dosyaya "
               "dokunulmadan program kapatılıyor.");
}

}  // namespace varnel
