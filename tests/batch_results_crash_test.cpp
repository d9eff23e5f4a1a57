// A process that dies while it stores sheets or exports them must lose no sheet and, once the
// export is taken up again, write every line exactly once.

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QSqlQuery>

#include "tests/batch_results_fixture.h"
#include "text/cp1254.h"

using namespace varnel;
using namespace varnel::testing;

namespace {

constexpr int kWindows = 20;
constexpr int kFieldSize = 250;
constexpr int kSheets = 400;

QByteArray expectedLines(int first, int last) {
    QByteArray bytes;
    for (int n = first; n <= last; ++n) {
        QString line;
        for (const QString& text : sheetTexts(kWindows, n)) line += text.leftJustified(kFieldSize);
        bytes += toCp1254(line) + "\r\n";
    }
    return bytes;
}

// Runs `body` in a child process and returns its wait status.
template <typename Body>
int inChild(Body body) {
    const pid_t pid = fork();
    if (pid == 0) {
        alarm(60);  // never outlive a test that went wrong
        _exit(body());
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

}  // namespace

TEST(ResultsDbCrash, KilledWriterLosesNoCommittedSheet) {
    ensureApplication();
    QTemporaryDir dir;
    {
        ResultsDb db;
        ASSERT_EQ(db.open(dir.path()), ResultsDb::OpenStatus::Created);
        ASSERT_TRUE(db.rebuild(makeForm(300, 1)));
    }
    int acks[2];
    ASSERT_EQ(pipe(acks), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        alarm(60);
        close(acks[0]);
        ResultsDb db;
        if (db.open(dir.path()) != ResultsDb::OpenStatus::Opened) _exit(2);
        for (qint64 n = 1;; ++n) {
            if (!db.addRecord(sheetTexts(300, n), n)) _exit(3);
            // Told only after the sheet is committed, as the reader is told to take it.
            if (write(acks[1], &n, sizeof n) != sizeof n) _exit(4);
        }
    }
    close(acks[1]);
    qint64 acked = 0;
    qint64 n = 0;
    while (acked < 150 && read(acks[0], &n, sizeof n) == sizeof n) acked = n;
    kill(pid, SIGKILL);
    while (read(acks[0], &n, sizeof n) == sizeof n) acked = n;
    close(acks[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    ASSERT_GE(acked, 150);

    ResultsDb db;
    ASSERT_EQ(db.open(dir.path()), ResultsDb::OpenStatus::Opened);
    const qint64 count = db.recordCount();
    EXPECT_GE(count, acked);
    EXPECT_LE(count, acked + 1);  // the sheet in hand may have been committed, not yet told
    // Every sheet whole: its main row and its overflow row, in order.
    QSqlQuery q(db.database());
    ASSERT_TRUE(q.exec(QStringLiteral(
        "SELECT o.Alan1, a.Alan300 FROM okuma o LEFT JOIN okumaa a ON a.Sira = o.Sira "
        "ORDER BY o.rowid")));
    qint64 expected = 0;
    while (q.next()) {
        ++expected;
        EXPECT_EQ(q.value(0).toString(), QString::number(expected));
        EXPECT_EQ(q.value(1).toString(), QStringLiteral("0"));
    }
    EXPECT_EQ(expected, count);
}

class InterruptedExport : public ResultsDbTest {
  protected:
    void SetUp() override {
        ResultsDbTest::SetUp();
        fill();
    }

    void fill() {
        ASSERT_TRUE(db.rebuild(makeForm(kWindows, 1, [](int) { return kFieldSize; })));
        // Durable commits are not what these tests are about; they only cost time here.
        QSqlQuery(db.database()).exec(QStringLiteral("PRAGMA synchronous=OFF"));
        for (int n = 1; n <= kSheets; ++n) ASSERT_TRUE(db.addRecord(sheetTexts(kWindows, n), n));
        QSqlQuery(db.database()).exec(QStringLiteral("PRAGMA synchronous=FULL"));
        // The file size limit of the child is meant for the data file, not for the log of
        // the sheets just stored.
        QSqlQuery(db.database()).exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    }

    // The export run by a child whose files may not grow past half the data file: the kernel
    // kills it there (or, with the signal ignored, the write fails as on a full disk).
    int exportInChild(const ExportOptions& options, bool killed) {
        return inChild([&] {
            const rlimit noCore{0, 0};
            setrlimit(RLIMIT_CORE, &noCore);
            const rlim_t half = static_cast<rlim_t>(expectedLines(1, kSheets).size() / 2);
            const rlimit limit{half, half};
            setrlimit(RLIMIT_FSIZE, &limit);
            if (!killed) signal(SIGXFSZ, SIG_IGN);
            ResultsDb child;
            if (child.open(dir.path()) != ResultsDb::OpenStatus::Opened) return 2;
            child.setExportChunkRows(25);
            const ExportResult r = child.exportRows(options);
            return r.ok ? 0 : 10;
        });
    }
};

TEST_F(InterruptedExport, IsTakenUpWithoutLosingOrRepeatingALine) {
    struct Case {
        const char* what;
        int appendAnswer;
        bool killed;
    } cases[] = {
        {"killed, appending", 6, true},
        {"killed, replacing", 7, true},
        {"disk full, appending", 6, false},
        {"disk full, replacing", 7, false},
    };
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (run > 0) fill();
        const QString path =
            file(QStringLiteral("kesik") + QString::number(++run) + QStringLiteral(".dat"));
        const QByteArray before = "eski satir\r\n";
        writeAll(path, before);
        const QByteArray kept = c.appendAnswer == 6 ? before : QByteArray();
        const ExportOptions options{path, QStringLiteral("dat"), c.appendAnswer, false, {}};

        const int status = exportInChild(options, c.killed);
        if (c.killed) {
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << status;
        } else {
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 10) << status;
        }

        // Half-way, as the program finds it when started again: some rows gone, each of them
        // in the file; the rest still in the tables.
        ResultsDb restarted;
        ASSERT_EQ(restarted.open(dir.path()), ResultsDb::OpenStatus::Opened);
        const qint64 left = restarted.recordCount();
        ASSERT_GT(left, 0);
        ASSERT_LT(left, kSheets);
        const int gone = kSheets - static_cast<int>(left);
        const QByteArray safe = kept + expectedLines(1, gone);
        const QByteArray now = readAll(path);
        EXPECT_EQ(now.left(safe.size()), safe);
        if (!c.killed) {
            EXPECT_EQ(now, safe);  // cut back to its safe end at once
        }

        const ExportResult r = restarted.exportRows(options);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_EQ(r.lines, left);
        EXPECT_EQ(readAll(path), kept + expectedLines(1, kSheets));
        EXPECT_EQ(restarted.recordCount(), 0);
    }
}

TEST_F(InterruptedExport, NextBatchStartKeepsOnlyTheSafeLines) {
    const QString path = file(QStringLiteral("kesik.dat"));
    const ExportOptions options{path, QStringLiteral("dat"), 7, false, {}};
    const int status = exportInChild(options, true);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    ResultsDb restarted;
    ASSERT_EQ(restarted.open(dir.path()), ResultsDb::OpenStatus::Opened);
    const int gone = kSheets - static_cast<int>(restarted.recordCount());
    ASSERT_GT(gone, 0);

    ASSERT_TRUE(db.rebuild(makeForm(2)));
    EXPECT_EQ(readAll(path), expectedLines(1, gone));
    // The new batch replaces the file as it asked, not taking up the old export.
    ASSERT_TRUE(db.addRecord({QStringLiteral("x"), QStringLiteral("y")}, 1));
    ASSERT_TRUE(db.exportRows(options).ok);
    EXPECT_EQ(readAll(path), QByteArray("x y \r\n"));
}

// A mark that does not fit its file says nothing sure about which lines the file holds: the
// file is not cut, the rows stay, and the operator is told why.
TEST_F(InterruptedExport, AMarkThatDoesNotFitItsFileIsNotActedOn) {
    struct Case {
        const char* what;
        bool cutFile;         // the data file cut below its safe size since
        bool otherBatchFile;  // the batch's data file is not the mark's
        const char16_t* refusal;
    } cases[] = {
        {"file cut shorter", true, false, u" o aktarımdan bu yana kısalmış ya da silinmiş!"},
        {"not the batch's file", false, true,
         u"Yarım kalan bir aktarımın kaydı bu okumanın veri dosyasını değil, "},
    };
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (run > 0) fill();
        const QString path =
            file(QStringLiteral("uyumsuz") + QString::number(++run) + QStringLiteral(".dat"));
        const ExportOptions options{path, QStringLiteral("dat"), 7, false, {}};
        const int status = exportInChild(options, true);
        ASSERT_TRUE(WIFSIGNALED(status)) << status;
        if (c.cutFile) QFile::resize(path, 10);
        const QString other = file(QStringLiteral("baska.dat"));
        if (c.otherBatchFile) {
            writeAll(other, "baska\r\n");
            ASSERT_TRUE(db.setBatchInfo({other, 7}));
        }
        const QByteArray before = readAll(path);

        ResultsDb restarted;
        ASSERT_EQ(restarted.open(dir.path()), ResultsDb::OpenStatus::Opened);
        EXPECT_EQ(restarted.recordCount(), kSheets);
        const ExportResult r = restarted.exportRows(
            c.otherBatchFile ? ExportOptions{other, u"dat"_qs, 7, false, {}} : options);
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.error.contains(QString::fromUtf16(c.refusal))) << r.error.toStdString();
        EXPECT_EQ(restarted.recordCount(), kSheets);
        ASSERT_TRUE(restarted.rebuild(makeForm(2)));
        EXPECT_EQ(readAll(path), before);
        if (c.otherBatchFile) {
            EXPECT_EQ(readAll(other), "baska\r\n");
        }
    }
}
