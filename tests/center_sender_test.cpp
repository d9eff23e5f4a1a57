// A station's link to the center on a real PostgreSQL 15 server: the sender that carries the
// outbox, the rows the center refuses, the key question over the sender's one connection, a
// silent network cut, the later check of keys stored without the center, and the status row.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QThread>

#include "center/dashboard.h"
#include "center/outbox.h"
#include "center/sender.h"
#include "center/station.h"
#include "tests/support/center_fixture.h"
#include "tests/support/tcp_proxy.h"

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
    o.reportPause = 0ms;
    return o;
}

// Waits, at most a long while, for `done`.
template <typename F>
bool eventually(F done) {
    for (int i = 0; i < 3000; ++i) {
        if (done()) return true;
        QThread::msleep(10);
    }
    return done();
}

class CenterSender : public CenterFixture {};

TEST_F(CenterSender, DeliversEveryRowExactlyOnceAlsoWhenSentAgain) {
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
    EXPECT_EQ(count("fields = '{3,5}' AND NOT unchecked"), 300);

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

TEST_F(CenterSender, AStoppedServerOnlyDelaysRows) {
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
    EXPECT_FALSE(sender.drain(1s));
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

// A row the center refuses (of an exam the station is not enrolled in; of a station name
// that is not its role's, as a renamed station leaves them) is set aside, never deleted, and
// every row after it goes. Once mended, `varnel-center resend` sends them as the station now
// is.
TEST_F(CenterSender, RefusedRowsAreSetAsideSaidSoAndSentAgainOnceMended) {
    const QString a = role("a");
    addStation(a);
    OutboxFile outbox;
    std::vector<OutboxRow> rows;
    for (int i = 1; i <= 5; ++i) rows.push_back(OutboxFile::row(a, QStringLiteral("p1"), i));
    rows.push_back(OutboxFile::row(role("eski"), QStringLiteral("p1"), 6));
    rows.push_back(OutboxFile::row(a, QStringLiteral("p1"), 7, QString(), QStringLiteral("kimya")));
    for (int i = 8; i <= 12; ++i) rows.push_back(OutboxFile::row(a, QStringLiteral("p1"), i));
    outbox.add(rows);
    {
        SenderOptions options = senderFor(as(a), outbox.path());
        Station station({as(a), a, QString()}, options);
        EXPECT_TRUE(station.drain(20s)) << station.status().error.toStdString();
        const SenderStatus s = station.status();
        EXPECT_EQ(s.refused, 2);
        EXPECT_TRUE(s.reachable);
        EXPECT_EQ(s.waiting, 0);
        EXPECT_TRUE(station.statusText().contains(u"reddedilen: 2 (merkez reddetti)"))
            << station.statusText().toStdString();
        const QString exit = station.exitText(true);
        EXPECT_TRUE(exit.startsWith(u"Merkez 2 kağıdı reddetti: ")) << exit.toStdString();
        EXPECT_TRUE(exit.contains(u"kayıtlı değil"));
        EXPECT_TRUE(exit.endsWith(u"Diğer bütün kağıtlar merkeze gönderildi."));
    }
    EXPECT_EQ(count(), 10);
    EXPECT_EQ(outbox.waiting(), 0);
    EXPECT_EQ(outbox.count("Reddedilen"), 2);

    // Mended: the station is enrolled in the second exam; its merkez.ini names it.
    addStation(a, {QStringLiteral("kimya")});
    QFile ini(outbox.dir() + QStringLiteral("/merkez.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(
        (QStringLiteral("conninfo=") + as(a) + QStringLiteral("\nstation=") + a + u'\n').toUtf8());
    ini.close();
    const testing::CliRun r =
        centerCli({QStringLiteral("resend"), QStringLiteral("--dir"), outbox.dir()});
    EXPECT_EQ(r.status, 0) << r.err.join(u'\n').toStdString();
    EXPECT_EQ(r.out.value(0), u"2 reddedilmiş kağıt yeniden gönderildi.");
    EXPECT_EQ(count(), 12);
    EXPECT_EQ(count("station = '" + a.toUtf8() + "' AND sira IN (6, 7)"), 2);
    EXPECT_EQ(outbox.count("Reddedilen"), 0);
}

// The station holds one connection: its sender's, which also carries the key question. The
// question names the station that read a key and says whether the key is on the list.
TEST_F(CenterSender, TheKeyQuestionGoesOverTheSendersOneConnection) {
    const QString a = role("a"), b = role("b");
    addStation(a);
    addStation(b);
    ASSERT_TRUE(sql(admin(), "INSERT INTO varnel_rosters (exam) VALUES ('sinav')"));
    ASSERT_TRUE(sql(admin(),
                    "INSERT INTO varnel_roster (exam, match_key, number) VALUES"
                    " ('sinav', '12345', '12345'), ('sinav', '777', '777')"));
    OutboxFile boxB;
    boxB.add({OutboxFile::row(b, QStringLiteral("p1"), 1, QStringLiteral("12345"))});
    {
        Sender sender(senderFor(as(b), boxB.path()));
        sender.start();
        ASSERT_TRUE(sender.drain(20s));
    }
    OutboxFile boxA;
    Station station({as(a), a, QStringLiteral("sinav")}, senderFor(as(a), boxA.path()));
    station.newBatch(QStringLiteral("form"), true);
    struct Asked {
        const char* key;
        KeyAnswer::Kind kind;
        const char* station;
        std::optional<bool> listed;
    };
    const Asked asked[] = {
        {"12345", KeyAnswer::Kind::ReadAt, "b", true},
        {"000777 ", KeyAnswer::Kind::NotRead, "", true},  // blanks and zeros as a list drops them
        {"54321", KeyAnswer::Kind::NotRead, "", false},
    };
    for (const Asked& q : asked) {
        SCOPED_TRACE(q.key);
        const KeyAnswer answer =
            station.stationOf(QStringLiteral("form"), QString::fromUtf8(q.key));
        EXPECT_EQ(answer.kind, q.kind) << answer.error.toStdString();
        EXPECT_EQ(answer.station, *q.station ? b : QString());
        EXPECT_EQ(answer.listed, q.listed);
    }
    const auto connections = sql(
        admin(), "SELECT count(*) FROM pg_stat_activity WHERE usename = $1", {PgParam::text(a)});
    ASSERT_TRUE(connections);
    EXPECT_EQ(connections->text(0, 0), u"1");
    EXPECT_EQ(station.checkedWithoutCenter(), 0);

    ASSERT_TRUE(server.stop(true));
    EXPECT_FALSE(station.stationOf(QStringLiteral("form"), QStringLiteral("1")).answered());
    EXPECT_EQ(station.checkedWithoutCenter(), 1);
    ASSERT_TRUE(server.start());
}

// A network that forwards nothing and reports nothing: the first question waits out its
// deadline, and the ones after it answer at once without the center, until it answers again.
TEST_F(CenterSender, ASilentCutIsNoticedAtTheFirstMissedQuestion) {
    const QString a = role("a");
    addStation(a);
    testing::TcpProxy proxy(server.socketDir() + QStringLiteral("/.s.PGSQL.") +
                            QString::number(server.port()));
    ASSERT_GT(proxy.port(), 0);
    const QString via = QStringLiteral("host=127.0.0.1 port=%1 user=%2 dbname=%3")
                            .arg(proxy.port())
                            .arg(a, database);
    OutboxFile box;
    SenderOptions options = senderFor(via, box.path());
    options.connectTimeout = 1000ms;
    Station station({via, a, QStringLiteral("sinav")}, options);
    station.newBatch(QStringLiteral("form"), true);
    ASSERT_TRUE(station.stationOf(QStringLiteral("form"), QStringLiteral("1")).answered());

    proxy.setSilent(true);
    EXPECT_EQ(station.stationOf(QStringLiteral("form"), QStringLiteral("2")).kind,
              KeyAnswer::Kind::Unreachable);
    const auto after = Clock::now();
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(station.stationOf(QStringLiteral("form"), QStringLiteral("3")).kind,
                  KeyAnswer::Kind::Unreachable);
    // Twenty questions, each of which would wait two seconds if it asked the cut link.
    EXPECT_LT(Clock::now() - after, 1500ms);
    EXPECT_TRUE(station.statusText().contains(u"(merkeze ulaşılamıyor)"));
    EXPECT_EQ(station.checkedWithoutCenter(), 21);

    proxy.setSilent(false);
    EXPECT_TRUE(eventually(
        [&] { return station.stationOf(QStringLiteral("form"), QStringLiteral("4")).answered(); }));
}

// Two stations stored one key while one of them could not ask the center: `status` reports
// it, and the station that stored it without the question learns of it once the center
// answers again, once.
TEST_F(CenterSender, KeysStoredWithoutTheQuestionAreCheckedLaterAndReported) {
    const QString a = role("a"), b = role("b");
    addStation(a);
    addStation(b);
    OutboxFile boxA;
    boxA.add({OutboxFile::row(a, QStringLiteral("p1"), 1, QStringLiteral("100007")),
              OutboxFile::row(a, QStringLiteral("p1"), 2, QStringLiteral("100008"))});
    {
        Sender sender(senderFor(as(a), boxA.path()));
        sender.start();
        ASSERT_TRUE(sender.drain(20s));
    }
    OutboxFile boxB;
    OutboxRow twice = OutboxFile::row(b, QStringLiteral("p9"), 1, QStringLiteral("100007"));
    OutboxRow alone = OutboxFile::row(b, QStringLiteral("p9"), 2, QStringLiteral("200001"));
    for (OutboxRow* row : {&twice, &alone}) row->unchecked = true;
    boxB.add({twice, alone});
    sqlite3_stmt* later = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(boxB.db(), kCheckLaterInsert, -1, &later, nullptr), SQLITE_OK);
    QString error;
    for (const OutboxRow* row : {&twice, &alone})
        ASSERT_TRUE(insertCheckLater(later, *row, error)) << error.toStdString();
    sqlite3_finalize(later);
    {
        Station station({as(b), b, QStringLiteral("sinav")}, senderFor(as(b), boxB.path()));
        ASSERT_TRUE(station.drain(20s));
        ASSERT_TRUE(
            eventually([&] { return boxB.count("Denetlenecek", "\"Bulunan\" IS NULL") == 0; }));
        EXPECT_EQ(station.foundElsewhereText(),
                  QStringLiteral("Merkeze ulaşılamazken kaydedilen 1 kağıt başka bir istasyonda "
                                 "da okutulmuştu:\r100007 (istasyon: ") +
                      a + u')');
        EXPECT_EQ(station.foundElsewhereText(), QString());
    }
    EXPECT_EQ(boxB.count("Denetlenecek"), 0);

    const testing::CliRun r =
        centerCli({QStringLiteral("status"), QStringLiteral("--exam"), QStringLiteral("sinav"),
                   QStringLiteral("--conninfo"), admin()});
    EXPECT_EQ(r.status, 3) << r.err.join(u'\n').toStdString();
    const QString out = r.out.join(u'\n');
    EXPECT_TRUE(out.contains(QStringLiteral("Birden çok okunan anahtar: 1\n  100007: ") + a + u' '))
        << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral(", ") + b + u' ')) << out.toStdString();
    EXPECT_TRUE(out.contains(u"(satırlar aynı)"));  // one sheet, read at two stations
    EXPECT_TRUE(out.contains(QStringLiteral("Merkezsiz denetlenen kağıt: 2\n  ") + b +
                             QStringLiteral(": 100007 ")))
        << out.toStdString();
    // An exam without a key read twice has nothing to report.
    addStation(a, {QStringLiteral("fizik")});
    ASSERT_TRUE(sql(as(a),
                    "INSERT INTO varnel_sheets (exam, station, batch_id, sira, key, line)"
                    " VALUES ('fizik', current_user, 'f', 1, '1', '\\x41')"));
    const testing::CliRun clean =
        centerCli({QStringLiteral("status"), QStringLiteral("--exam"), QStringLiteral("fizik"),
                   QStringLiteral("--conninfo"), admin()});
    EXPECT_EQ(clean.status, 0);
    EXPECT_EQ(clean.out.size(), 1);
}

// Each station's sender keeps its status row: how many sheets wait or were refused, and when
// it was last heard of; a station that reads and has gone silent for a minute is shown so.
TEST_F(CenterSender, TheStatusRowSaysWhetherAReadingStationIsHeardOf) {
    const QString a = role("a"), v = role("v");
    addStation(a);
    ASSERT_EQ(centerCli({QStringLiteral("init"), QStringLiteral("--viewer"), v,
                         QStringLiteral("--conninfo"), admin()})
                  .status,
              0);
    OutboxFile box;
    box.add({OutboxFile::row(a, QStringLiteral("p1"), 1)});
    Station station({as(a), a, QStringLiteral("sinav")}, senderFor(as(a), box.path()));
    station.newBatch(QStringLiteral("form"), false);
    ASSERT_TRUE(station.drain(20s));
    const auto stateOf = [&](const char* field) {
        PgConnection viewer;
        QString error;
        if (!viewer.connect(as(v), Clock::now() + 10s)) return QString();
        const auto s = dashboardState(viewer, QStringLiteral("sinav"), error);
        if (!s) return error;
        const QJsonObject row = (*s)[u"stations"].toArray().at(0).toObject();
        return row[QLatin1String(field)].toVariant().toString();
    };
    EXPECT_TRUE(eventually([&] { return stateOf("state") == u"okuyor"; }))
        << stateOf("state").toStdString();
    EXPECT_EQ(stateOf("sheets"), u"1");
    ASSERT_TRUE(sql(admin(),
                    "UPDATE varnel_station_status SET last_contact = now() -"
                    " interval '2 minutes'"));
    EXPECT_EQ(stateOf("state"), u"ulaşılamıyor");
    station.batchEnded();
    EXPECT_TRUE(eventually([&] { return stateOf("state") == u"beklemede"; }));
}

}  // namespace
}  // namespace varnel::center
