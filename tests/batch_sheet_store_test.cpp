// Storing a sheet through SQLite's own interface on the results database's connection: the
// texts as they were, one transaction a sheet (with what the sheet hook adds), and the grid's
// Qt model seeing the rows.

#include <sqlite3.h>

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <set>

#include "batch/results_grid_model.h"
#include "tests/batch_results_fixture.h"

using namespace varnel;
using namespace varnel::testing;

namespace {

QStringList columnTexts(const QSqlDatabase& db, const QString& sql) {
    QStringList texts;
    QSqlQuery q(db);
    EXPECT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
    if (!q.next()) return texts;
    for (int i = 0; i < q.record().count(); ++i) texts << q.value(i).toString();
    return texts;
}

bool run(const QSqlDatabase& db, const QString& sql) {
    QSqlQuery q(db);
    return q.exec(sql);
}

}  // namespace

TEST_F(ResultsDbTest, EveryTextComesBackAsItWasGivenWhateverItsLengthOrLetters) {
    ASSERT_TRUE(db.rebuild(makeForm(300)));
    QStringList texts;
    for (int i = 1; i <= 297; ++i) {
        switch (i % 6) {
            case 0:
                texts << QString();
                break;
            case 1:
                texts << QStringLiteral("ĞÜŞİÖÇ ğüşıöç");
                break;
            case 2:
                texts << QString(i, QChar(u'A' + i % 26));
                break;  // up to 297 characters
            case 3:
                texts << QStringLiteral("x😀y");
                break;  // beyond 16 bits
            case 4:
                texts << QStringLiteral("");
                break;
            default:
                texts << QString::number(i);
                break;
        }
    }
    // Windows 298..300 have no text at all.
    ASSERT_TRUE(db.addRecord(texts, 3)) << db.lastError().toStdString();
    QStringList expected = texts;
    for (QString& t : expected)
        if (t.isNull()) t = QStringLiteral("");
    expected << QString() << QString() << QString();

    QString main = QStringLiteral("SELECT ");
    for (int i = 1; i <= 254; ++i) main += QStringLiteral("Alan%1, ").arg(i);
    QString overflow = QStringLiteral("SELECT ");
    for (int i = 255; i <= 300; ++i) overflow += QStringLiteral("Alan%1, ").arg(i);
    const QStringList stored =
        columnTexts(db.database(), main + QStringLiteral("Sira FROM okuma")) +
        columnTexts(db.database(), overflow + QStringLiteral("Sira FROM okumaa"));
    ASSERT_EQ(stored.size(), 302);
    EXPECT_EQ(stored.mid(0, 254), expected.mid(0, 254));
    EXPECT_EQ(stored.at(254), QStringLiteral("3"));
    EXPECT_EQ(stored.mid(255, 46), expected.mid(254, 46));
    EXPECT_EQ(stored.at(301), QStringLiteral("3"));
    // Empty texts are texts, never NULL.
    QSqlQuery nulls(db.database());
    ASSERT_TRUE(nulls.exec(QStringLiteral("SELECT COUNT(*) FROM okumaa WHERE Alan300 IS NULL")));
    ASSERT_TRUE(nulls.next());
    EXPECT_EQ(nulls.value(0).toInt(), 0);
}

TEST_F(ResultsDbTest, ASheetIsStoredWholeOrNotAtAll) {
    ASSERT_TRUE(db.rebuild(makeForm(300)));
    const QSqlDatabase sql = db.database();
    // The overflow row is refused after the main row went in.
    ASSERT_TRUE(run(sql, QStringLiteral("CREATE TRIGGER dolu BEFORE INSERT ON okumaa BEGIN "
                                        "SELECT RAISE(ABORT, 'disk dolu'); END")));
    EXPECT_FALSE(db.addRecord(sheetTexts(300, 1), 1));
    EXPECT_TRUE(db.lastError().startsWith(
        QStringLiteral("Kağıt okuma.mdb sonuç veritabanına kaydedilemedi!\n")));
    EXPECT_TRUE(db.lastError().contains(QStringLiteral("disk dolu")));
    EXPECT_EQ(rowsIn(sql, QStringLiteral("okuma")), 0);
    // No transaction was left open: the next sheet is stored and committed.
    ASSERT_TRUE(run(sql, QStringLiteral("DROP TRIGGER dolu")));
    ASSERT_TRUE(db.addRecord(sheetTexts(300, 2), 2)) << db.lastError().toStdString();
    EXPECT_EQ(rowsIn(sql, QStringLiteral("okuma")), 1);
    EXPECT_EQ(rowsIn(sql, QStringLiteral("okumaa")), 1);
    EXPECT_TRUE(
        sqlite3_get_autocommit(*static_cast<sqlite3* const*>(sql.driver()->handle().constData())));
}

TEST_F(ResultsDbTest, TheSheetHookWritesInTheSheetsOwnTransaction) {
    ASSERT_TRUE(db.rebuild(makeForm(3)));
    const QSqlDatabase sql = db.database();
    ASSERT_TRUE(run(sql, QStringLiteral("CREATE TABLE giden (sira REAL, ilk TEXT)")));
    bool refuse = false;
    std::set<sqlite3_stmt*> kept;
    db.setSheetHook([&](SheetTransaction& sheet, const QStringList& texts, qint64 sira) {
        // Through SQLite's interface, on a statement the store keeps for the connection ...
        sqlite3_stmt* s = sheet.statement("INSERT INTO giden VALUES (?, ?)");
        kept.insert(s);
        sqlite3_bind_double(s, 1, static_cast<double>(sira));
        const QByteArray first = texts.value(0).toUtf8();
        sqlite3_bind_text(s, 2, first.constData(), static_cast<int>(first.size()),
                          SQLITE_TRANSIENT);
        const bool inserted = sqlite3_step(s) == SQLITE_DONE;
        sqlite3_reset(s);
        // ... and through Qt SQL on the same connection.
        QSqlQuery q(db.database());
        return inserted &&
               q.exec(QStringLiteral("INSERT INTO giden VALUES (%1, 'qt')").arg(sira)) && !refuse;
    });
    ASSERT_TRUE(db.addRecord(sheetTexts(3, 1), 1)) << db.lastError().toStdString();
    EXPECT_EQ(rowsIn(sql, QStringLiteral("okuma")), 1);
    EXPECT_EQ(rowsIn(sql, QStringLiteral("giden")), 2);

    // A hook that refuses takes the sheet's rows and its own back with it.
    refuse = true;
    EXPECT_FALSE(db.addRecord(sheetTexts(3, 2), 2));
    EXPECT_EQ(db.lastError(), QStringLiteral("Kağıt okuma.mdb sonuç veritabanına kaydedilemedi!"));
    EXPECT_EQ(rowsIn(sql, QStringLiteral("okuma")), 1);
    EXPECT_EQ(rowsIn(sql, QStringLiteral("giden")), 2);

    // Prepared once for both sheets.
    EXPECT_EQ(kept.size(), 1U);

    db.setSheetHook({});
    EXPECT_TRUE(db.addRecord(sheetTexts(3, 3), 3));
    EXPECT_EQ(rowsIn(sql, QStringLiteral("giden")), 2);
}

TEST_F(ResultsDbTest, TheGridSeesTheStoredSheetsAlsoWhileItShowsAPartOfThem) {
    ASSERT_TRUE(db.rebuild(makeForm(3, 1)));
    QObject owner;
    ResultsGridModel* model = db.createGridModel(&owner);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->rowCount(), 0);
    for (int n = 1; n <= 300; ++n) ASSERT_TRUE(db.addRecord(sheetTexts(3, n), n));
    model->fetchNewRows();
    // The grid has read the rows it shows; storing goes on beside it.
    EXPECT_EQ(model->data(model->index(299, 0)).toString(), QStringLiteral("300"));
    ASSERT_TRUE(db.addRecord(sheetTexts(3, 301), 301)) << db.lastError().toStdString();
    model->fetchNewRows();
    ASSERT_EQ(model->rowCount(), 301);
    EXPECT_EQ(model->data(model->index(300, 0)).toString(), QStringLiteral("301"));
    EXPECT_EQ(model->data(model->index(0, 0)).toString(), QStringLiteral("1"));
}

// A sheet's key look-up begins the transaction its store goes on with; a row another connection
// committed meanwhile makes the store begin its own, and a check that stores nothing leaves no
// transaction open.
TEST_F(ResultsDbTest, ASheetCheckGoesOnIntoItsStoreOrEndsWithNothingOpen) {
    ASSERT_TRUE(db.rebuild(makeForm(4, 2)));
    const auto sheet = [](const char* key) {
        return QStringList{QStringLiteral("A"), QString::fromLatin1(key), QStringLiteral("x"),
                           QStringLiteral("y")};
    };
    db.beginSheetCheck();
    EXPECT_FALSE(db.keyExists(QStringLiteral("123")));
    ASSERT_TRUE(db.addRecord(sheet("123"), 1)) << db.lastError().toStdString();
    db.endSheetCheck();

    db.beginSheetCheck();
    EXPECT_FALSE(db.keyExists(QStringLiteral("456")));
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file(QStringLiteral("okuma.mdb")).toUtf8().constData(), &other),
              SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(other,
                           "INSERT INTO \"okuma\" (\"Alan1\", \"Alan2\", \"Sira\") "
                           "VALUES ('B', '999', 2)",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(other);
    ASSERT_TRUE(db.addRecord(sheet("456"), 3)) << db.lastError().toStdString();
    db.endSheetCheck();
    EXPECT_EQ(db.recordCount(), 3);
    EXPECT_TRUE(db.keyExists(QStringLiteral("999")));

    db.beginSheetCheck();
    EXPECT_TRUE(db.keyExists(QStringLiteral("456")));
    db.endSheetCheck();
    // The connection is free for the next transaction of anyone.
    ASSERT_TRUE(db.database().transaction()) << db.database().lastError().text().toStdString();
    EXPECT_TRUE(db.database().commit());
    ASSERT_TRUE(db.addRecord(sheet("789"), 4));
    EXPECT_EQ(db.recordCount(), 4);
}
