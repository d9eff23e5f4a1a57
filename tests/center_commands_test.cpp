// varnel-center's commands on a real PostgreSQL 15 server: export (in order, streamed, and
// for a mistyped exam), status, roster, the page's state and tables, and the conninfo they
// take.

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QThread>
#include <map>

#include "center/center_export.h"
#include "center/dashboard.h"
#include "center/sender.h"
#include "tests/support/center_fixture.h"
#include "text/cp1254.h"

// Runs the varnel-center commands against a live server and checks exit status, printed lines,
// written files and stored rows. Sheets reach the center as a station would send them, through a
// temporary outbox drained by a Sender, except in the memory test, which inserts its rows with
// SQL. Commands then run as the admin, and later steps in a test build on what earlier ones left:
// a file exported, a list loaded, a settings file rewritten. The state behind the page is read on
// a direct viewer connection, without a browser.
extern char** environ;

namespace varnel::center {
namespace {

using testing::centerCli;
using testing::CenterFixture;
using testing::OutboxFile;
using namespace std::chrono_literals;

// Needed only by the memory test, which must start the program itself to measure that one process;
// the other tests go through centerCli.
const QString kCenterProgram = QStringLiteral(VARNEL_BINARY_DIR "/center/varnel-center");

class CenterCommands : public CenterFixture {
  protected:
    // Delivers the rows under the station's own role and returns once the outbox has drained, so a
    // command run next sees them all. A failed assertion here ends only this helper, and the
    // calling test goes on.
    void send(const QString& station, const std::vector<OutboxRow>& rows) {
        OutboxFile box;
        box.add(rows);
        SenderOptions o;
        o.conninfo = as(station);
        o.databasePath = box.path();
        Sender sender(o);
        sender.start();
        ASSERT_TRUE(sender.drain(20s)) << sender.status().error.toStdString();
    }
    // The list is taken by value, so the conninfo is added to a copy and the caller's arguments
    // can be used again. Tests about the conninfo itself call centerCli directly.
    testing::CliRun cli(QStringList args) {
        return centerCli(args << QStringLiteral("--conninfo") << admin());
    }
};

TEST_F(CenterCommands, ExportWritesEveryStationsLinesInOrderAndNamesTheExamsOfAMistypedOne) {
    const QString a = role("a"), b = role("b");
    addStation(a, {QStringLiteral("sinav"), QStringLiteral("fizik")});
    addStation(b);
    const QString early = newBatchId();
    // Batch ids sort by the time they were made, and the pause makes sure the second one sorts
    // after the first.
    QThread::msleep(2);
    const QString late = newBatchId();
    std::vector<OutboxRow> rowsA, rowsB;
    // The rows go in shuffled, so that only a sort by batch and then by sira gives 1, 2, 1, 2 in
    // the file. The order of sending would give 1, 2, 2, 1, and sira alone 1, 1, 2, 2.
    for (const auto& [batch, sira] : {std::pair{late, 1}, {early, 2}, {late, 2}, {early, 1}})
        rowsB.push_back(OutboxFile::row(b, batch, sira));
    rowsA.push_back(OutboxFile::row(a, early, 10));
    // These bytes are Windows-1254 and not valid UTF-8, so the line must pass through the center
    // as raw bytes. The literal is split because a hex escape takes every hex digit that follows
    // it, and would swallow the zeros after D0.
    rowsA.back().line = QByteArrayLiteral("\xDE\xDD\xD0") + QByteArrayLiteral("00010");  // ŞİĞ
    rowsA.push_back(OutboxFile::row(a, early, 11, QString(), QStringLiteral("fizik")));
    send(a, rowsA);
    send(b, rowsB);

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("merkez.dat"));
    testing::CliRun r = cli({QStringLiteral("export"), QStringLiteral("--exam"),
                             QStringLiteral("sinav"), QStringLiteral("--data"), file});
    ASSERT_EQ(r.status, 0) << r.err.join(u'\n').toStdString();
    // Five is one line of station a and four of station b; the sheet a read for "fizik" is left
    // out.
    EXPECT_EQ(r.out, QStringList{QStringLiteral("5 satır: ") + file});
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("\xDE\xDD\xD0"
                                      "00010\r\n"
                                      "ABC00001\r\nABC00002\r\nABC00001\r\nABC00002\r\n"));
    // The same QFile is opened again after the next export, and QFile::open fails on a file that
    // is still open.
    f.close();
    // Nothing but the file itself is left in the folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("merkez.dat")});

    // The second export goes over the first one's file. The separator is typed as Unicode text but
    // must land in the file as the single Windows-1254 byte FE, between the fields ABC and 00011.
    r = cli({QStringLiteral("export"), QStringLiteral("--exam"), QStringLiteral("fizik"),
             QStringLiteral("--data"), file, QStringLiteral("--separator"), QStringLiteral("ş")});
    ASSERT_EQ(r.status, 0);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("ABC\xFE"
                                      "00011\r\n"));
    f.close();

    // A mistyped exam: status 1, the exams the center holds, and the file as it was.
    for (const QStringList& mistyped :
         {QStringList{QStringLiteral("export"), QStringLiteral("--exam"), QStringLiteral("Sinav"),
                      QStringLiteral("--data"), file},
          QStringList{QStringLiteral("status"), QStringLiteral("--exam"),
                      QStringLiteral("Sinav")}}) {
        r = cli(mistyped);
        EXPECT_EQ(r.status, 1);
        // Exam names are compared with their case, so "Sinav" does not find "sinav". The message
        // lists the exams in name order, each with its number of sheets.
        EXPECT_EQ(r.err.value(0), QStringLiteral("varnel-center: the center holds no sheets of the "
                                                 "exam \"Sinav\"; its exams and their sheets: "
                                                 "\"fizik\" 1, \"sinav\" 5"));
    }
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("ABC\xFE"
                                      "00011\r\n"));
    f.close();

    // Station b read the keys K1 and K2 in both of its batches.
    r = cli({QStringLiteral("status"), QStringLiteral("--exam"), QStringLiteral("sinav")});
    // Status 3 still comes with a full report on the output, unlike 1 for a command that failed
    // and 2 for wrong usage.
    ASSERT_EQ(r.status, 3);
    ASSERT_EQ(r.out.size(), 5);
    EXPECT_EQ(r.out[2], u"Birden çok okunan anahtar: 2");
    EXPECT_TRUE(r.out[0].startsWith(a + QStringLiteral(": 1 kağıt, ilk 2")))
        << r.out[0].toStdString();
    EXPECT_TRUE(r.out[1].startsWith(b + QStringLiteral(": 4 kağıt, ilk 2")));
    EXPECT_TRUE(r.out[1].contains(u", son 2"));
    // Without an exam the sheets of all exams are counted: station a has 2 here, one of "sinav"
    // and one of "fizik", against 1 above.
    r = cli({QStringLiteral("status")});
    EXPECT_TRUE(r.out.value(0).startsWith(a + QStringLiteral(": 2 kağıt")));

    // A folder that cannot be written: status 1 and no file.
    r = cli({QStringLiteral("export"), QStringLiteral("--exam"), QStringLiteral("sinav"),
             QStringLiteral("--data"), dir.filePath(QStringLiteral("yok/merkez.dat"))});
    // The folder "yok" is never made, so writing there fails even for root, whom permission bits
    // would not stop.
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.value(0).startsWith(u"varnel-center: "));
}

// The program's peak memory, in MB, over its whole run; -1 when it did not end with 0. Under
// AddressSanitizer freed memory is not held back for it, so that the peak is the program's.
double peakMegabytes(const QStringList& args) {
    // These arrays own the text that argv points into. They are filled before any pointer is taken
    // and live until the child has ended; posix_spawn wants both pointer lists closed by a null.
    std::vector<QByteArray> bytes;
    for (const QString& a : args) bytes.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& b : bytes) argv.push_back(b.data());
    argv.push_back(nullptr);
    std::vector<QByteArray> environment;
    // The inherited ASAN_OPTIONS is dropped here and added again below with the quarantine setting
    // at its end, so the child gets one such variable, the caller's options stay, and the last
    // setting wins.
    for (char** e = environ; *e; ++e)
        if (qstrncmp(*e, "ASAN_OPTIONS=", 13) != 0) environment.emplace_back(*e);
    environment.push_back("ASAN_OPTIONS=" + qgetenv("ASAN_OPTIONS") + ":quarantine_size_mb=0");
    std::vector<char*> envp;
    for (QByteArray& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawn does not search PATH, so the first argument must be the program's full path. It
    // returns an error number instead of setting errno, hence the test against 0.
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) return -1;
    int status = 0;
    rusage usage{};
    // wait4 reports the usage of this one child. The totals getrusage keeps for all children hold
    // the largest peak so far, so a second, smaller run could not be measured with them.
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    // Linux gives ru_maxrss in kilobytes.
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// 300,000 lines of 200 bytes are 60 MB of data file and twice that as the server's text: the
// export of them holds no more than that of a tenth of them.
TEST_F(CenterCommands, ExportStreamsTheRowsWithFlatMemory) {
    // Rows 1 to 30,000 go to "kucuk" and the other 300,000 to "buyuk". The padding is plain ASCII,
    // so 200 characters are also 200 bytes.
    ASSERT_TRUE(sql(admin(),
                    "INSERT INTO varnel_sheets (exam, station, batch_id, sira, key, line)"
                    " SELECT CASE WHEN g <= 30000 THEN 'kucuk' ELSE 'buyuk' END, 'a', 'p', g,"
                    " g::text, convert_to(rpad(g::text, 200, 'x'), 'UTF8')"
                    " FROM generate_series(1, 330000) g"));
    QTemporaryDir dir;
    std::map<QString, double> peak;
    for (const QString& exam : {QStringLiteral("kucuk"), QStringLiteral("buyuk")}) {
        const QString file = dir.filePath(exam + QStringLiteral(".dat"));
        peak[exam] =
            peakMegabytes({kCenterProgram, QStringLiteral("export"), QStringLiteral("--exam"), exam,
                           QStringLiteral("--data"), file, QStringLiteral("--conninfo"), admin()});
        // Rules out the -1 of a failed run, which would make the difference below meaningless.
        ASSERT_GT(peak[exam], 0) << exam.toStdString();
        // Each line is 200 bytes and its CR LF, so the files must be 6,060,000 and 60,600,000
        // bytes long.
        EXPECT_EQ(QFileInfo(file).size(), (exam == u"buyuk" ? 300000LL : 30000LL) * 202);
    }
    // The difference cancels what the program needs anyway. Holding all rows in memory would add
    // at least 270,000 times 200 bytes, or 54 MB, far over the limit of 15.
    EXPECT_LT(peak[QStringLiteral("buyuk")] - peak[QStringLiteral("kucuk")], 15)
        << "peak " << peak[QStringLiteral("kucuk")] << " MB for 30,000 lines, "
        << peak[QStringLiteral("buyuk")] << " MB for 300,000";
}

TEST_F(CenterCommands, RosterReplacesTheExamsListWholeAndKeepsItWhenTheFileIsBad) {
    QTemporaryDir dir;
    // Returns the full path. The file is closed, and its bytes flushed, when f goes out of scope,
    // before a command reads it.
    const auto write = [&](const char* name, const QByteArray& bytes) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    };
    // Windows-1254 with ";" as a Turkish spreadsheet saves it.
    const QString first =
        write("liste.csv", toCp1254(QStringLiteral("Öğrenci No;Adı Soyadı;Sınıf;Şube;Salon;Veli\r\n"
                                                   "100001;Ayşe Yılmaz;9;A;Salon 1;Fatma\r\n"
                                                   "100002;İsmail Çelik;9;B;Salon 2;\r\n")));
    testing::CliRun r =
        cli({QStringLiteral("roster"), QStringLiteral("--exam"), QStringLiteral("sinav"), first});
    ASSERT_EQ(r.status, 0) << r.err.join(u'\n').toStdString();
    EXPECT_EQ(r.out.value(0), u"2 öğrenci: \"sinav\" sınavının listesi");
    auto rows = sql(admin(),
                    "SELECT number, name, class, room, extra::text FROM varnel_roster"
                    " ORDER BY number");
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->rows(), 2);
    EXPECT_EQ(rows->text(0, 1), u"Ayşe Yılmaz");
    // The class and its branch come from two columns, "9" and "A", and are stored joined.
    EXPECT_EQ(rows->text(0, 2), u"9/A");
    EXPECT_EQ(rows->text(0, 3), u"Salon 1");
    // A column the center has no field for is kept: its value goes into extra and its heading,
    // "Veli", into the columns of the list, checked below.
    EXPECT_EQ(rows->text(0, 4), u"[\"Fatma\"]");
    auto columns = sql(admin(), "SELECT columns::text, source FROM varnel_rosters");
    ASSERT_TRUE(columns);
    EXPECT_EQ(columns->text(0, 0), u"{Veli}");
    EXPECT_EQ(columns->text(0, 1), u"liste.csv");

    // A new list replaces the old whole; a bad one changes nothing.
    const QString second = write("yeni.csv", "numara,ad\n100003,\"Can, Ali\"\n");
    ASSERT_EQ(
        cli({QStringLiteral("roster"), QStringLiteral("--exam"), QStringLiteral("sinav"), second})
            .status,
        0);
    const QString bad = write("bozuk.csv", "numara;ad\n100004;A\n100004;B\n");
    r = cli({QStringLiteral("roster"), QStringLiteral("--exam"), QStringLiteral("sinav"), bad});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(
        r.err.join(u'\n').contains(u"satır 3: numara 100004 listede ikinci kez (ilki satır 2)"))
        << r.err.join(u'\n').toStdString();
    rows = sql(admin(), "SELECT number, name FROM varnel_roster");
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->rows(), 1);
    EXPECT_EQ(rows->text(0, 1), u"Can, Ali");
}

// The page's state of an exam with a list, read by the viewer: what was read where, who is
// missing, who is not on the list, what was read twice; and its tables as CSV files that a
// spreadsheet cannot mistake for formulas.
TEST_F(CenterCommands, ThePagesStateCountsTheListAndItsTablesAreSafeCsv) {
    const QString a = role("a"), b = role("b"), v = role("v");
    addStation(a);
    addStation(b);
    ASSERT_EQ(cli({QStringLiteral("init"), QStringLiteral("--viewer"), v}).status, 0);
    QTemporaryDir dir;
    QFile list(dir.filePath(QStringLiteral("liste.csv")));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.write("numara;ad;sinif;salon\n1;=HYPERLINK(\"x\");9A;S1\n2;Ali;9A;S1\n3;Veli;9B;S2\n");
    list.close();
    ASSERT_EQ(cli({QStringLiteral("roster"), QStringLiteral("--exam"), QStringLiteral("sinav"),
                   list.fileName()})
                  .status,
              0);
    // "000001" and the "1" station b sends below are both student 1 of the list, while "99" is
    // nobody's number.
    send(a, {OutboxFile::row(a, QStringLiteral("p"), 1, QStringLiteral("000001")),
             OutboxFile::row(a, QStringLiteral("p"), 2, QStringLiteral("99"))});
    send(b, {OutboxFile::row(b, QStringLiteral("q"), 1, QStringLiteral("1"))});

    PgConnection viewer;
    ASSERT_TRUE(viewer.connect(as(v), Clock::now() + 10s));
    // An empty text means the role may serve the page. The admin's connection is turned down with
    // a hint at the command that makes a viewer.
    EXPECT_EQ(viewerRoleProblem(viewer), QString());
    PgConnection owner;
    ASSERT_TRUE(owner.connect(admin(), Clock::now() + 10s));
    EXPECT_TRUE(viewerRoleProblem(owner).contains(u"init --viewer"));
    QString error;
    const auto state = dashboardState(viewer, QStringLiteral("sinav"), error);
    ASSERT_TRUE(state) << error.toStdString();
    const QJsonObject t = (*state)[u"totals"].toObject();
    // Three sheets but one student read: two sheets are student 1's and one is "99", which leaves
    // Ali and Veli missing.
    EXPECT_EQ(t[u"sheets"].toInt(), 3);
    EXPECT_EQ(t[u"expected"].toInt(), 3);
    EXPECT_EQ(t[u"read"].toInt(), 1);
    EXPECT_EQ(t[u"missing"].toInt(), 2);
    EXPECT_EQ(t[u"notListed"].toInt(), 1);
    EXPECT_EQ(t[u"duplicates"].toInt(), 0);  // "000001" and "1" are two keys to the center
    const QJsonArray groups = (*state)[u"groups"].toArray();
    ASSERT_EQ(groups.size(), 2);
    EXPECT_EQ(groups[0][u"room"].toString(), u"S1");
    EXPECT_EQ(groups[0][u"read"].toInt(), 1);
    // Here sheets are matched to the student on the list, so both spellings count as read twice,
    // though the duplicates above, counted by exact key, are 0.
    EXPECT_EQ(groups[0][u"twice"].toInt(), 1);
    const QJsonArray missing = (*state)[u"missing"].toArray();
    ASSERT_EQ(missing.size(), 2);
    EXPECT_EQ(missing[0][u"name"].toString(), u"Ali");
    EXPECT_EQ(missing[1][u"name"].toString(), u"Veli");

    EXPECT_EQ(
        dashboardCsv(*state, QStringLiteral("eksikler")),
        toCp1254(QStringLiteral("Salon;Sınıf;Numara;Ad Soyad\r\nS1;9A;2;Ali\r\nS2;9B;3;Veli\r\n")));
    // dashboardCsv works from the state object alone, so a made-up one can carry values the
    // center's tables do not hold.
    QJsonObject formula;
    formula[u"missing"] =
        QJsonArray{QJsonObject{{QStringLiteral("room"), QStringLiteral("@S")},
                               {QStringLiteral("class"), QStringLiteral("a;b")},
                               {QStringLiteral("number"), QStringLiteral("-1")},
                               {QStringLiteral("name"), QStringLiteral("=HYPERLINK(\"x\")")}}};
    // Row 0 is the heading. A value starting with @, - or = gets an apostrophe first; then a value
    // with a separator or quote is quoted and its quotes doubled, so the apostrophe ends up inside
    // the quotes. Splitting at LF leaves the CR at the end.
    EXPECT_EQ(dashboardCsv(formula, QStringLiteral("eksikler")).split('\n').value(1),
              QByteArray("'@S;\"a;b\";'-1;\"'=HYPERLINK(\"\"x\"\")\"\r"));
    // A name that is not one of the tables gives empty bytes.
    EXPECT_TRUE(dashboardCsv(*state, QStringLiteral("../okuma")).isEmpty());
}

TEST_F(CenterCommands, CommandsTakeTheConninfoOfMerkezIniAndRefuseAPassword) {
    QTemporaryDir dir;
    const QString keep = QDir::currentPath();
    // The settings file is looked for in the current folder, so the test moves there and goes back
    // at its end.
    QDir::setCurrent(dir.path());
    QFile ini(dir.filePath(QStringLiteral("Merkez.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write((QStringLiteral("conninfo=") + admin() + QStringLiteral("\n")).toUtf8());
    ini.close();
    testing::CliRun r = centerCli({QStringLiteral("status")});
    EXPECT_EQ(r.status, 0) << r.err.join(u'\n').toStdString();
    EXPECT_TRUE(r.out.isEmpty());

    r = centerCli({QStringLiteral("status"), QStringLiteral("--conninfo"),
                   admin() + QStringLiteral(" password=gizli")});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.join(u'\n').contains(u"PGPASSFILE"));
    // The refusal must point to the password file without repeating the password itself.
    EXPECT_FALSE(r.err.join(u'\n').contains(u"gizli"));

    ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ini.write(
        (QStringLiteral("conninfo=") + admin() + QStringLiteral(" password=gizli\n")).toUtf8());
    ini.close();
    r = centerCli({QStringLiteral("init")});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.join(u'\n').contains(u".pgpass"));

    const QStringList wrong[] = {
        {},
        {QStringLiteral("drop")},
        {QStringLiteral("export"), QStringLiteral("--exam"), QStringLiteral("sinav")},
        {QStringLiteral("status"), QStringLiteral("--station"), QStringLiteral("a")},
        {QStringLiteral("init"), QStringLiteral("--station")},
        {QStringLiteral("init"), QStringLiteral("--exam"), QStringLiteral("sinav")},
        {QStringLiteral("roster"), QStringLiteral("--exam"), QStringLiteral("sinav")},
        {QStringLiteral("status"), QStringLiteral("--exam"), QStringLiteral("a"),
         QStringLiteral("--exam"), QStringLiteral("b")},
    };
    // Merkez.ini still holds the refused password here, so status 2 instead of 1 also shows that
    // the arguments are checked before the settings are used.
    for (const QStringList& w : wrong) {
        SCOPED_TRACE(w.join(u' ').toStdString());
        r = centerCli(w);
        EXPECT_EQ(r.status, 2);
        EXPECT_TRUE(r.err.join(u'\n').contains(u"Kullanım: varnel-center"));
    }
    // The option wins over Merkez.ini: its password would be refused, yet the error is about
    // reaching the center, because no database "yok" exists.
    r = centerCli({QStringLiteral("status"), QStringLiteral("--conninfo"),
                   server.conninfo(testing::kPgAdmin, QStringLiteral("yok"))});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.value(0).startsWith(u"varnel-center: cannot reach the center"));
    QDir::setCurrent(keep);
}

}  // namespace
}  // namespace varnel::center
