// "okuma.mdb" reached through a link, on a disk that fills up: SQLite keeps the log beside the
// file the link leads to, so the start after the full disk must look for it there, and never
// take the file for one without a log.

#include <sys/mount.h>
#include <unistd.h>

#include <QDir>
#include <QSqlQuery>

#include "support/faulty_vfs.h"
#include "tests/batch_results_fixture.h"

using namespace varnel;
using namespace varnel::testing;

namespace {

constexpr int kWindows = 20;

// A program folder whose "okuma.mdb" is a link to `target`.
void linkDatabase(const QString& programDir, const QString& target) {
    ASSERT_TRUE(QFile::link(target, QDir(programDir).filePath(QStringLiteral("okuma.mdb"))));
}

// Stores sheets until the disk is full, then leaves the program as "Çı&kış" would if its
// export could not run: the connection closes, and SQLite's last copy of the log into the file
// stops half-way on the full disk. `full` is told each sheet's number before it is stored, and
// 0 before the connection closes.
qint64 storeUntilFull(const QString& programDir, const std::function<void(int)>& full) {
    ResultsDb db;
    EXPECT_EQ(db.open(programDir), ResultsDb::OpenStatus::Created) << db.lastError().toStdString();
    EXPECT_TRUE(db.rebuild(makeForm(kWindows, 1, [](int) { return 30; })));
    qint64 stored = 0;
    for (int n = 1; n <= 100000; ++n) {
        full(n);
        if (!db.addRecord(sheetTexts(kWindows, n), n)) break;
        stored = n;
    }
    EXPECT_EQ(db.lastFailure(), DbProblem::DiskFull);
    full(0);
    return stored;
}

void expectEverySheetAtTheNextStart(const QString& programDir, qint64 stored) {
    ResultsDb db;
    ASSERT_EQ(db.open(programDir), ResultsDb::OpenStatus::Opened) << db.lastError().toStdString();
    EXPECT_EQ(db.recordCount(), stored);
}

}  // namespace

TEST(ResultsDbLink, AFullDiskUnderALinkIsNotTakenForADamagedFile) {
    ensureApplication();
    QTemporaryDir program, disk;
    linkDatabase(program.path(), QDir(disk.path()).filePath(QStringLiteral("sonuc.mdb")));
    qint64 stored = 0;
    {
        FaultyVfs::Scope faults;
        // The disk fills up after 150 sheets; some room comes back for the last copy, as a
        // full disk has room for the pages that fit where the log's did not.
        stored = storeUntilFull(program.path(), [&](int n) {
            if (n == 151) faults->writeBudget = 0;
            if (n == 0) faults->writeBudget = 3 * 4096;
        });
    }
    ASSERT_EQ(stored, 150);
    ASSERT_TRUE(QFileInfo::exists(QDir(disk.path()).filePath(QStringLiteral("sonuc.mdb-wal"))));
    expectEverySheetAtTheNextStart(program.path(), stored);
}

// The same on a real small disk (a tmpfs of 1 MB, which only root may mount).
TEST(ResultsDbLink, ARealFullDiskUnderALink) {
    ensureApplication();
    QTemporaryDir program, disk;
    const QByteArray mountPoint = QFile::encodeName(disk.path());
    if (::geteuid() != 0 || ::mount("tmpfs", mountPoint.constData(), "tmpfs", 0, "size=1m") != 0)
        GTEST_SKIP() << "mounting a small tmpfs needs root; the full disk is left to the "
                        "fault-injecting file system of the test above";
    struct Unmount {
        QByteArray at;
        ~Unmount() { ::umount(at.constData()); }
    } unmount{mountPoint};
    linkDatabase(program.path(), QDir(disk.path()).filePath(QStringLiteral("sonuc.mdb")));
    const qint64 stored = storeUntilFull(program.path(), [](int) {});
    ASSERT_GT(stored, 0);
    expectEverySheetAtTheNextStart(program.path(), stored);
}
