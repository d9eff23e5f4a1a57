#pragma once
// One running program per program folder. A second program on the same folder would take
// the live batch's rows for leftovers of a dead run and export them away, so the folder is
// locked for the life of the process with an advisory lock, which the kernel drops however
// the process ends, so a killed program never blocks the next start. The lock is on the folder
// itself, which no one can delete under the program as they can a file in it; the lock file
// beside it holds the process id, and keeps out a program that locks only that file.

#include <QString>
#include <QtGlobal>
#include <memory>

class QLockFile;

namespace varnel {

inline const QString kFolderLockName = QStringLiteral("varnel.lock");
// The exit status of varnel and varnel-batch when another running program holds the folder.
inline constexpr int kFolderInUseExit = 4;

class FolderLock {
  public:
    enum class Result {
        Held,       // this process holds the folder
        InUse,      // another running program holds it
        Unlockable  // no lock file can be made here (a read-only folder): nothing is held
    };

    FolderLock();
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // Takes the lock of `programDir`. On InUse nothing is written to any file. A lock file
    // left by a program that has died is taken over.
    Result lock(const QString& programDir);
    void unlock();
    bool held() const;
    // After InUse: the process id of the program holding the folder, 0 when not known.
    qint64 ownerPid() const { return owner_; }

  private:
    qintptr folder_ = -1;
    qintptr handle_ = -1;
    std::unique_ptr<QLockFile> file_;  // where the system has no lock of its own
    qint64 owner_ = 0;
};

// The operator's text when the folder is held by another program (pid 0: not known).
QString folderInUseMessage(const QString& programDir, qint64 pid);

}  // namespace varnel
