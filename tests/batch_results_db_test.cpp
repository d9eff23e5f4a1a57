/*
 * Checks a results database by writing through its own calls and reading back, often with plain
 * SQL on the same connection, so the stored tables are tested as well as the class's answers. A
 * form goes to rebuild(), which lays out "okuma" and, past 254 windows, "okumaa", and empties the
 * last batch; addRecord() then stores one sheet's texts under its "Sira". The ResultsDbTest cases
 * start from a new database that the fixture has opened in a folder of its own. The ResultsDbOpen
 * cases call open() themselves, because its status, its error text and what it leaves on the disk
 * are what they test.
 */
#include <QDir>
#include <QFileInfo>
#include <cerrno>

#include "batch/results_grid_model.h"
#include "tests/batch_results_fixture.h"
#include "tests/support/faulty_vfs.h"

using namespace varnel;
using namespace varnel::testing;

namespace {

// Both ends are included and "Sira" comes last, since the vectors are compared in order: (255,
// 300, 10) gives Alan255 to Alan300, 46 columns, and then "Sira".
std::vector<Column> expectedColumns(int first, int last, int size) {
    std::vector<Column> columns;
    for (int i = first; i <= last; ++i)
        columns.push_back({QStringLiteral("Alan") + QString::number(i),
                           QStringLiteral("VARCHAR(") + QString::number(size) + u')'});
    columns.push_back({QStringLiteral("Sira"), QStringLiteral("REAL")});
    return columns;
}

// The bytes of a results database of this program holding `sheets` sheets of a form.
QByteArray databaseBytes(int windows, int sheets) {
    QTemporaryDir source;
    {
        // The inner block closes the connection before the file is read. Until then the rows may
        // still be in the write-ahead log, and the bytes of "okuma.mdb" alone would lack them.
        ResultsDb db;
        // EXPECT and not ASSERT, here and below: a fatal assertion returns without a value, which
        // does not compile in a function that returns bytes.
        EXPECT_EQ(db.open(source.path()), ResultsDb::OpenStatus::Created);
        EXPECT_TRUE(db.rebuild(makeForm(windows)));
        for (int n = 1; n <= sheets; ++n) EXPECT_TRUE(db.addRecord(sheetTexts(windows, n), n));
    }
    return readAll(source.filePath(QStringLiteral("okuma.mdb")));
}

}  // namespace

// Window 254 is the last one in "okuma"; 255 is the first in "okumaa", so 300 windows give 300 -
// 254 = 46 overflow fields. A new database already has an "okumaa", so the first case, with 12
// windows, also shows that a rebuild removes the table when the form does not need it.
TEST_F(ResultsDbTest, RebuildMakesTheTablesOfTheForm) {
    struct Case {
        int windows;
        int mainLast;
        bool overflow;
        int overflowCount;
    } cases[] = {
        {12, 12, false, 0},
        {254, 254, false, 0},
        {255, 254, true, 1},
        {300, 254, true, 46},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.windows);
        ASSERT_TRUE(db.rebuild(makeForm(c.windows, 0, [](int) { return 10; })))
            << db.lastError().toStdString();
        const QSqlDatabase sql = db.database();
        EXPECT_EQ(columnsOf(sql, QStringLiteral("okuma")), expectedColumns(1, c.mainLast, 10));
        EXPECT_EQ(sql.tables().contains(QStringLiteral("okumaa")), c.overflow);
        if (c.overflow) {
            // The overflow columns keep their window numbers and do not start again at 1; the
            // table has a "Sira" of its own.
            EXPECT_EQ(columnsOf(sql, QStringLiteral("okumaa")),
                      expectedColumns(255, c.windows, 10));
        }
        EXPECT_EQ(db.OverflowFieldCount(), c.overflowCount);
        EXPECT_EQ(db.windowFieldCount(), c.windows);
        // The sizes cover the windows of both tables in one list: for 300 windows it has 300
        // entries, not 254.
        EXPECT_EQ(db.fieldSizes(), std::vector<int>(static_cast<std::size_t>(c.windows), 10));
    }
}

TEST_F(ResultsDbTest, FieldSizesFollowTheWindowsAndABadSizeBecomesZero) {
    FormDefinition form = makeForm(4, 0, [](int i) { return i; });
    // window() counts from 1, so these edits land at positions 2 and 3 of the size list. Text that
    // is no number and a negative number both become 0, which turns 1, 2, 3, 4 into 1, 2, 0, 0.
    form.window(3).FieldSize = QStringLiteral("x");
    form.window(4).FieldSize = QStringLiteral("-3");
    ASSERT_TRUE(db.rebuild(form));
    EXPECT_EQ(db.fieldSizes(), (std::vector<int>{1, 2, 0, 0}));
}

// The index needs a key window that exists and lies in "okuma". Key 254 is the last that
// qualifies; 255 is a real window of the 300 but is stored in "okumaa", 13 is beyond a form of 12,
// and 0 names no window. In those three cases keyWindow() answers 0, whatever the form said.
TEST_F(ResultsDbTest, KeyIndexBirOnlyForAKeyWindowInOkuma) {
    struct Case {
        int windows;
        int key;
        const char16_t* indexed;  // null: no index "bir"
    } cases[] = {
        {12, 3, u"Alan3"},   {12, 0, nullptr},  {300, 254, u"Alan254"},
        {300, 255, nullptr}, {12, 13, nullptr},
    };
    // One database serves every round, so the round with key 0 also proves that the index on Alan3
    // from the round before is gone.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        ASSERT_TRUE(db.rebuild(makeForm(c.windows, c.key)));
        const auto indexes = indexesOf(db.database(), QStringLiteral("okuma"));
        if (c.indexed) {
            // Fatal, because at() below throws when the name is not in the map.
            ASSERT_TRUE(indexes.count(QStringLiteral("bir")));
            EXPECT_EQ(indexes.at(QStringLiteral("bir")),
                      QStringList{QString::fromUtf16(c.indexed)});
            EXPECT_EQ(db.keyWindow(), c.key);
        } else {
            EXPECT_FALSE(indexes.count(QStringLiteral("bir")));
            EXPECT_EQ(db.keyWindow(), 0);
        }
        // Records are stored all the same.
        EXPECT_TRUE(db.addRecord(sheetTexts(c.windows, 1), 1));
        // The count is 1 and does not grow from round to round, as each rebuild drops the record
        // of the round before.
        EXPECT_EQ(db.recordCount(), 1);
    }
}

TEST_F(ResultsDbTest, KeyLookUpFindsOnlyStoredKeysOfTheKeyWindow) {
    ASSERT_TRUE(db.rebuild(makeForm(4, 2)));
    // With a key window but no rows yet, the answer is a plain false.
    EXPECT_FALSE(db.keyExists(QStringLiteral("123")));
    ASSERT_TRUE(db.addRecord(
        {QStringLiteral("A"), QStringLiteral("123"), QStringLiteral("x"), QStringLiteral("y")}, 1));
    EXPECT_TRUE(db.keyExists(QStringLiteral("123")));
    EXPECT_FALSE(db.keyExists(QStringLiteral("A")));     // another window
    EXPECT_FALSE(db.keyExists(QStringLiteral("123 ")));  // the whole text counts
    // A null text is not found either: the one stored row has "123" as its key.
    EXPECT_FALSE(db.keyExists(QString()));

    // A new batch starts empty.
    ASSERT_TRUE(db.rebuild(makeForm(4, 2)));
    EXPECT_FALSE(db.keyExists(QStringLiteral("123")));
}

TEST_F(ResultsDbTest, TextsAreStoredAsTheyAreEvenLongerThanTheFieldOrEmpty) {
    // Each field is declared as VARCHAR(2), but SQLite does not enforce that length, so the eight
    // characters of the first text must come back whole.
    ASSERT_TRUE(db.rebuild(makeForm(3, 0, [](int) { return 2; })));
    ASSERT_TRUE(db.addRecord({QStringLiteral("ÇOK UZUN"), QString(), QStringLiteral("")}, 7));
    // A missing text is empty as well.
    ASSERT_TRUE(db.addRecord({QStringLiteral("ab")}, 8));
    QSqlQuery q(db.database());
    // typeof() is asked because toString() gives an empty string for NULL and for empty text
    // alike. Only the type "text" shows that a null QString, or a text the list does not reach,
    // was stored as empty text.
    ASSERT_TRUE(q.exec(QStringLiteral(
        "SELECT Alan1, Alan2, Alan3, typeof(Alan2), Sira FROM okuma ORDER BY rowid")));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("ÇOK UZUN"));
    EXPECT_EQ(q.value(1).toString(), QString());
    EXPECT_EQ(q.value(3).toString(), QStringLiteral("text"));
    EXPECT_EQ(q.value(4).toDouble(), 7.0);
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("ab"));
    EXPECT_EQ(q.value(3).toString(), QStringLiteral("text"));
}

TEST_F(ResultsDbTest, OverflowRowCarriesWindowsFrom255WithTheSameSira) {
    ASSERT_TRUE(db.rebuild(makeForm(300)));
    QStringList texts;
    // Each text is its full window number. sheetTexts() would give only the last digit, and a
    // shift by ten windows would then go unseen.
    for (int i = 1; i <= 300; ++i) texts << QString::number(i);
    ASSERT_TRUE(db.addRecord(texts, 5));
    QSqlQuery q(db.database());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT Alan254, Sira FROM okuma")) && q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("254"));
    EXPECT_EQ(q.value(1).toDouble(), 5.0);
    // The first column of "okumaa" takes text 255 and the last takes text 300. "Sira" is the value
    // the two rows share, so it is checked in both tables.
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT Alan255, Alan300, Sira FROM okumaa")) && q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("255"));
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("300"));
    EXPECT_EQ(q.value(2).toDouble(), 5.0);
}

TEST_F(ResultsDbTest, FieldNamesAreRewrittenInWindowOrderAtEveryRebuild) {
    // The tables exist after open(), but no form has been given yet, so there are no names.
    EXPECT_TRUE(db.fieldNames().isEmpty());
    ASSERT_TRUE(db.rebuild(makeForm(3)));
    EXPECT_EQ(db.fieldNames(),
              (QStringList{QStringLiteral("Ad1"), QStringLiteral("Ad2"), QStringLiteral("Ad3")}));
    ASSERT_TRUE(db.rebuild(makeForm(300)));
    const QStringList names = db.fieldNames();
    ASSERT_EQ(names.size(), 300);
    EXPECT_EQ(names.first(), QStringLiteral("Ad1"));
    // Window order differs from text order here: sorted as text, the last of these names would be
    // "Ad99".
    EXPECT_EQ(names.last(), QStringLiteral("Ad300"));
    ASSERT_TRUE(db.rebuild(makeForm(2)));
    // Going from 300 windows down to 2 shows that the old names are removed and not merely
    // overwritten from the start.
    EXPECT_EQ(db.fieldNames().size(), 2);
}

TEST_F(ResultsDbTest, DeletingTheThirdOf17LeavesSixteenAndItsOverflowRow) {
    ASSERT_TRUE(db.rebuild(makeForm(300)));
    for (int n = 1; n <= 17; ++n) ASSERT_TRUE(db.addRecord(sheetTexts(300, n), n));
    // The counter shown to the operator starts at 1, while deleteRecordAt() starts at 0: record 3
    // of 17 is position 2.
    EXPECT_EQ(recordCounterText(3, db.recordCount()), QStringLiteral("Sayac: 3 / 17"));
    ASSERT_TRUE(db.deleteRecordAt(2));
    EXPECT_EQ(db.recordCount(), 16);
    // The delete touches "okuma" only, so "okumaa" still has its 17 rows and the two tables no
    // longer match row for row.
    EXPECT_EQ(rowsIn(db.database(), QStringLiteral("okumaa")), 17);
    QSqlQuery q(db.database());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT Alan1 FROM okuma ORDER BY rowid LIMIT 3")));
    QStringList first;
    while (q.next()) first << q.value(0).toString();
    EXPECT_EQ(first, (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("4")}));
    // No current record: nothing happens.
    EXPECT_FALSE(db.deleteRecordAt(16));
    EXPECT_FALSE(db.deleteRecordAt(-1));
    EXPECT_EQ(db.recordCount(), 16);
}

TEST_F(ResultsDbTest, GridModelShowsTheRowsInRecordOrderAndAddsNewOnesWithoutRereading) {
    ASSERT_TRUE(db.rebuild(makeForm(3, 1)));
    // Keys out of order: the index must not decide the order.
    const QStringList first{u"5"_qs, u"3"_qs, u"9"_qs, u"1"_qs};
    for (const QString& n : first) ASSERT_TRUE(db.addRecord(sheetTexts(3, n.toInt()), n.toInt()));
    // Local to the test body, so it is destroyed before the fixture's database, which the model
    // reads from.
    QObject owner;
    ResultsGridModel* model = db.createGridModel(&owner);
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(model->rowCount(), 4);
    EXPECT_EQ(model->columnCount(), 4);  // Alan1..Alan3, Sira
    EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), u"Alan1"_qs);
    EXPECT_EQ(model->headerData(3, Qt::Horizontal).toString(), u"Sira"_qs);
    // Column 0 is Alan1, where sheetTexts() puts the sheet number, so a cell's text tells which
    // sheet the row shows.
    const auto text = [&](int row, int column = 0) {
        return model->data(model->index(row, column)).toString();
    };
    QStringList order;
    for (int r = 0; r < 4; ++r) order << text(r);
    EXPECT_EQ(order, first);

    // Sheets stored during a batch come at the end, read on their own: what was shown stays,
    // and rows of a page read while it was short are there too.
    int resets = 0;
    std::vector<std::pair<int, int>> inserted;
    // The two counters separate the ways a model can grow: a reset would make a view lose its
    // place, while inserted rows leave what is shown alone.
    QObject::connect(model, &QAbstractItemModel::modelReset, [&] { ++resets; });
    QObject::connect(model, &QAbstractItemModel::rowsInserted,
                     [&](const QModelIndex&, int from, int to) {
                         inserted.push_back({from, to});
                     });
    for (int n = 100; n < 400; ++n) ASSERT_TRUE(db.addRecord(sheetTexts(3, n), n));
    model->fetchNewRows();
    // The second call finds nothing new and must stay silent; the list of inserted ranges
    // therefore has a single entry.
    model->fetchNewRows();
    EXPECT_EQ(resets, 0);
    // Both ends of the range are included: 4 old rows take 0 to 3, and 300 new ones take 4 to 303.
    EXPECT_EQ(inserted, (std::vector<std::pair<int, int>>{{4, 303}}));
    ASSERT_EQ(model->rowCount(), 304);
    for (const int r : {3, 4, 31, 32, 35, 200, 303}) {
        SCOPED_TRACE(r);
        // Rows 0 to 3 hold the first four keys, and the new sheets count up from 100 at row 4. Row
        // 200 is thus sheet 100 + 200 - 4 = 296, and row 303 is sheet 399.
        const int n = r < 4 ? first[r].toInt() : 100 + r - 4;
        EXPECT_EQ(text(r), QString::number(n));
        EXPECT_EQ(model->data(model->index(r, 3)).toDouble(), n);  // "Sira"
    }
    // Row 304 is one past the last, so the index is invalid and the value is empty.
    EXPECT_FALSE(model->data(model->index(304, 0)).isValid());

    // After "&Sil" every row is read again.
    ASSERT_TRUE(db.deleteRecordAt(1));
    model->reload();
    EXPECT_EQ(resets, 1);
    ASSERT_EQ(model->rowCount(), 303);
    EXPECT_EQ(text(1), u"9"_qs);
    EXPECT_EQ(text(302), u"399"_qs);
}

TEST_F(ResultsDbTest, BatchInfoIsKeptAcrossARestart) {
    EXPECT_FALSE(db.batchInfo());
    ASSERT_TRUE(db.setBatchInfo({QStringLiteral("/veri/sinav1.dat"), 6}));
    // A second object on the same folder stands for the next start: it has nothing in memory from
    // the first, so what it answers was read from the file.
    ResultsDb again;
    ASSERT_EQ(again.open(dir.path()), ResultsDb::OpenStatus::Opened);
    const std::optional<BatchInfo> info = again.batchInfo();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->dataFile, QStringLiteral("/veri/sinav1.dat"));
    EXPECT_EQ(info->appendAnswer, 6);
}

TEST_F(ResultsDbTest, ReopenedDatabaseKnowsItsLayoutAndRowsWithoutTheForm) {
    // The sizes run 2, 3, 4, 5, 1 and repeat, so a list read back in the wrong order or with one
    // entry missing would not match.
    ASSERT_TRUE(db.rebuild(makeForm(300, 7, [](int i) { return i % 5 + 1; })));
    ASSERT_TRUE(db.addRecord(sheetTexts(300, 1), 1));
    ResultsDb again;
    ASSERT_EQ(again.open(dir.path()), ResultsDb::OpenStatus::Opened);
    EXPECT_EQ(again.fieldSizes(), db.fieldSizes());
    EXPECT_EQ(again.OverflowFieldCount(), 46);
    EXPECT_EQ(again.keyWindow(), 7);
    EXPECT_EQ(again.recordCount(), 1);
    EXPECT_TRUE(again.addRecord(sheetTexts(300, 2), 2));
    // The sheet was stored through the other connection. A count kept in memory by the first
    // object would still be 1.
    EXPECT_EQ(db.recordCount(), 2);
}

TEST(ResultsDbOpen, MissingDatabaseIsCreatedWithItsFourTables) {
    ensureApplication();
    QTemporaryDir dir;
    ResultsDb db;
    ASSERT_EQ(db.open(dir.path()), ResultsDb::OpenStatus::Created);
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("okuma.mdb"))));
    const QStringList tables = db.database().tables();
    for (const char16_t* table : {u"okuma", u"okumaa", u"okuma2", u"AlanAdi"})
        EXPECT_TRUE(tables.contains(QString::fromUtf16(table)))
            << QString::fromUtf16(table).toStdString();
    EXPECT_EQ(db.recordCount(), 0);
    // A killed process cannot show what a power cut would lose: the commit must reach the disk.
    QSqlQuery q(db.database());
    ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA journal_mode")) && q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("wal"));
    // This setting belongs to a connection and is not kept in the file, so it has to be asked
    // through the database's own connection.
    ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA synchronous")) && q.next());
    EXPECT_EQ(q.value(0).toInt(), 2);  // FULL
}

TEST(ResultsDbOpen, FileNameIsFoundWhateverItsCase) {
    ensureApplication();
    QTemporaryDir dir;
    {
        // The object must close before the rename. SQLite finds a log by the name of its database,
        // so rows still in "okuma.mdb-wal" would not follow the file to its new name.
        ResultsDb db;
        ASSERT_EQ(db.open(dir.path()), ResultsDb::OpenStatus::Created);
        ASSERT_TRUE(db.rebuild(makeForm(2)));
        ASSERT_TRUE(db.addRecord(sheetTexts(2, 1), 1));
    }
    ASSERT_TRUE(QFile::rename(dir.filePath(QStringLiteral("okuma.mdb")),
                              dir.filePath(QStringLiteral("OKUMA.MDB"))));
    ResultsDb db;
    // "Opened" with one record means the renamed file was used. A new database would report
    // "Created" and hold none, and the last check shows that no second file was made beside it.
    // This needs a file system that tells upper from lower case.
    ASSERT_EQ(db.open(dir.path()), ResultsDb::OpenStatus::Opened);
    EXPECT_EQ(db.recordCount(), 1);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("okuma.mdb"))));
}

TEST(ResultsDbOpen, UnusableFileIsLeftUntouchedAndNothingIsStored) {
    ensureApplication();
    // A valid database whose second page is overwritten: the header still says SQLite.
    QByteArray damaged = databaseBytes(20, 50);
    // The loop below writes bytes 4096 to 12287, so the file must be longer than three pages of
    // 4096 bytes.
    ASSERT_GT(damaged.size(), 3 * 4096);
    for (int i = 4096; i < 3 * 4096; ++i) damaged[i] = static_cast<char>(0xA5);
    QByteArray access(2048, '\0');
    // The signature has 15 characters and replaces 15 bytes, so the size stays 2048.
    access.replace(4, 15, "Standard Jet DB");
    // Only a recognised foreign format counts as NotOurs; bytes that cannot be recognised count as
    // Damaged. The last case keeps 10 bytes of SQLite's 16-byte opening string, too few to
    // recognise.
    const struct Case {
        const char* what;
        QByteArray bytes;
        DbProblem problem;
    } cases[] = {
        {"an Access file", access, DbProblem::NotOurs},
        {"text", QByteArray("not a database\r\n"), DbProblem::Damaged},
        {"a damaged SQLite file", damaged, DbProblem::Damaged},
        {"a cut SQLite header", damaged.left(10), DbProblem::Damaged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("okuma.mdb"));
        writeAll(path, c.bytes);
        ResultsDb db;
        EXPECT_EQ(db.open(dir.path()), ResultsDb::OpenStatus::Unusable);
        EXPECT_FALSE(db.usable());
        EXPECT_TRUE(
            db.lastError().startsWith(QStringLiteral("okuma.mdb sonuç veritabanı açılamadı")))
            << db.lastError().toStdString();
        EXPECT_EQ(db.problem(), c.problem);
        EXPECT_TRUE(db.lastError().contains(u"Dosyaya dokunulmadı."_qs));
        // After a failed open() each call must fail or answer with nothing, and must not create a
        // database in place of the file that was refused.
        EXPECT_FALSE(db.rebuild(makeForm(3)));
        EXPECT_FALSE(db.addRecord(sheetTexts(3, 1), 1));
        EXPECT_FALSE(db.keyExists(QStringLiteral("1")));
        EXPECT_EQ(db.recordCount(), 0);
        const ExportResult exported = db.exportRows(
            {dir.filePath(QStringLiteral("a.dat")), QStringLiteral("dat"), 7, false, QString()});
        EXPECT_FALSE(exported.ok);
        EXPECT_EQ(readAll(path), c.bytes);
        // The database is the only file left: no log or other side file was made, and the refused
        // export did not leave an "a.dat".
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files),
                  QStringList{QStringLiteral("okuma.mdb")});
    }
}

TEST(ResultsDbOpen, TwoInstancesHaveTheirOwnConnections) {
    ensureApplication();
    QTemporaryDir one;
    QTemporaryDir two;
    ResultsDb a;
    ResultsDb b;
    ASSERT_EQ(a.open(one.path()), ResultsDb::OpenStatus::Created);
    ASSERT_EQ(b.open(two.path()), ResultsDb::OpenStatus::Created);
    ASSERT_TRUE(a.rebuild(makeForm(2)));
    ASSERT_TRUE(a.addRecord(sheetTexts(2, 1), 1));
    // Qt keeps its connections in one list for the whole process, and adding a name a second time
    // replaces the first connection. With a shared name, the sheet stored in one folder could turn
    // up in the other's count.
    EXPECT_NE(a.database().connectionName(), b.database().connectionName());
    EXPECT_EQ(a.recordCount(), 1);
    EXPECT_EQ(b.recordCount(), 0);
}

// Each reason why "okuma.mdb" cannot be used has its own words, and only a file that cannot
// hold this program's sheets is worth moving away.
TEST(ResultsDbOpen, EachCauseIsToldApartAndMovingAwayIsAdvisedOnlyWhereSafe) {
    ensureApplication();
    const QByteArray ours = databaseBytes(2, 1);
    QByteArray foreign;
    {
        QTemporaryDir source;
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), u"other"_qs);
        other.setDatabaseName(source.filePath(u"other.db"_qs));
        ASSERT_TRUE(other.open());
        ASSERT_TRUE(QSqlQuery(other).exec(u"CREATE TABLE muhasebe (tutar REAL)"_qs));
        other.close();
        // Qt wants no handle left on a connection when it is removed, so this one is emptied
        // first. Closing comes before the read, so the bytes are complete.
        other = QSqlDatabase();
        QSqlDatabase::removeDatabase(u"other"_qs);
        foreign = readAll(source.filePath(u"other.db"_qs));
    }
    // Enough folders of 100 characters to pass SQLite's limit on a full path name.
    QString deep;
    // Each step adds 101 characters, 505 in all. With "/okuma.mdb" that makes 515 even before the
    // temporary folder's own path, while each single folder name stays short enough to be created.
    for (int i = 0; i < 5; ++i) deep += u'/' + QString(100, u'k');
    const struct Case {
        const char* what;
        QByteArray bytes;  // empty: no file
        QString below;     // a folder below the program folder
        // 0 means that opening files works as usual.
        int openErrno;
        // 0 leaves no room for a single write; the cases that are not about a full disk use -1.
        long long writeBudget;
        DbProblem problem;
        const char16_t* cause;
        // True for the cases that start with a file: only there can the message say that the file
        // was left alone.
        bool untouched;
    } cases[] = {
        {"another program's database",
         foreign,
         {},
         0,
         -1,
         DbProblem::NotOurs,
         u"Dosya bu programın sonuç veritabanı değil, başka bir programın dosyası.",
         true},
        {"a long folder, no file",
         {},
         deep,
         0,
         -1,
         DbProblem::PathTooLong,
         u"Program klasörünün yolu veritabanı için çok uzun.",
         false},
        {"a long folder", ours, deep, 0, -1, DbProblem::PathTooLong,
         u"Program klasörünün yolu veritabanı için çok uzun.", true},
        {"no permission",
         ours,
         {},
         EACCES,
         -1,
         DbProblem::NoPermission,
         u"Dosyayı ya da bulunduğu klasörü okuma veya yazma izni yok",
         true},
        {"a read-only disk",
         ours,
         {},
         EROFS,
         -1,
         DbProblem::NoPermission,
         u"Dosyayı ya da bulunduğu klasörü okuma veya yazma izni yok",
         true},
        {"a full disk",
         {},
         {},
         0,
         0,
         DbProblem::DiskFull,
         u"Dosyanın bulunduğu diskte yer kalmadı.",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir top;
        // The part below is either empty or begins with a slash, so the two join without a
        // separator.
        const QString dir = top.path() + c.below;
        ASSERT_TRUE(QDir().mkpath(dir));
        const QString path = dir + u"/okuma.mdb"_qs;
        if (!c.bytes.isEmpty()) writeAll(path, c.bytes);
        ResultsDb db;
        {
            // The faults are set before open(), which is the call under test, and the scope ends
            // before the results are looked at.
            FaultyVfs::Scope faults;
            faults->openErrno = c.openErrno;
            faults->writeBudget = c.writeBudget;
            EXPECT_EQ(db.open(dir), ResultsDb::OpenStatus::Unusable);
        }
        EXPECT_EQ(db.problem(), c.problem);
        const QString text = db.lastError();
        // The cause must follow the opening words directly, so a more general sentence placed
        // before it would fail.
        EXPECT_TRUE(text.startsWith(u"okuma.mdb sonuç veritabanı açılamadı! "_qs +
                                    QString::fromUtf16(c.cause)))
            << text.toStdString();
        EXPECT_EQ(text.contains(u"Dosyaya dokunulmadı."_qs), c.untouched) << text.toStdString();
        // Only another program's file holds no sheets of this one.
        EXPECT_EQ(text.contains(u"dosyayı başka bir klasöre taşıyıp"_qs),
                  c.problem == DbProblem::NotOurs)
            << text.toStdString();
        if (!c.bytes.isEmpty()) {
            EXPECT_EQ(readAll(path), c.bytes);
        }
        if (c.untouched) {
            // A refusal must not leave a log or a journal beside the file either.
            EXPECT_EQ(QDir(dir).entryList(QDir::Files), QStringList{u"okuma.mdb"_qs});
        }
    }
}
