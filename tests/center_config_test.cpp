// "merkez.ini", and the small texts a station and the center share.

#include "center/center_config.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QThread>

#include "center/center_export.h"
#include "center/outbox.h"
#include "center/station.h"

namespace varnel::center {
namespace {

// Checks the settings file, the text helpers and the station's outbox without a PostgreSQL server.
// Settings are parsed first from bytes in a table of cases, then from a file in a folder, to tell
// a missing file from a refused one. The helpers for separators, widths, times and batch ids are
// checked on plain values. The last test passes sheets through a Station into an in-memory SQLite
// database, inside transactions the test itself opens and ends.
struct ConfigCase {
    const char* name;
    QByteArray file;
    bool usable;
    const char* conninfo;  // usable: expected conninfo
    const char* station;   // usable: expected station, "" for the host name
    const char* exam;
    const char* errorPart;  // refused: a part of the message
};

TEST(CenterConfig, ReadsKeysAndRefusesWhatCannotBeUsed) {
    const ConfigCase cases[] = {
        {"minimal", "conninfo=host=10.0.0.5 dbname=sinav user=istasyon3\n", true,
         "host=10.0.0.5 dbname=sinav user=istasyon3", "", "", ""},
        {"keys in any case, blanks, comments, CR LF, BOM",
         "\xEF\xBB\xBF# merkez\r\n; yorum\r\n  CONNINFO = host=/tmp dbname=x \r\n"
         "Station=istasyon3\r\n\r\nEXAM=Fizik Sınavı\r\n",
         true, "host=/tmp dbname=x", "istasyon3", "Fizik Sınavı", ""},
        {"password keyword", "conninfo=host=h dbname=d user=u password=gizli\n", false, "", "", "",
         "PGPASSFILE"},
        {"empty password keyword", "conninfo=host=h password=\n", false, "", "", "", ".pgpass"},
        {"password in a URI", "conninfo=postgresql://u:gizli@h/d\n", false, "", "", "",
         "sertifika"},
        {"no conninfo", "station=a\n", false, "", "", "", "conninfo="},
        {"unknown key", "conninfo=host=h\nstaton=a\n", false, "", "", "", "satır 2"},
        {"line without =", "conninfo=host=h\nistasyon\n", false, "", "", "", "satır 2"},
        {"not UTF-8", "conninfo=host=h\nstation=\xDE\xFE\n", false, "", "", "", "UTF-8"},
        {"conninfo that does not parse", "conninfo=host='h\n", false, "", "", "", "okunamadı"},
        // 32 letters, 64 bytes: the center would cut its role's name to 63.
        {"station name over 63 bytes", "conninfo=host=h\nstation=" + QString(32, u'ş').toUtf8(),
         false, "", "", "", "64 bayt"},
        {"station name of 63 bytes", "conninfo=host=h\nstation=" + QByteArray(63, 'a'), true,
         "host=h", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", "", ""},
    };
    // A refused file still counts as present but carries no config, which sets it apart from
    // having no file at all. The name passed in serves as the start of each error message.
    for (const ConfigCase& c : cases) {
        SCOPED_TRACE(c.name);
        const CenterConfigRead read = parseCenterConfig(c.file, QStringLiteral("merkez.ini"));
        EXPECT_TRUE(read.present);
        ASSERT_EQ(read.config.has_value(), c.usable) << read.error.toStdString();
        if (c.usable) {
            EXPECT_EQ(read.config->conninfo, QString::fromUtf8(c.conninfo));
            // A file without a station takes the machine's host name, so the expected value is
            // looked up at run time.
            const QString station =
                *c.station ? QString::fromUtf8(c.station) : QSysInfo::machineHostName();
            EXPECT_EQ(read.config->station, station);
            EXPECT_EQ(read.config->exam, QString::fromUtf8(c.exam));
        } else {
            EXPECT_TRUE(read.error.startsWith(u"merkez.ini: ")) << read.error.toStdString();
            EXPECT_TRUE(read.error.contains(QString::fromUtf8(c.errorPart)))
                << read.error.toStdString();
            // Each refusal ends by telling the user what follows from it: the sheets read will not
            // be sent to the center.
            EXPECT_TRUE(read.error.endsWith(u"Okunan kağıtlar merkeze gönderilmeyecek."));
            // The secret itself is never repeated.
            EXPECT_FALSE(read.error.contains(u"gizli"));
        }
    }
}

TEST(CenterConfig, FileIsFoundWhateverItsCaseAndAbsentMeansNoCenter) {
    QTemporaryDir dir;
    EXPECT_FALSE(readCenterConfig(dir.path()).present);
    QFile f(dir.filePath(QStringLiteral("MERKEZ.INI")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Only the first "=" parts key from value, since a conninfo holds more of them. The empty exam
    // makes examName fall back to the name it is given, while "Final" below takes precedence over
    // it.
    f.write("conninfo=dbname=sinav\nexam=\n");
    f.close();
    const CenterConfigRead read = readCenterConfig(dir.path());
    ASSERT_TRUE(read.config) << read.error.toStdString();
    EXPECT_EQ(read.config->conninfo, u"dbname=sinav");
    EXPECT_EQ(examName(*read.config, QStringLiteral("sinav")), u"sinav");
    EXPECT_EQ(examName({QString(), QString(), QStringLiteral("Final")}, QStringLiteral("sinav")),
              u"Final");
}

TEST(CenterTexts, SeparatorsAreSetBetweenKnownFields) {
    struct Case {
        QByteArray line;
        std::vector<int> widths;
        QByteArray separator;
        QByteArray expected;
    };
    // Widths are bytes per field, and the old separator's length follows from the line's. With
    // widths adding up to 6 and two gaps, 8 bytes mean a separator of 1 and 10 bytes one of 2.
    // With 7 bytes the extra one cannot be shared by two gaps, and 5 are too few, so both lines
    // stay as they are.
    const Case cases[] = {
        {"ABB C ", {1, 3, 2}, ",", "A,BB ,C "},
        {"A;BB ;C ", {1, 3, 2}, "|", "A|BB |C "},  // the station's own separator goes
        {"A--BB --C ", {1, 3, 2}, "", "ABB C "},   // a longer one too
        {"ABB C ", {1, 3, 2}, "<>", "A<>BB <>C "},
        {"ABC", {3}, ",", "ABC"},
        {"ABB C", {1, 3, 2}, ",", "ABB C"},      // widths that do not fit: unchanged
        {"ABB C  ", {1, 3, 2}, ",", "ABB C  "},  // one byte over two gaps
        {"", {}, ",", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        EXPECT_EQ(reseparated(c.line, c.widths, c.separator), c.expected);
    }
}

TEST(CenterTexts, WidthsTimesAndBatchIds) {
    EXPECT_EQ(widthsText({10, 3, 2}), u"{10,3,2}");
    EXPECT_EQ(widthsFromText(QStringLiteral("{10,3,2}")), (std::vector<int>{10, 3, 2}));
    EXPECT_TRUE(widthsFromText(QStringLiteral("{}")).empty());
    // One bad number empties the whole result instead of giving the widths before it, and text
    // without braces is refused the same way.
    EXPECT_TRUE(widthsFromText(QStringLiteral("{1,x}")).empty());
    EXPECT_TRUE(widthsFromText(QStringLiteral("1,2")).empty());

    const QString time = sheetTime();
    EXPECT_TRUE(QRegularExpression(
                    QStringLiteral(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{6}[+-]\d\d:\d\d$)"))
                    .match(time)
                    .hasMatch())
        << time.toStdString();
    // The same second's texts are reused: a later second must not get an earlier one's.
    for (int k = 0; k < 2; ++k) {
        if (k) QThread::msleep(1000);
        const QString t = sheetTime();
        // Qt reads milliseconds here, so the first 23 characters, up to the third decimal, are
        // joined to the 6 of the offset, and the last three decimals are dropped.
        const QDateTime parsed = QDateTime::fromString(t.left(23) + t.right(6), Qt::ISODateWithMs);
        EXPECT_LT(std::abs(parsed.msecsTo(QDateTime::currentDateTime())), 100) << t.toStdString();
    }

    const QString first = newBatchId();
    QThread::msleep(2);
    const QString second = newBatchId();
    EXPECT_LT(first, second);  // ids sort as the batches came
    // The ends of the ids differ as well, so ids are not told apart by their time alone.
    EXPECT_NE(first.right(16), second.right(16));
}

// The first sheet may come before the sender has made the outbox on its own connection (here
// it never does: its database cannot be opened), and a sheet rolled back takes the new
// table with it.
TEST(CenterStation, SheetsMakeTheOutboxWhenTheSenderHasNotYet) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    SenderOptions options;
    options.conninfo = QStringLiteral("host=/nonexistent dbname=x");
    options.databasePath = QStringLiteral("/nonexistent/okuma.mdb");
    // The insert is kept across the sheets, as the results database keeps it.
    sqlite3_stmt* insert = nullptr;
    // Only the first SQL text is prepared; later calls get the same statement whatever they pass.
    // The table must exist by then, or preparing fails and leaves null. A statement made with
    // prepare_v2 is recompiled by SQLite when the schema changes, so it outlives the rollback that
    // removes the table.
    const auto prepared = [&](const char* sql) {
        if (!insert) sqlite3_prepare_v2(db, sql, -1, &insert, nullptr);
        return insert;
    };
    {
        // The block ends the station before the statement is finalized and the database closed.
        Station station({options.conninfo, QStringLiteral("a"), QString()}, options);
        // The first sheet is rolled back and takes the table with it, so the second must make the
        // table again; the third finds it there.
        for (const bool commit : {false, true, true}) {
            ASSERT_EQ(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), SQLITE_OK);
            QString error;
            EXPECT_TRUE(station.addToOutbox(
                db, prepared, {QStringLiteral("sinav"), 1, QStringLiteral("K"), "ABC", {3}}, error))
                << error.toStdString();
            ASSERT_EQ(sqlite3_exec(db, commit ? "COMMIT" : "ROLLBACK", nullptr, nullptr, nullptr),
                      SQLITE_OK);
            // The station is told of a sheet only once its transaction is committed, never after a
            // rollback.
            if (commit) station.sheetCommitted();
        }
    }
    // SQLite will not close a connection that still has open statements, so both are finalized
    // before the close.
    sqlite3_finalize(insert);
    sqlite3_stmt* s = nullptr;
    ASSERT_EQ(
        sqlite3_prepare_v2(db, "SELECT count(*), min(\"Sinav\") FROM \"Giden\"", -1, &s, nullptr),
        SQLITE_OK);
    // An aggregate without GROUP BY gives one row even for an empty table, so it is the count of 2
    // that proves the two committed sheets stayed and the rolled-back one did not.
    ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(s, 0), 2);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(s, 1)), "sinav");
    sqlite3_finalize(s);
    sqlite3_close(db);
}

}  // namespace
}  // namespace varnel::center
