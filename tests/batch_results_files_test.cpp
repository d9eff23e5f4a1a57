// What others may do to the results files while the program holds them: delete or replace
// "okuma.mdb" or its log, or add rows while an export runs. The sheets the connection holds
// still reach the data file, once, and the operator is told.

#include <QDir>
#include <QSqlQuery>

#include "tests/batch_results_fixture.h"

using namespace varnel;
using namespace varnel::testing;

namespace {

constexpr int kSheets = 40;

QByteArray linesOf(int first, int last) {
    QByteArray bytes;
    for (int n = first; n <= last; ++n)
        bytes += QString::number(n).leftJustified(4).toLatin1() + "x \r\n";
    return bytes;
}

void fill(ResultsDb& db) {
    ASSERT_TRUE(db.rebuild(makeForm(2, 1, [](int i) { return i == 1 ? 4 : 2; })));
    for (int n = 1; n <= kSheets; ++n)
        ASSERT_TRUE(db.addRecord({QString::number(n), QStringLiteral("x")}, n));
}

}  // namespace

// The rows live in the log until a checkpoint; a file reached again by its name would not show
// them once the log is gone, or would be another file altogether.
TEST_F(ResultsDbTest, ExportGoesThroughTheConnectionWhateverBecameOfTheFiles) {
    struct Case {
        const char* what;
        const char* removed;
        const char16_t* told;
    } cases[] = {
        {"the log deleted", "okuma.mdb-wal", u"günlük dosyası (okuma.mdb-wal)"},
        {"the database replaced", "okuma.mdb", u"yerine başka bir dosya kondu"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir folder;
        ResultsDb held;
        ASSERT_EQ(held.open(folder.path()), ResultsDb::OpenStatus::Created);
        fill(held);
        EXPECT_EQ(held.replacedFiles(), QString());
        const QString removed = QDir(folder.path()).filePath(QString::fromLatin1(c.removed));
        ASSERT_TRUE(QFile::remove(removed));
        if (QByteArray(c.removed) == "okuma.mdb") writeAll(removed, "başka bir dosya");

        EXPECT_TRUE(held.replacedFiles().contains(QString::fromUtf16(c.told)))
            << held.replacedFiles().toStdString();
        // A sheet is no longer stored where nobody would find it after the program.
        EXPECT_FALSE(held.addRecord({QStringLiteral("99"), QStringLiteral("x")}, 99));
        EXPECT_EQ(held.lastFailure(), DbProblem::Replaced);

        const QString data = QDir(folder.path()).filePath(QStringLiteral("veri.dat"));
        const ExportResult r = held.exportRows({data, QStringLiteral("dat"), 7, false, {}});
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_EQ(r.lines, kSheets);
        EXPECT_EQ(readAll(data), linesOf(1, kSheets));
        EXPECT_EQ(held.recordCount(), 0);
    }
}

// With its log deleted the database file is brought up to date at once: a program killed
// afterwards leaves every stored sheet under the name for the next start (here a copy of the
// file as it is while the program still holds it).
TEST_F(ResultsDbTest, ADeletedLogLeavesEverySheetInTheFile) {
    fill(db);
    ASSERT_TRUE(QFile::remove(file(QStringLiteral("okuma.mdb-wal"))));
    ASSERT_FALSE(db.replacedFiles().isEmpty());
    ResultsDb copy;
    QTemporaryDir elsewhere;
    ASSERT_TRUE(QFile::copy(file(QStringLiteral("okuma.mdb")),
                            QDir(elsewhere.path()).filePath(QStringLiteral("okuma.mdb"))));
    ASSERT_EQ(copy.open(elsewhere.path()), ResultsDb::OpenStatus::Opened)
        << copy.lastError().toStdString();
    EXPECT_EQ(copy.recordCount(), kSheets);
}

// Rows another program adds while an export runs (here a trigger adds one as the export notes
// its progress) belong to no line of the file: the export leaves them and their batch.
TEST_F(ResultsDbTest, ExportDeletesOnlyTheRowsItWrote) {
    fill(db);
    db.setExportChunkRows(10);
    const QString data = file(QStringLiteral("veri.dat"));
    ASSERT_TRUE(db.setBatchInfo({data, 7}));
    ASSERT_TRUE(QSqlQuery(db.database())
                    .exec(QStringLiteral(
                        "CREATE TRIGGER meanwhile AFTER INSERT ON \"Bilgi\" "
                        "WHEN NEW.\"Anahtar\" = 'exportRow' AND NEW.\"Deger\" = '10' BEGIN "
                        "INSERT INTO \"okuma\" (\"Alan1\", \"Alan2\", \"Sira\") "
                        "VALUES ('77', 'y', 77); END")));
    const ExportResult r = db.exportRows({data, QStringLiteral("dat"), 7, false, {}});
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(readAll(data), linesOf(1, kSheets));
    EXPECT_EQ(db.recordCount(), 1);
    ASSERT_TRUE(db.batchInfo().has_value());
    EXPECT_EQ(db.batchInfo()->dataFile, data);
    EXPECT_EQ(db.fieldNames().size(), 2);
}
