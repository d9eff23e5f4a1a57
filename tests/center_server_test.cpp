// The center on a real PostgreSQL 15 server: its tables and row-level security, the sender
// that carries a station's outbox to it, the key look-up, and varnel-center's commands.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QThread>

#include "center/center_export.h"
#include "center/key_lookup.h"
#include "center/key_watch.h"
#include "center/sender.h"
#include "tests/support/center_fixture.h"

namespace varnel::center {
namespace {

using testing::centerCli;
using testing::CenterFixture;
using testing::OutboxFile;
using namespace std::chrono_literals;

SenderOptions senderFor(const QString& conninfo, const QString& path) {
    SenderOptions o;
    o.conninfo = conninfo;
    o.databasePath = path;
    o.retryFirst = 20ms;
    o.retryLast = 200ms;
    o.connectTimeout = 2000ms;
    return o;
}

class CenterServer : public CenterFixture {};

TEST_F(CenterServer, StationRoleWritesAndReadsOnlyItsOwnRowsAndNeverChangesThem) {
    const QString a = role("a"), b = role("b");
    addStation(a);
    addStation(b);
    const QByteArray insert =
        "INSERT INTO varnel_sheets (exam, station, batch_id, sira, key, line, read_at)"
        " VALUES ('sinav', $1, 'p1', $2::bigint, $3, '\\x41'::bytea, now())";
    QString error;
    ASSERT_TRUE(
        sql(as(a), insert, {PgParam::text(a), PgParam::text("1"), PgParam::text("111")}, &error))
        << error.toStdString();
    ASSERT_TRUE(
        sql(as(b), insert, {PgParam::text(b), PgParam::text("1"), PgParam::text("222")}, &error))
        << error.toStdString();

    struct Refused {
        const char* what;
        QByteArray statement;
        std::vector<PgParam> params;
    };
    const std::vector<Refused> refused = {
        {"another station's row",
         insert,
         {PgParam::text(b), PgParam::text("2"), PgParam::text("333")}},
        {"update", "UPDATE varnel_sheets SET key = 'x'", {}},
        {"delete", "DELETE FROM varnel_sheets", {}},
        {"delete of its own row", "DELETE FROM varnel_sheets WHERE station = current_user", {}},
        {"truncate", "TRUNCATE varnel_sheets", {}},
        {"upsert over its own row",
         "INSERT INTO varnel_sheets (exam, station, batch_id, sira, line, read_at) VALUES "
         "('sinav', current_user, 'p1', 1, '\\x42', now()) ON CONFLICT (station, batch_id, sira) "
         "DO UPDATE SET line = EXCLUDED.line",
         {}},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.what);
        EXPECT_FALSE(sql(as(a), r.statement, r.params, &error));
        EXPECT_TRUE(error.startsWith(u"42501")) << error.toStdString();
    }
    EXPECT_EQ(count(), 2);
    EXPECT_EQ(count("line = '\\x41'"), 2);

    // Station a sees its own row only, and of b's rows learns nothing but who read a key.
    const auto seen = sql(as(a), "SELECT station, key FROM varnel_sheets");
    ASSERT_TRUE(seen);
    ASSERT_EQ(seen->rows(), 1);
    EXPECT_EQ(seen->text(0, 0), a);
    const QByteArray who = "SELECT varnel_key_station($1, $2)";
    const auto hit = sql(as(a), who, {PgParam::text("sinav"), PgParam::text("222")});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->text(0, 0), b);
    const auto miss = sql(as(a), who, {PgParam::text("fizik"), PgParam::text("222")});
    ASSERT_TRUE(miss);
    EXPECT_TRUE(miss->isNull(0, 0));

    // A role the center never made a station has no way in at all.
    ASSERT_TRUE(sql(admin(), "CREATE ROLE " + role("x").toUtf8() + " LOGIN"));
    EXPECT_FALSE(sql(as(role("x")), who, {PgParam::text("sinav"), PgParam::text("222")}, &error));
    EXPECT_TRUE(error.startsWith(u"42501")) << error.toStdString();
    EXPECT_FALSE(sql(as(role("x")), "SELECT count(*) FROM varnel_sheets", {}, &error));
}

TEST_F(CenterServer, InitRunsAgainAndNamesAreBoundNotSpliced) {
    // A name that would end the statement if it were spliced into it.
    const QString odd = role("q\"; DROP TABLE varnel_sheets; --");
    addStation(odd);
    addStation(odd);
    const testing::CliRun again =
        centerCli({QStringLiteral("init"), QStringLiteral("--conninfo"), admin()});
    EXPECT_EQ(again.status, 0) << again.err.join(u'\n').toStdString();
    EXPECT_EQ(count(), 0);
    const auto roles =
        sql(admin(), "SELECT count(*) FROM pg_roles WHERE rolname = $1", {PgParam::text(odd)});
    ASSERT_TRUE(roles);
    EXPECT_EQ(roles->text(0, 0), u"1");

    // The administrator is told when a role would not be bound by the security.
    const testing::CliRun super =
        centerCli({QStringLiteral("init"), QStringLiteral("--station"), testing::kPgAdmin,
                   QStringLiteral("--conninfo"), admin()});
    EXPECT_EQ(super.status, 0);
    EXPECT_TRUE(super.err.join(u'\n').contains(u"superuser"))
        << super.err.join(u'\n').toStdString();
}

TEST_F(CenterServer, SenderDeliversEveryRowExactlyOnceAlsoWhenSentAgain) {
    const QString a = role("a");
    addStation(a);
    OutboxFile outbox;
    std::vector<OutboxRow> rows;
    for (int i = 1; i <= 300; ++i) rows.push_back(OutboxFile::row(a, QStringLiteral("p1"), i));
    outbox.add(rows);
    // As a station killed after the center's commit and before its own delete leaves it.
    const QString before = outbox.dir() + QStringLiteral("/before.mdb");
    outbox.copyTo(before);

    {
        Sender sender(senderFor(as(a), outbox.path()));
        sender.start();
        EXPECT_TRUE(sender.drain(20s)) << sender.status().error.toStdString();
        EXPECT_EQ(sender.status().waiting, 0);
        EXPECT_EQ(sender.status().sent, 300);
        EXPECT_TRUE(sender.status().reachable);
    }
    EXPECT_EQ(outbox.waiting(), 0);
    EXPECT_EQ(count(), 300);
    {
        Sender again(senderFor(as(a), before));
        again.start();
        EXPECT_TRUE(again.drain(20s)) << again.status().error.toStdString();
    }
    EXPECT_EQ(count(), 300);
    EXPECT_EQ(count("line = '\\x4142433030313030'::bytea AND sira = 100 AND key = 'K100'"), 1);
    EXPECT_EQ(count("fields = '{3,5}'"), 300);

    // Rows committed while the sender runs go too.
    Sender sender(senderFor(as(a), outbox.path()));
    sender.start();
    for (int i = 301; i <= 310; ++i) {
        outbox.add({OutboxFile::row(a, QStringLiteral("p1"), i)});
        sender.wake();
    }
    EXPECT_TRUE(sender.drain(20s));
    EXPECT_EQ(count(), 310);
}

TEST_F(CenterServer, StoppedServerOnlyDelaysRows) {
    const QString a = role("a");
    addStation(a);
    OutboxFile outbox;
    Sender sender(senderFor(as(a), outbox.path()));
    sender.start();
    outbox.add({OutboxFile::row(a, QStringLiteral("p1"), 1)});
    sender.wake();
    ASSERT_TRUE(sender.drain(20s));

    ASSERT_TRUE(server.stop(true));
    for (int i = 2; i <= 20; ++i) {
        outbox.add({OutboxFile::row(a, QStringLiteral("p1"), i)});
        sender.wake();
    }
    EXPECT_FALSE(sender.drain(10s));
    const SenderStatus down = sender.status();
    EXPECT_FALSE(down.reachable);
    EXPECT_FALSE(down.error.isEmpty());
    EXPECT_EQ(down.waiting, 19);
    EXPECT_EQ(outbox.waiting(), 19);

    ASSERT_TRUE(server.start()) << server.error().toStdString();
    EXPECT_TRUE(sender.drain(20s)) << sender.status().error.toStdString();
    EXPECT_EQ(count(), 20);
    EXPECT_EQ(count("sira BETWEEN 1 AND 20"), 20);
}

TEST_F(CenterServer, RowsTheServerRefusesStayInTheOutbox) {
    const QString a = role("a"), b = role("b");
    addStation(a);
    addStation(b);
    OutboxFile outbox;
    // The station's name is not its role's: the center refuses every row.
    outbox.add(
        {OutboxFile::row(b, QStringLiteral("p1"), 1), OutboxFile::row(b, QStringLiteral("p1"), 2)});
    {
        Sender sender(senderFor(as(a), outbox.path()));
        sender.start();
        EXPECT_FALSE(sender.drain(10s));
        const SenderStatus s = sender.status();
        EXPECT_TRUE(s.reachable);
        EXPECT_TRUE(s.error.contains(u"row-level security")) << s.error.toStdString();
        EXPECT_EQ(s.waiting, 2);
    }
    EXPECT_EQ(outbox.waiting(), 2);
    EXPECT_EQ(count(), 0);
    Sender right(senderFor(as(b), outbox.path()));
    right.start();
    EXPECT_TRUE(right.drain(20s));
    EXPECT_EQ(count(), 2);
}

TEST_F(CenterServer, KeyLookUpAnswersTheStationOrUnreachableAtOnce) {
    const QString a = role("a"), b = role("b");
    addStation(a);
    addStation(b);
    OutboxFile outbox;
    outbox.add({OutboxFile::row(b, QStringLiteral("p1"), 1, QStringLiteral("12345"))});
    {
        Sender sender(senderFor(as(b), outbox.path()));
        sender.start();
        ASSERT_TRUE(sender.drain(20s));
    }
    KeyLookup lookup(as(a), 2000ms, 60s);
    const KeyAnswer hit = lookup.stationOf(QStringLiteral("sinav"), QStringLiteral("12345"));
    EXPECT_EQ(hit.kind, KeyAnswer::Kind::ReadAt);
    EXPECT_EQ(hit.station, b);
    EXPECT_EQ(lookup.stationOf(QStringLiteral("sinav"), QStringLiteral("54321")).kind,
              KeyAnswer::Kind::NotRead);
    EXPECT_EQ(lookup.stationOf(QStringLiteral("fizik"), QStringLiteral("12345")).kind,
              KeyAnswer::Kind::NotRead);

    ASSERT_TRUE(server.stop(true));
    EXPECT_EQ(lookup.stationOf(QStringLiteral("sinav"), QStringLiteral("12345")).kind,
              KeyAnswer::Kind::Unreachable);
    // Within the pause no new connection is tried: the answer comes at once.
    const auto before = Clock::now();
    EXPECT_EQ(lookup.stationOf(QStringLiteral("sinav"), QStringLiteral("12345")).kind,
              KeyAnswer::Kind::Unreachable);
    EXPECT_LT(Clock::now() - before, 100ms);
    ASSERT_TRUE(server.start());
}

// The watch spares the cycle its question only for keys the center certainly lacks: what
// another station sends after the marks were loaded is heard, a fresh load holds it too, the
// station's marks are the server's also for Turkish letters, and a stopped server is not
// vouched for.
TEST_F(CenterServer, KeyWatchHearsEveryNewKeyAndVouchesOnlyWhileTheServerAnswers) {
    const QString a = role("a"), b = role("b");
    addStation(a);
    addStation(b);
    const QString exam = QStringLiteral("sınav"), turkish = QStringLiteral("ÇĞİÖŞÜ 12");
    for (const QString& key : {turkish, QStringLiteral("12345"), QString()}) {
        const auto r = sql(admin(), "SELECT public.varnel_key_mark($1, $2)",
                           {PgParam::text(exam), PgParam::text(key)});
        ASSERT_TRUE(r);
        EXPECT_EQ(parseMark(r->text(0, 0).toLatin1()), keyMark(exam, key)) << key.toStdString();
    }

    KeyWatch watch(as(a));
    watch.start();
    ASSERT_TRUE(watch.want(exam, 10s));
    EXPECT_TRUE(watch.certainlyUnread(exam, turkish));
    OutboxFile outbox;
    outbox.add({OutboxFile::row(b, QStringLiteral("p1"), 1, turkish, exam),
                OutboxFile::row(b, QStringLiteral("p1"), 2, QStringLiteral("12345"), exam)});
    {
        Sender sender(senderFor(as(b), outbox.path()));
        sender.start();
        ASSERT_TRUE(sender.drain(20s));
    }
    const auto heard = [&](KeyWatch& w) {
        for (int i = 0; i < 500; ++i) {
            if (!w.certainlyUnread(exam, turkish) &&
                !w.certainlyUnread(exam, QStringLiteral("12345")) && w.vouchesFor(exam))
                return true;
            QThread::msleep(10);
        }
        return false;
    };
    EXPECT_TRUE(heard(watch));
    KeyWatch fresh(as(a));
    fresh.start();
    ASSERT_TRUE(fresh.want(exam, 10s));
    EXPECT_TRUE(heard(fresh));
    EXPECT_TRUE(fresh.certainlyUnread(exam, QStringLiteral("54321")));
    EXPECT_FALSE(fresh.certainlyUnread(QStringLiteral("fizik"), QStringLiteral("54321")))
        << "another exam's marks are not loaded yet";

    ASSERT_TRUE(server.stop(true));
    QThread::msleep(600);
    EXPECT_FALSE(watch.vouchesFor(exam));
    EXPECT_FALSE(watch.certainlyUnread(exam, QStringLiteral("54321")));
    ASSERT_TRUE(server.start());
    bool again = false;
    for (int i = 0; i < 1000 && !again; ++i) {
        again = watch.certainlyUnread(exam, QStringLiteral("54321"));
        if (!again) QThread::msleep(10);
    }
    EXPECT_TRUE(again) << "the watch connects again and reloads the marks";
}

TEST_F(CenterServer, ExportWritesEveryStationsLinesInOrderAndStatusCountsThem) {
    const QString a = role("a"), b = role("b");
    addStation(a);
    addStation(b);
    const QString early = newBatchId();
    QThread::msleep(2);
    const QString late = newBatchId();
    std::vector<OutboxRow> rowsA, rowsB;
    for (const auto& [batch, sira] : {std::pair{late, 1}, {early, 2}, {late, 2}, {early, 1}})
        rowsB.push_back(OutboxFile::row(b, batch, sira));
    rowsA.push_back(OutboxFile::row(a, early, 10));
    rowsA.back().line = QByteArrayLiteral("\xDE\xDD\xD0") + QByteArrayLiteral("00010");  // ŞİĞ
    OutboxRow other = OutboxFile::row(a, early, 11, QString(), QStringLiteral("fizik"));
    rowsA.push_back(other);
    // Each station sends from its own outbox, under its own role.
    OutboxFile boxA, boxB;
    boxA.add(rowsA);
    boxB.add(rowsB);
    for (const auto& [station, box] : {std::pair{a, &boxA}, {b, &boxB}}) {
        Sender sender(senderFor(as(station), box->path()));
        sender.start();
        ASSERT_TRUE(sender.drain(20s)) << sender.status().error.toStdString();
    }

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("merkez.dat"));
    testing::CliRun r =
        centerCli({QStringLiteral("export"), QStringLiteral("--exam"), QStringLiteral("sinav"),
                   QStringLiteral("--data"), file, QStringLiteral("--conninfo"), admin()});
    ASSERT_EQ(r.status, 0) << r.err.join(u'\n').toStdString();
    EXPECT_EQ(r.out, QStringList{QStringLiteral("5 satır: ") + file});
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("\xDE\xDD\xD0"
                                      "00010\r\n"
                                      "ABC00001\r\nABC00002\r\nABC00001\r\nABC00002\r\n"));
    f.close();
    // Nothing but the file itself is left in the folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("merkez.dat")});

    r = centerCli({QStringLiteral("export"), QStringLiteral("--exam"), QStringLiteral("fizik"),
                   QStringLiteral("--data"), file, QStringLiteral("--separator"),
                   QStringLiteral("ş"), QStringLiteral("--conninfo"), admin()});
    ASSERT_EQ(r.status, 0);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("ABC\xFE"
                                      "00011\r\n"));
    f.close();

    r = centerCli({QStringLiteral("status"), QStringLiteral("--exam"), QStringLiteral("sinav"),
                   QStringLiteral("--conninfo"), admin()});
    ASSERT_EQ(r.status, 0);
    ASSERT_EQ(r.out.size(), 2);
    EXPECT_TRUE(r.out[0].startsWith(a + QStringLiteral(": 1 kağıt, ilk 2")))
        << r.out[0].toStdString();
    EXPECT_TRUE(r.out[1].startsWith(b + QStringLiteral(": 4 kağıt, ilk 2")))
        << r.out[1].toStdString();
    EXPECT_TRUE(r.out[1].contains(u", son 2"));
    r = centerCli({QStringLiteral("status"), QStringLiteral("--conninfo"), admin()});
    EXPECT_TRUE(r.out.value(0).startsWith(a + QStringLiteral(": 2 kağıt")));

    // A folder that cannot be written: status 1 and no file.
    r = centerCli({QStringLiteral("export"), QStringLiteral("--exam"), QStringLiteral("sinav"),
                   QStringLiteral("--data"), dir.filePath(QStringLiteral("yok/merkez.dat")),
                   QStringLiteral("--conninfo"), admin()});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.value(0).startsWith(u"varnel-center: "));
}

TEST_F(CenterServer, CommandsTakeTheConninfoOfMerkezIniAndRefuseAPassword) {
    QTemporaryDir dir;
    const QString keep = QDir::currentPath();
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
    EXPECT_FALSE(r.err.join(u'\n').contains(u"gizli"));

    ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ini.write(
        (QStringLiteral("conninfo=") + admin() + QStringLiteral(" password=gizli\n")).toUtf8());
    ini.close();
    r = centerCli({QStringLiteral("init")});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.join(u'\n').contains(u".pgpass"));

    const struct {
        QStringList args;
    } wrong[] = {
        {{}},
        {{QStringLiteral("drop")}},
        {{QStringLiteral("export"), QStringLiteral("--exam"), QStringLiteral("sinav")}},
        {{QStringLiteral("status"), QStringLiteral("--station"), QStringLiteral("a")}},
        {{QStringLiteral("init"), QStringLiteral("--station")}},
    };
    for (const auto& w : wrong) {
        SCOPED_TRACE(w.args.join(u' ').toStdString());
        r = centerCli(w.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_TRUE(r.err.join(u'\n').contains(u"Kullanım: varnel-center"));
    }
    r = centerCli({QStringLiteral("status"), QStringLiteral("--conninfo"),
                   server.conninfo(testing::kPgAdmin, QStringLiteral("yok"))});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.value(0).startsWith(u"varnel-center: cannot reach the center"));
    QDir::setCurrent(keep);
}

}  // namespace
}  // namespace varnel::center
