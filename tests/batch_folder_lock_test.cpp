// One running program per program folder: a second start on a folder that a running program
// holds changes no file and says who holds it; a lock left by a program that died is taken
// over without a word.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <map>

#include "batch/batch_runner.h"
#include "batch/folder_lock.h"
#include "settings/settings_file.h"
#include "tests/batch_results_fixture.h"
#include "text/textfile.h"

using namespace varnel;
using namespace varnel::testing;

namespace {

// Every file below `dir` with its bytes and time of change.
std::map<QString, std::pair<QByteArray, qint64>> snapshot(const QString& dir) {
    std::map<QString, std::pair<QByteArray, qint64>> files;
    QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files[path] = {readAll(path), it.fileInfo().lastModified().toMSecsSinceEpoch()};
    }
    return files;
}

struct Finished {
    int status;
    QString out;
};

Finished runVarnelBatch(const QString& dir) {
    QProcess p;
    p.start(QStringLiteral(VARNEL_BINARY_DIR "/batch/varnel-batch"),
            {u"--dir"_qs, dir, u"--form"_qs, u"sinav"_qs, u"--data"_qs,
             QDir(dir).filePath(u"veri.dat"_qs)});
    EXPECT_TRUE(p.waitForFinished(30000));
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput())};
}

// A folder whose start would change files: rows a dead run left, with their data file.
void prepareFolder(const QString& dir) {
    ensureApplication();
    ASSERT_TRUE(writeTextLines(QDir(dir).filePath(u"sinav.fmt"_qs), {u"40=48=5=D==="_qs}));
    Settings settings;
    selectReader(settings,
                 ReaderKind::SekonicUsb);  // no reader library: the batch is refused at once
    ASSERT_TRUE(writeSettingsFile(dir, settings));
    writeAll(QDir(dir).filePath(u"veri.dat"_qs), "eski\r\n");
    ResultsDb db;
    ASSERT_NE(db.open(dir), ResultsDb::OpenStatus::Unusable);
    ASSERT_TRUE(db.rebuild(makeForm(1)));
    ASSERT_TRUE(db.setBatchInfo({QDir(dir).filePath(u"veri.dat"_qs), 6}));
    ASSERT_TRUE(db.addRecord({u"7"_qs}, 1));
}

}  // namespace

TEST(FolderLock, SecondStartTouchesNothingAndNamesTheHolder) {
    QTemporaryDir dir;
    prepareFolder(dir.path());
    FolderLock holder;
    ASSERT_EQ(holder.lock(dir.path()), FolderLock::Result::Held);
    const auto before = snapshot(dir.path());

    const Finished second = runVarnelBatch(dir.path());
    EXPECT_EQ(second.status, kFolderInUseExit);
    EXPECT_EQ(second.out,
              u"message OK Bu program klasörü başka bir çalışan program tarafından kullanılıyor "
              "(işlem numarası "_qs +
                  QString::number(::getpid()) + u"):\\r"_qs + dir.path() +
                  u"\\rAynı klasörde ikinci bir program okuma yapamaz; hiçbir dosyaya "
                  "dokunulmadan program kapatılıyor.\nanswer OK\nprogram end\n"_qs);
    EXPECT_EQ(snapshot(dir.path()), before);

    // Once the holder has gone, the next start is the folder's own again.
    holder.unlock();
    const Finished after = runVarnelBatch(dir.path());
    EXPECT_NE(after.status, kFolderInUseExit);
    EXPECT_TRUE(after.out.contains(u"Önceki okumadan kalan 1 kağıt"_qs)) << after.out.toStdString();
    EXPECT_EQ(readAll(QDir(dir.path()).filePath(u"veri.dat"_qs)), "eski\r\n7 \r\n");
}

// A program killed while it held the folder leaves its lock file behind, but the kernel has
// dropped the lock with the process.
TEST(FolderLock, LockFileOfADeadProgramIsTakenOver) {
    QTemporaryDir dir;
    writeAll(QDir(dir.path()).filePath(kFolderLockName), "999999999\n");
    FolderLock lock;
    EXPECT_EQ(lock.lock(dir.path()), FolderLock::Result::Held);
    EXPECT_EQ(readAll(QDir(dir.path()).filePath(kFolderLockName)),
              QByteArray::number(static_cast<qint64>(::getpid())) + '\n');

    FolderLock second;
    EXPECT_EQ(second.lock(dir.path()), FolderLock::Result::InUse);
    EXPECT_EQ(second.ownerPid(), ::getpid());
    lock.unlock();
    EXPECT_EQ(second.lock(dir.path()), FolderLock::Result::Held);
}

// What may happen to the lock file while its program runs: it is deleted, or it keeps the id
// of an earlier program because its holder could not write it (a file of another user). The
// folder stays held, and the second start names the program that holds it.
TEST(FolderLock, HoldsWhateverBecomesOfTheLockFile) {
    struct Case {
        const char* what;
        bool deleted;
    } cases[] = {{"deleted", true}, {"a stale process id in it", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        prepareFolder(dir.path());
        FolderLock holder;
        ASSERT_EQ(holder.lock(dir.path()), FolderLock::Result::Held);
        const QString file = QDir(dir.path()).filePath(kFolderLockName);
        if (c.deleted)
            ASSERT_TRUE(QFile::remove(file));
        else
            writeAll(file, "999999999\n");
        const auto before = snapshot(dir.path());

        const Finished second = runVarnelBatch(dir.path());
        EXPECT_EQ(second.status, kFolderInUseExit);
        EXPECT_TRUE(
            second.out.contains(u"(işlem numarası "_qs + QString::number(::getpid()) + u')'))
            << second.out.toStdString();
        EXPECT_EQ(snapshot(dir.path()), before);
        EXPECT_EQ(readAll(QDir(dir.path()).filePath(u"veri.dat"_qs)), "eski\r\n");
    }
}
