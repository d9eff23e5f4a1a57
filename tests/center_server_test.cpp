// The center on a real PostgreSQL 15 server: its tables, enrolment and row-level security, the
// key question's answers and allowance, the viewer's role, and what `init` does to a center of
// an earlier version and during an exam.

#include <gtest/gtest.h>

#include <QThread>
#include <mutex>
#include <thread>

#include "center/center_schema.h"
#include "tests/support/center_fixture.h"

namespace varnel::center {
namespace {

using testing::centerCli;
using testing::CenterFixture;
using namespace std::chrono_literals;

// Statements shared by the tests below. The station is current_user, so one text serves whichever
// role connects, and the batch is fixed at p1, so a role that inserts twice needs a new sira each
// time.
class CenterServer : public CenterFixture {
  protected:
    // Parameters are exam, sira and key, all passed as text, hence the cast to bigint. The
    // statement leaves out read_at, which the server fills in.
    const QByteArray insert =
        "INSERT INTO varnel_sheets (exam, station, batch_id, sira, key, line)"
        " VALUES ($1, current_user, 'p1', $2::bigint, $3, '\\x41'::bytea)";
    // Takes an exam and a key; answers with the station that read the key, or NULL.
    const QByteArray question = "SELECT varnel_key_station($1, $2)";
};

// Three accepted inserts set the scene, then station a tries what it must not do, and the row
// count shows that nothing got through.
TEST_F(CenterServer, StationsWriteOnlyTheirOwnRowsOfTheirOwnExamsAndNeverChangeThem) {
    const QString a = role("a"), b = role("b");
    addStation(a, {QStringLiteral("sinav"), QStringLiteral("fizik")});
    addStation(b);
    // An empty refusal means the statement was accepted. Both stations use sira 1 in batch p1
    // without a clash, because the station is part of the row's identity.
    ASSERT_EQ(
        refusal(as(a), insert, {PgParam::text("sinav"), PgParam::text("1"), PgParam::text("111")}),
        QString());
    ASSERT_EQ(
        refusal(as(a), insert, {PgParam::text("fizik"), PgParam::text("2"), PgParam::text("111")}),
        QString());
    ASSERT_EQ(
        refusal(as(b), insert, {PgParam::text("sinav"), PgParam::text("1"), PgParam::text("222")}),
        QString());

    struct Refused {
        const char* what;
        QByteArray statement;
        std::vector<PgParam> params;
    };
    // Some of these fail on a row-level policy and others on a missing grant, but PostgreSQL
    // reports both as SQLSTATE 42501. The upsert aims at the existing row p1/1, so it needs the
    // right to update as well as to insert.
    const std::vector<Refused> refused = {
        {"another station's row",
         "INSERT INTO varnel_sheets (exam, station, batch_id, sira, line) VALUES"
         " ('sinav', $1, 'p1', 9, '\\x41')",
         {PgParam::text(b)}},
        {"an exam it is not enrolled in",
         insert,
         {PgParam::text("kimya"), PgParam::text("3"), PgParam::text("333")}},
        {"its own time",
         "INSERT INTO varnel_sheets (exam, station, batch_id, sira, line, read_at)"
         " VALUES ('sinav', current_user, 'p1', 4, '\\x41', '2020-01-01')",
         {}},
        {"update", "UPDATE varnel_sheets SET key = 'x'", {}},
        {"delete of its own row", "DELETE FROM varnel_sheets WHERE station = current_user", {}},
        {"truncate", "TRUNCATE varnel_sheets", {}},
        {"upsert over its own row",
         "INSERT INTO varnel_sheets (exam, station, batch_id, sira, line) VALUES "
         "('sinav', current_user, 'p1', 1, '\\x42') ON CONFLICT (station, batch_id, sira) "
         "DO UPDATE SET line = EXCLUDED.line",
         {}},
        {"an enrolment of its own",
         "INSERT INTO varnel_enrolment VALUES (current_user, 'kimya')",
         {}},
        {"the class lists", "SELECT count(*) FROM varnel_roster", {}},
        {"the other stations' status", "SELECT count(*) FROM varnel_station_status", {}},
        {"a question about an exam it is not enrolled in",
         question,
         {PgParam::text("kimya"), PgParam::text("111")}},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.what);
        // Checking the code and not just the failure keeps a constraint or syntax error from
        // passing as a refusal. The call in the message runs the statement again, but only after a
        // failed check.
        EXPECT_TRUE(refusal(as(a), r.statement, r.params).startsWith(u"42501"))
            << refusal(as(a), r.statement, r.params).toStdString();
    }
    EXPECT_EQ(count(), 3);
    // The time is the server's.
    EXPECT_EQ(count("read_at > now() - interval '1 hour'"), 3);

    // Station a sees its own rows only, and of b's rows learns nothing but who read a key.
    const auto seen = sql(as(a), "SELECT DISTINCT station FROM varnel_sheets");
    ASSERT_TRUE(seen);
    // Station b also has a row in sinav, so a single distinct station shows that the policy
    // filters rows within a shared exam.
    ASSERT_EQ(seen->rows(), 1);
    EXPECT_EQ(seen->text(0, 0), a);
    const auto hit = sql(as(a), question, {PgParam::text("sinav"), PgParam::text("222")});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->text(0, 0), b);
    // Key 222 was stored in sinav alone. Asked about fizik, the function still returns a row, but
    // with NULL in it: the answer is bound to the exam.
    const auto miss = sql(as(a), question, {PgParam::text("fizik"), PgParam::text("222")});
    ASSERT_TRUE(miss);
    EXPECT_TRUE(miss->isNull(0, 0));

    // A role the center never made a station has no way in at all.
    ASSERT_TRUE(sql(admin(), "CREATE ROLE " + role("x").toUtf8() + " LOGIN"));
    // The role can log in but was never passed to init, so it may not even call the function.
    EXPECT_TRUE(refusal(as(role("x")), question, {PgParam::text("sinav"), PgParam::text("222")})
                    .startsWith(u"42501"));
    EXPECT_FALSE(refusal(as(role("x")), "SELECT count(*) FROM varnel_sheets").isEmpty());
}

// The allowance is the role's, whatever connection asks, and one role's questions do not use
// up another's.
TEST_F(CenterServer, TheKeyQuestionAnswersARoleOnlyAsOftenAsItsAllowance) {
    const QString a = role("a"), b = role("b");
    addStation(a);
    addStation(b);
    // A burst of 3 lets three questions through, and the rate is so low that no fourth one is
    // earned while the test runs.
    ASSERT_TRUE(sql(admin(), "UPDATE varnel_limits SET key_burst = 3, key_rate = 0.0001"));
    const std::vector<PgParam> params = {PgParam::text("sinav"), PgParam::text("1")};
    for (int i = 0; i < 3; ++i) EXPECT_EQ(refusal(as(a), question, params), QString()) << i;
    // 54000 is PostgreSQL's class for an exceeded program limit, which a caller can tell from the
    // 42501 of a missing right.
    const QString limited = refusal(as(a), question, params);
    EXPECT_TRUE(limited.startsWith(u"54000")) << limited.toStdString();
    EXPECT_EQ(refusal(as(b), question, params), QString());
    // An allowance refills with time; a generous one lets the questions on again.
    ASSERT_TRUE(sql(admin(), "UPDATE varnel_limits SET key_burst = 1000, key_rate = 1000"));
    // The refill depends on elapsed time, so a short pause lies between raising the rate and
    // asking again.
    QThread::msleep(20);
    EXPECT_EQ(refusal(as(a), question, params), QString());
}

TEST_F(CenterServer, InitRunsAgainBindsNamesAndRefusesNamesTheServerWouldCut) {
    // A name that would end the statement if it were spliced into it.
    const QString odd = role("q\"; DROP TABLE varnel_sheets; --");
    // The two calls add up: the second enrols the station in fizik without taking sinav away, as
    // the joined list below shows.
    addStation(odd);
    addStation(odd, {QStringLiteral("fizik")});
    const testing::CliRun again =
        centerCli({QStringLiteral("init"), QStringLiteral("--conninfo"), admin()});
    EXPECT_EQ(again.status, 0) << again.err.join(u'\n').toStdString();
    // The count also proves that the table still exists, so the quote and the DROP in the name
    // were never run as SQL.
    EXPECT_EQ(count(), 0);
    const auto enrolled = sql(admin(),
                              "SELECT string_agg(exam, ',' ORDER BY exam) FROM"
                              " varnel_enrolment WHERE station = $1",
                              {PgParam::text(odd)});
    ASSERT_TRUE(enrolled);
    EXPECT_EQ(enrolled->text(0, 0), u"fizik,sinav");

    struct Named {
        const char* what;
        QStringList args;
        const char* errorPart;
    };
    // PostgreSQL keeps 63 bytes of a name and cuts the rest, so 64 is the shortest length that
    // fails. The database name is padded to that length: a name of 12 letters would get 52 x.
    const QString long64 = database + QString(64 - database.size(), u'x');
    // A check that counted letters would let this name pass, since 32 is well below the limit; the
    // length has to be taken in UTF-8 bytes.
    const QString turkish = QString(32, u'ş');  // 32 letters, 64 bytes
    // The last two rows cover the clash of roles both ways: station and viewer named in one call,
    // and a viewer asked for where an earlier call already made a station.
    const Named refused[] = {
        {"station of 64 bytes", {QStringLiteral("--station"), long64}, "64 bytes"},
        {"station of 32 two-byte letters", {QStringLiteral("--station"), turkish}, "64 bytes"},
        {"viewer of 64 bytes", {QStringLiteral("--viewer"), long64}, "64 bytes"},
        {"a station as its own viewer",
         {QStringLiteral("--station"), odd, QStringLiteral("--viewer"), odd},
         "cannot be"},
        {"a station made a viewer", {QStringLiteral("--viewer"), odd}, "already a station"},
    };
    for (const Named& n : refused) {
        SCOPED_TRACE(n.what);
        const testing::CliRun r = centerCli(QStringList{QStringLiteral("init")} + n.args +
                                            QStringList{QStringLiteral("--conninfo"), admin()});
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(r.err.join(u'\n').contains(QString::fromUtf8(n.errorPart)))
            << r.err.join(u'\n').toStdString();
    }
    // Looks for the roles a silent cut would have left behind: 63 of the 64 letters, or 31
    // two-byte letters, since the 32nd would end at byte 64. Finding neither shows that init
    // refused before creating anything.
    const auto cut = sql(admin(), "SELECT count(*) FROM pg_roles WHERE rolname = ANY($1::text[])",
                         {PgParam::text(pgArrayText({long64.left(63), turkish.left(31)}))});
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->text(0, 0), u"0");

    // The administrator is told when a role would not be bound by the security, and of a
    // station that may write into no exam yet.
    const testing::CliRun super =
        centerCli({QStringLiteral("init"), QStringLiteral("--station"), testing::kPgAdmin,
                   QStringLiteral("--conninfo"), admin()});
    // Superusers bypass row-level security, so init says so on its error output, yet still
    // succeeds: this is a warning, not a refusal.
    EXPECT_EQ(super.status, 0);
    EXPECT_TRUE(super.err.join(u'\n').contains(u"superuser"))
        << super.err.join(u'\n').toStdString();
    const testing::CliRun bare = centerCli({QStringLiteral("init"), QStringLiteral("--station"),
                                            role("bare"), QStringLiteral("--conninfo"), admin()});
    // No exam is named here, and init again warns and returns 0, so a role can be created first
    // and enrolled later.
    EXPECT_EQ(bare.status, 0);
    EXPECT_TRUE(bare.err.join(u'\n').contains(u"enrolled in no exam"));
}

TEST_F(CenterServer, TheViewerReadsEverythingAndChangesNothing) {
    const QString a = role("a"), v = role("v");
    addStation(a);
    // One station, one exam and one sheet, so that the counts the viewer reads below are known to
    // be 1.
    ASSERT_TRUE(
        sql(as(a), insert, {PgParam::text("sinav"), PgParam::text("1"), PgParam::text("111")}));
    const testing::CliRun made = centerCli({QStringLiteral("init"), QStringLiteral("--viewer"), v,
                                            QStringLiteral("--conninfo"), admin()});
    ASSERT_EQ(made.status, 0) << made.err.join(u'\n').toStdString();
    for (const QByteArray& read : {QByteArray("SELECT count(*) FROM varnel_sheets"),
                                   QByteArray("SELECT count(*) FROM varnel_enrolment"),
                                   QByteArray("SELECT count(*) FROM varnel_roster"),
                                   QByteArray("SELECT count(*) FROM varnel_rosters"),
                                   QByteArray("SELECT count(*) FROM varnel_station_status")}) {
        const auto r = sql(as(v), read);
        EXPECT_TRUE(r) << read.toStdString();
        // Row-level security hides rows without an error, so a viewer lacking a policy would read
        // 0 and not fail. The count is compared where the setup fixes it; for the other tables it
        // is enough that the query runs.
        if (read.endsWith("sheets") || read.endsWith("enrolment")) {
            ASSERT_TRUE(r);
            EXPECT_EQ(r->text(0, 0), u"1") << read.toStdString();
        }
    }
    // The key question is in this list because it belongs to stations: a viewer may read the
    // sheets themselves but not call the function.
    for (const QByteArray& write :
         {QByteArray("INSERT INTO varnel_sheets (exam, station, batch_id, sira, line) VALUES"
                     " ('sinav', current_user, 'p', 1, '\\x41')"),
          QByteArray("UPDATE varnel_sheets SET key = 'x'"), QByteArray("DELETE FROM varnel_sheets"),
          QByteArray("DELETE FROM varnel_roster"),
          QByteArray("INSERT INTO varnel_enrolment VALUES (current_user, 'sinav')"),
          QByteArray("SELECT varnel_key_station('sinav', '111')")})
        EXPECT_TRUE(refusal(as(v), write).startsWith(u"42501")) << write.toStdString();
    // A viewer can never be made a station.
    const testing::CliRun station = centerCli({QStringLiteral("init"), QStringLiteral("--station"),
                                               v, QStringLiteral("--conninfo"), admin()});
    // The reverse of the earlier clash: here the role is a viewer first, and init refuses to make
    // it a station.
    EXPECT_EQ(station.status, 1);
    EXPECT_TRUE(station.err.join(u'\n').contains(u"already a viewer"));
}

// A center made by the earlier version: a key's mark kept with each row, a trigger that sent
// every insert's marks as notifications (which any station could stop the center with), the
// functions behind them, and station roles that could insert every column and knew no exams.
const char* const kEarlierCenter[] = {
    "CREATE FUNCTION public.varnel_key_mark(p_exam text, p_key text) RETURNS text LANGUAGE sql"
    " IMMUTABLE AS $$ SELECT substr(encode(sha256(convert_to(p_exam || chr(31) || p_key,"
    " 'UTF8')), 'hex'), 1, 5) $$",
    "CREATE TABLE public.varnel_sheets (exam text NOT NULL, station text NOT NULL,"
    " batch_id text NOT NULL, sira bigint NOT NULL, key text NOT NULL DEFAULT '',"
    " line bytea NOT NULL, read_at timestamptz NOT NULL, fields integer[],"
    " key_mark text GENERATED ALWAYS AS (public.varnel_key_mark(exam, key)) STORED,"
    " PRIMARY KEY (station, batch_id, sira))",
    "CREATE INDEX varnel_sheets_exam_mark ON public.varnel_sheets (exam, key_mark)",
    "ALTER TABLE public.varnel_sheets ENABLE ROW LEVEL SECURITY",
    "CREATE POLICY varnel_station_insert ON public.varnel_sheets FOR INSERT"
    " WITH CHECK (station = current_user)",
    "CREATE FUNCTION public.varnel_key_marks(p_exam text) RETURNS SETOF text LANGUAGE sql"
    " STABLE AS $$ SELECT DISTINCT key_mark FROM public.varnel_sheets WHERE exam = p_exam $$",
    "CREATE FUNCTION public.varnel_note_keys() RETURNS trigger LANGUAGE plpgsql AS"
    " $$ BEGIN PERFORM pg_notify('varnel_keys', m) FROM (SELECT DISTINCT key_mark AS m"
    " FROM varnel_added) AS a; RETURN NULL; END $$",
    "CREATE TRIGGER varnel_note_keys AFTER INSERT ON public.varnel_sheets"
    " REFERENCING NEW TABLE AS varnel_added FOR EACH STATEMENT"
    " EXECUTE FUNCTION public.varnel_note_keys()",
};

// Builds its database by hand and does not run init, so the init in the test is the first one this
// center meets.
class EarlierCenter : public CenterFixture {
  protected:
    void SetUp() override {
        ASSERT_TRUE(server.ok()) << server.error().toStdString();
        database = server.createDatabase();
        // The order of the statements matters: the table's generated column calls varnel_key_mark,
        // and the trigger needs both the table and its function to exist.
        for (const char* statement : kEarlierCenter) {
            QString error;
            ASSERT_TRUE(sql(admin(), statement, {}, &error)) << error.toStdString();
        }
        ASSERT_TRUE(sql(admin(), "CREATE ROLE " + role("old").toUtf8() + " LOGIN"));
        // A grant on the whole table covers read_at too, which is the right that init has to
        // narrow later.
        ASSERT_TRUE(
            sql(admin(), "GRANT SELECT, INSERT ON varnel_sheets TO " + role("old").toUtf8()));
        // This row is the only link between the old role and fizik, as this center has no
        // enrolment table. Without it, init would have nothing from which to learn the station's
        // exam.
        ASSERT_TRUE(sql(admin(),
                        "INSERT INTO varnel_sheets (exam, station, batch_id, sira, key, line,"
                        " read_at) VALUES ('fizik', $1, 'p', 1, '7', '\\x41', now())",
                        {PgParam::text(role("old"))}));
    }
};

TEST_F(EarlierCenter, InitDropsTheKeyMarksAndBringsItsStationsUpToDate) {
    // No station is named, so init has to find the old one from what the database holds.
    const testing::CliRun init =
        centerCli({QStringLiteral("init"), QStringLiteral("--conninfo"), admin()});
    ASSERT_EQ(init.status, 0) << init.err.join(u'\n').toStdString();
    // One row with four counts: triggers, functions, the column and its index. Internal triggers
    // are left out because PostgreSQL makes them itself for constraints, and attisdropped is
    // checked because a dropped column keeps its entry in pg_attribute.
    const auto left =
        sql(admin(),
            "SELECT (SELECT count(*) FROM pg_trigger WHERE tgrelid ="
            "  'varnel_sheets'::regclass AND NOT tgisinternal),"
            " (SELECT count(*) FROM pg_proc WHERE proname IN ('varnel_key_mark',"
            "  'varnel_key_marks', 'varnel_note_keys')),"
            " (SELECT count(*) FROM pg_attribute WHERE attrelid ="
            "  'varnel_sheets'::regclass AND attname = 'key_mark' AND NOT attisdropped),"
            " (SELECT count(*) FROM pg_class WHERE relname = 'varnel_sheets_exam_mark')");
    ASSERT_TRUE(left);
    for (int c = 0; c < 4; ++c) EXPECT_EQ(left->text(0, c), u"0") << c;
    // The old station keeps its exam, loses the server's time, and asks the new question.
    const QString old = role("old");
    EXPECT_EQ(refusal(as(old),
                      "INSERT INTO varnel_sheets (exam, station, batch_id, sira, line)"
                      " VALUES ('fizik', current_user, 'p', 2, '\\x41')"),
              QString());
    // The same insert as above but with read_at set. It was allowed under the old grant, so the
    // refusal shows that the grant was really narrowed.
    EXPECT_TRUE(refusal(as(old),
                        "INSERT INTO varnel_sheets (exam, station, batch_id, sira, line,"
                        " read_at) VALUES ('fizik', current_user, 'p', 3, '\\x41', now())")
                    .startsWith(u"42501"));
    const auto asked = sql(as(old), "SELECT varnel_key_station('fizik', '7')");
    ASSERT_TRUE(asked);
    // Key 7 comes from the row stored before init, so old rows are found by the new question, and
    // a station may be told its own name.
    EXPECT_EQ(asked->text(0, 0), old);
    // The row from the setup and the one accepted insert; the refused one left nothing.
    EXPECT_EQ(count(), 2);
}

// An administrator's step during an exam: while an export reads the sheets for a long while,
// init waits for the tables in short tries, and between them every station's insert and
// question goes on. (Without the short tries the stations queue behind init's waiting lock
// until the export ends; the stations' own deadline here is far above a short wait.)
TEST_F(CenterServer, InitDuringALongExportNeverHoldsUpTheStations) {
    const QString a = role("a");
    addStation(a);
    // As a center of the earlier version: init has tables to change.
    ASSERT_TRUE(sql(admin(), "DELETE FROM varnel_schema"));
    // The count itself ends quickly, but the open transaction keeps its share lock on
    // varnel_sheets until COMMIT. That lock lets inserts pass and blocks a change to the table.
    PgConnection reader;
    ASSERT_TRUE(reader.connect(admin(), Clock::now() + 10s));
    ASSERT_TRUE(reader.exec("BEGIN", {}, Clock::now() + 10s));
    ASSERT_TRUE(reader.exec("SELECT count(*) FROM varnel_sheets", {}, Clock::now() + 10s));

    // Guards said and status, which the init thread writes while this thread polls.
    std::mutex m;
    QStringList said;
    int status = -1;
    std::thread init([&] {
        // The result goes into a local first, so that the mutex is not held while init runs. Held
        // throughout, it would block both the line callback and the polling below.
        const int s = runCenterCli(
            {QStringLiteral("init"), QStringLiteral("--conninfo"), admin()}, [](const QString&) {},
            [&](const QString& line) {
                std::lock_guard lock(m);
                said << line;
            });
        std::lock_guard lock(m);
        status = s;
    });
    const auto waiting = [&] {
        std::lock_guard lock(m);
        return said.join(u'\n').contains(u"in use");
    };
    // Polls for up to 30 seconds, 3000 times 10 ms, until init reports the tables in use. Only
    // from then on do the inserts below really compete with it.
    for (int i = 0; i < 3000 && !waiting(); ++i) QThread::msleep(10);
    ASSERT_TRUE(waiting()) << "init never waited for the export";

    PgConnection station;
    ASSERT_TRUE(station.connect(as(a), Clock::now() + 10s));
    // The server gives up after 10 seconds and the client after 20, so a statement stuck behind a
    // lock comes back as a server error with a text to print.
    ASSERT_TRUE(station.exec("SET statement_timeout = '10s'", {}, Clock::now() + 20s));
    // The loop variable serves as both sira and key, so no insert collides with another. Ten
    // rounds, all before the export ends, give init's tries a chance to fall between them.
    for (int i = 1; i <= 10; ++i) {
        const auto r = station.exec(insert,
                                    {PgParam::text("sinav"), PgParam::text(QString::number(i)),
                                     PgParam::text(QString::number(i))},
                                    Clock::now() + 20s);
        ASSERT_TRUE(r && r->ok()) << station.error().toStdString();
        const auto q = station.exec(question, {PgParam::text("sinav"), PgParam::text("1")},
                                    Clock::now() + 20s);
        ASSERT_TRUE(q && q->ok()) << station.error().toStdString();
    }
    // The export has to end before the join: init cannot finish while the reader holds its lock,
    // and joining first would wait forever.
    ASSERT_TRUE(reader.exec("COMMIT", {}, Clock::now() + 10s));
    init.join();
    // After the join the thread can no longer write, so status and said are read without the
    // mutex.
    EXPECT_EQ(status, 0) << said.join(u'\n').toStdString();
    EXPECT_EQ(count(), 10);
    const auto version = sql(admin(), "SELECT version FROM varnel_schema");
    ASSERT_TRUE(version);
    // The version row was deleted at the start, so finding it again shows that init went through
    // its changes to the end and recorded them.
    EXPECT_EQ(version->text(0, 0), u"2");
}

}  // namespace
}  // namespace varnel::center
