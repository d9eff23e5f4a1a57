/*
 * Locks a program folder in two places, the folder itself and a lock file in it, and falls back on
 * QLockFile where neither gives a definite answer. lock() first drops what this object held, and
 * any one of the three locks is enough for held().
 */
#include "batch/folder_lock.h"

#include <QDir>
#include <QLockFile>

#include "text/folder.h"
#include "text/platform.h"

namespace varnel {

FolderLock::FolderLock() = default;

FolderLock::~FolderLock() {
    unlock();
}

// owner_ is left alone, so ownerPid() still answers after lock() has released everything on InUse.
void FolderLock::unlock() {
    closeLockedFile(handle_);
    closeLockedFile(folder_);
    handle_ = folder_ = -1;
    file_.reset();
}

bool FolderLock::held() const {
    return folder_ >= 0 || handle_ >= 0 || (file_ && file_->isLocked());
}

FolderLock::Result FolderLock::lock(const QString& programDir) {
    unlock();
    owner_ = 0;
    const FileLockResult folder = lockFolderExclusive(programDir, folder_, owner_);
    // Returning before the lock file is touched keeps the promise that nothing is written on
    // InUse.
    if (folder == FileLockResult::InUse) return Result::InUse;
    const QString path = folderEntry(programDir, kFolderLockName);
    const FileLockResult file = lockFileExclusive(path, handle_, owner_);
    if (file == FileLockResult::InUse) {
        // The folder lock may already be taken here, and must not stay with a program that was
        // refused.
        unlock();
        return Result::InUse;
    }
    // With the folder held, a lock file that cannot be made (a read-only folder) only costs
    // the process id in it.
    if (folder == FileLockResult::Held || file == FileLockResult::Held) return Result::Held;
    if (file == FileLockResult::Unlockable) return Result::Unlockable;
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
