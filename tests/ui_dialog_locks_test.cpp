// The data-file dialog looks into the program folder while the results database is open. On
// POSIX, closing any descriptor of a file drops every lock the process holds on it: a dialog
// that opened "okuma.mdb-shm" to guess its type would leave the shared memory to the next
// program that opens the database, which then resets it under the window (SIGBUS).

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QTemporaryDir>

#include "batch/results_db.h"
#include "tests/ui_driver.h"
#include "ui/open_dialog.h"

using namespace varnel;
using namespace varnel::testing;

namespace {

// Whether another process would find byte `offset` of `path` locked: asked from a child, as
// POSIX locks are per process and F_GETLK never reports the asker's own.
bool lockedForOthers(const QString& path, off_t offset) {
    const QByteArray name = QFile::encodeName(path);
    const pid_t pid = fork();
    if (pid == 0) {
        const int fd = ::open(name.constData(), O_RDWR);
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        lock.l_start = offset;
        lock.l_len = 1;
        if (fd < 0 || ::fcntl(fd, F_GETLK, &lock) != 0) _exit(2);
        _exit(lock.l_type == F_UNLCK ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) <= 1) << status;
    return WIFEXITED(status) && WEXITSTATUS(status) == 1;
}

// SQLite's lock of the shared memory that every open connection holds (its "DMS" byte): while
// it is held, no other connection takes the memory for its own and resets it.
constexpr off_t kSharedMemoryInUse = 128;

}  // namespace

TEST(OpenDialog, ListingTheProgramFolderKeepsTheDatabasesLocks) {
    app();
    QTemporaryDir dir;
    ResultsDb db;
    ASSERT_EQ(db.open(dir.path()), ResultsDb::OpenStatus::Created);
    FormDefinition form;
    form.WindowCount = 1;
    form.windows.resize(1);
    form.windows[0].FieldSize = QStringLiteral("3");
    ASSERT_TRUE(db.rebuild(form));
    ASSERT_TRUE(db.addRecord({QStringLiteral("abc")}, 1));
    const QString shm = QDir(dir.path()).filePath(QStringLiteral("okuma.mdb-shm"));
    ASSERT_TRUE(QFileInfo::exists(shm));
    ASSERT_TRUE(lockedForOthers(shm, kSharedMemoryInUse));

    // The dialog is answered only once it has told the type of every file it lists, which is
    // where a file would be opened.
    int listed = 0;
    DialogHand hand;
    hand.onDialog = [&](const SeenDialog&) {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        auto* model = dialog->findChild<QFileSystemModel*>();
        ASSERT_NE(model, nullptr);
        const QModelIndex root = model->index(dir.path());
        QDeadlineTimer patience(20000);
        for (;;) {
            int typed = 0;
            const int rows = model->rowCount(root);
            for (int r = 0; r < rows; ++r)
                if (!model->type(model->index(r, 0, root)).isEmpty()) ++typed;
            listed = typed;
            if ((rows >= 3 && typed == rows) || patience.hasExpired()) break;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
    };
    hand.answer(QString());
    OpenDialog dialog;
    EXPECT_EQ(dialog.ShowOpen(nullptr, QStringLiteral("Dosya Aç"), dir.path(),
                              {QStringLiteral("Tüm Dosyalar (*.*)")}),
              QString());
    EXPECT_GE(listed, 3) << "okuma.mdb, its -wal and -shm listed with their types";
    EXPECT_TRUE(lockedForOthers(shm, kSharedMemoryInUse));
    // The connection still works.
    EXPECT_TRUE(db.addRecord({QStringLiteral("def")}, 2));
    EXPECT_EQ(db.recordCount(), 2);
}
