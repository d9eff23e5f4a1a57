/*
 * Exports sheets from a real SQLite results database in a temporary folder and compares the data
 * file byte for byte, along with what stays in the tables. Tests build the tables with rebuild,
 * fill them through addRecord or plain SQL, and then call exportRows. A successful export to a
 * named file empties the rows and the field names, so a loop that exports in each case must
 * rebuild first. A failed export, or one with a blank file name, must leave both in place.
 */
#include <QDir>
#include <QFileInfo>

#include "tests/batch_results_fixture.h"
#include "text/cp1254.h"
#include "text/textfile.h"

using namespace varnel;
using namespace varnel::testing;

namespace {

// An empty separator also turns the separator switch off. The default answer 7 replaces an
// existing file, so a test that doesn't care about appending gets only its own rows.
ExportOptions options(const QString& dataFile, int appendAnswer = 7,
                      const QString& separator = {}) {
    return {dataFile, QStringLiteral("dat"), appendAnswer, !separator.isEmpty(), separator};
}

// Each line ends in CR LF, the last one too. The texts go in as raw bytes, with no recoding to
// 1254.
QByteArray lines(std::initializer_list<const char*> texts) {
    QByteArray bytes;
    for (const char* text : texts) bytes += QByteArray(text) + "\r\n";
    return bytes;
}

}  // namespace

// A size is a least width and cuts nothing: a longer text goes out whole. Padding counts
// characters, not UTF-8 bytes: "ĞÜŞ" in a field of 4 gets one blank, then comes "; ", then "İ"
// with one blank in its field of 2. The separator stands between fields, not after the last.
TEST_F(ResultsDbTest, LineIsEachTextPaddedToItsFieldWithTheSeparatorBetween) {
    struct Case {
        const char* what;
        std::vector<int> sizes;
        QStringList texts;
        QString separator;
        QByteArray line;  // 1254 bytes
    } cases[] = {
        {"a comma between three fields",
         {1, 3, 2},
         {QStringLiteral("A"), QStringLiteral("BB"), QStringLiteral("C")},
         QStringLiteral(","),
         "A,BB ,C "},
        {"no separator",
         {1, 3, 2},
         {QStringLiteral("A"), QStringLiteral("BB"), QStringLiteral("C")},
         QString(),
         "ABB C "},
        {"a longer text whole, an empty one as blanks",
         {2, 3, 2},
         {QStringLiteral("UZUN"), QString(), QStringLiteral("x")},
         QString(),
         "UZUN   x "},
        {"Turkish letters count as one character each",
         {4, 2},
         {QStringLiteral("ĞÜŞ"), QStringLiteral("İ")},
         QStringLiteral("; "),
         "\xD0\xDC\xDE ; \xDD "},
        {"a Turkish separator, and a character 1254 lacks as one \"?\"",
         {2, 3},
         {QStringLiteral("çā"), QStringLiteral("x")},
         QStringLiteral("ş"),
         "\xE7?\xFEx  "},
        {"a size of zero adds nothing",
         {0, 2},
         {QStringLiteral("ab"), QStringLiteral("c")},
         QStringLiteral("|"),
         "ab|c "},
        {"quotes and percent signs are only text",
         {3, 1},
         {QStringLiteral("%s'"), QStringLiteral("\"")},
         QStringLiteral("%d'"),
         "%s'%d'\""},
        {"a separator of four characters",
         {1, 1},
         {QStringLiteral("1"), QStringLiteral("2")},
         QStringLiteral("-||-"),
         "1-||-2"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<int> sizes = c.sizes;
        // makeForm counts windows from 1 and the vector from 0, hence i - 1: in the first case
        // window 2 takes sizes[1], which is 3.
        ASSERT_TRUE(db.rebuild(makeForm(static_cast<int>(sizes.size()), 0, [&](int i) {
            return sizes[static_cast<std::size_t>(i - 1)];
        })));
        ASSERT_TRUE(db.addRecord(c.texts, 1));
        const QString path =
            file(QStringLiteral("line") + QString::number(++n) + QStringLiteral(".dat"));
        const ExportResult r = db.exportRows(options(path, 7, c.separator));
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_EQ(r.lines, 1);
        EXPECT_EQ(readAll(path), c.line + "\r\n");
    }
}

TEST_F(ResultsDbTest, ExportOf300WindowsJoinsTheOverflowRowBySira) {
    ASSERT_TRUE(db.rebuild(makeForm(300, 0, [](int) { return 4; })));
    // Overflow rows stored in another order than their main rows must still meet by "Sira".
    for (int n = 1; n <= 3; ++n) {
        QStringList texts;
        // The numbers run from 1001 to 3300, so each fills its field of 4 and no blanks reach the
        // comparison.
        for (int i = 1; i <= 300; ++i) texts << QString::number(n * 1000 + i).right(4);
        ASSERT_TRUE(db.addRecord(texts, n));
    }
    QSqlQuery swap(db.database());
    // Sira 1, 2, 3 becomes 3, 2, 1, so the overflow row stored first now belongs to sheet 3.
    ASSERT_TRUE(swap.exec(QStringLiteral("UPDATE okumaa SET Sira = 4 - Sira")));
    // This must follow the swap, so that Alan255 carries the new number. Pairing rows by storage
    // order would then put 3 on the first line. The inner cast avoids the ".0" that a real number
    // gets as text.
    ASSERT_TRUE(swap.exec(
        QStringLiteral("UPDATE okumaa SET Alan255 = CAST(CAST(Sira AS INTEGER) AS TEXT)")));

    const QString path = file(QStringLiteral("v300.dat"));
    const ExportResult r = db.exportRows(options(path, 7, QStringLiteral(",")));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    const QStringList got = splitTextLines(fromCp1254(readAll(path)));
    ASSERT_EQ(got.size(), 3);
    for (int n = 1; n <= 3; ++n) {
        const QStringList fields = got[n - 1].split(u',');
        ASSERT_EQ(fields.size(), 300);
        EXPECT_EQ(fields[0], QString::number(n * 1000 + 1));
        // Index 253 is Alan254, the last column in okuma; index 254 is Alan255, the first in
        // okumaa.
        EXPECT_EQ(fields[253], QString::number(n * 1000 + 254));
        // Field 255 was set to the overflow row's own "Sira": it must be this row's number.
        EXPECT_EQ(fields[254], QString::number(n).leftJustified(4));
    }
    EXPECT_EQ(db.recordCount(), 0);
    EXPECT_EQ(rowsIn(db.database(), QStringLiteral("okumaa")), 0);
}

// Alan255 and Alan256 live in okumaa. With that row gone they must still go out as blanks, and the
// line itself must not drop out of the join.
TEST_F(ResultsDbTest, MissingOverflowRowKeepsTheWidthOfTheLine) {
    ASSERT_TRUE(db.rebuild(makeForm(256, 0, [](int) { return 1; })));
    ASSERT_TRUE(db.addRecord(sheetTexts(256, 1), 1));
    QSqlQuery q(db.database());
    ASSERT_TRUE(q.exec(QStringLiteral("DELETE FROM okumaa")));
    const QString path = file(QStringLiteral("w.dat"));
    ASSERT_TRUE(db.exportRows(options(path)).ok);
    // 256 fields of one character plus CR LF make 258 bytes; leaving out the two missing fields
    // would give 256.
    EXPECT_EQ(readAll(path).size(), 256 + 2);
}

// With answer 6 the old line stays and the new ones follow it; 7 and 0 discard it. Where no file
// exists, 6 creates one just as 7 does.
TEST_F(ResultsDbTest, AppendOnlyWithAnswerSixElseReplace) {
    struct Case {
        int appendAnswer;
        bool existed;
        QByteArray expected;
    } cases[] = {
        {6, true, lines({"old", "7 ", "8 "})}, {7, true, lines({"7 ", "8 "})},
        {0, true, lines({"7 ", "8 "})},        {6, false, lines({"7 ", "8 "})},
        {7, false, lines({"7 ", "8 "})},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.appendAnswer);
        const QString path =
            file(QStringLiteral("m") + QString::number(++n) + QStringLiteral(".dat"));
        if (c.existed) writeAll(path, lines({"old"}));
        ASSERT_TRUE(db.rebuild(makeForm(1)));
        ASSERT_TRUE(db.addRecord({QStringLiteral("7")}, 1));
        ASSERT_TRUE(db.addRecord({QStringLiteral("8")}, 2));
        const ExportResult r = db.exportRows(options(path, c.appendAnswer));
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_EQ(r.lines, 2);
        EXPECT_EQ(readAll(path), c.expected);
    }
}

TEST_F(ResultsDbTest, ReplacingWithNoRowsLeavesAnEmptyFile) {
    const QString path = file(QStringLiteral("bos.dat"));
    writeAll(path, lines({"old"}));
    ASSERT_TRUE(db.rebuild(makeForm(1)));
    const ExportResult r = db.exportRows(options(path, 7));
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.lines, 0);
    // readAll also returns no bytes for a file it can't open, so this check tells an emptied file
    // from a missing one.
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_EQ(readAll(path), QByteArray());
}

// The comparison ignores the dot but not letter case: "sinavdat" counts as having the extension,
// while "sinav1.DAT" becomes "sinav1.DAT.dat".
TEST_F(ResultsDbTest, ExtensionIsAddedUnlessTheLastThreeCharactersAreIt) {
    struct Case {
        const char16_t* name;
        const char16_t* written;
    } cases[] = {
        {u"sinav1.dat", u"sinav1.dat"},     {u"sinav1", u"sinav1.dat"},
        {u"sinav1.txt", u"sinav1.txt.dat"}, {u"sinavdat", u"sinavdat"},
        {u"sinav1.DAT", u"sinav1.DAT.dat"},
    };
    for (const Case& c : cases) {
        const QString name = QString::fromUtf16(c.name);
        SCOPED_TRACE(name.toStdString());
        ASSERT_TRUE(db.rebuild(makeForm(1)));
        ASSERT_TRUE(db.addRecord({QStringLiteral("1")}, 1));
        const ExportResult r = db.exportRows(options(file(name)));
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.path, file(QString::fromUtf16(c.written)));
        EXPECT_EQ(readAll(r.path), lines({"1 "}));
    }
}

// A blank name is no failure: ok is true, so only the line count shows that nothing went out.
TEST_F(ResultsDbTest, BlankDataFileNameWritesAndDeletesNothing) {
    ASSERT_TRUE(db.rebuild(makeForm(2)));
    ASSERT_TRUE(db.addRecord(sheetTexts(2, 1), 1));
    for (const QString& name : {QString(), QStringLiteral("   ")}) {
        const ExportResult r = db.exportRows(options(name));
        EXPECT_TRUE(r.ok);
        EXPECT_EQ(r.lines, 0);
        EXPECT_EQ(db.recordCount(), 1);
        EXPECT_EQ(db.fieldNames().size(), 2);
    }
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("*.dat")}, QDir::Files), QStringList());
}

TEST_F(ResultsDbTest, ExportWritesInRecordOrderSkipsDeletedRowsAndEmptiesEverything) {
    ASSERT_TRUE(db.rebuild(makeForm(300, 1, [](int) { return 1; })));
    ASSERT_TRUE(db.setBatchInfo({file(QStringLiteral("t.dat")), 7}));
    // n % 10 keeps the first text to one character, so it fits its field and each line stays 300
    // long.
    for (int n = 1; n <= 17; ++n) ASSERT_TRUE(db.addRecord(sheetTexts(300, n % 10), n));
    // The index counts from 0, so 2 removes sheet 3.
    ASSERT_TRUE(db.deleteRecordAt(2));  // "&Sil" on the third
    db.setExportChunkRows(4);
    const QString path = file(QStringLiteral("t.dat"));
    const ExportResult r = db.exportRows(options(path));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.lines, 16);
    const QStringList got = splitTextLines(fromCp1254(readAll(path)));
    ASSERT_EQ(got.size(), 16);
    QString firsts;
    for (const QString& line : got) {
        EXPECT_EQ(line.size(), 300);
        firsts += line[0];
    }
    // Sheets 1, 2 and 4 to 9, then 10 as 0 and 11 to 17 as 1 to 7: sixteen digits.
    EXPECT_EQ(firsts, QStringLiteral("1245678901234567"));
    EXPECT_EQ(db.recordCount(), 0);
    // Only the deleted record's overflow row is left behind.
    EXPECT_EQ(rowsIn(db.database(), QStringLiteral("okumaa")), 1);
    EXPECT_TRUE(db.fieldNames().isEmpty());
    EXPECT_FALSE(db.batchInfo());
}

TEST_F(ResultsDbTest, ExportOfManyRowsWithLongGapsWritesEachRemainingRowOnceInOrder) {
    // Rows are read in ranges of rowids by several workers: ranges left empty by deleted
    // rows, and syncs that fall inside a range, must neither lose nor repeat a line.
    ASSERT_TRUE(db.rebuild(makeForm(2, 0, [](int) { return 5; })));
    QSqlDatabase handle = db.database();
    ASSERT_TRUE(handle.transaction());
    QSqlQuery fill(handle);
    // The rows enter an empty table in order, so rowid equals x; the deletes and the expected
    // bytes rest on that.
    ASSERT_TRUE(fill.exec(QStringLiteral(
        "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 6000) "
        "INSERT INTO okuma (Alan1, Alan2, Sira) SELECT x, 'b', x FROM n")));
    // Leaves 2301 missing rowids in a row, single gaps at the multiples of 7, and a shortened end.
    ASSERT_TRUE(fill.exec(QStringLiteral(
        "DELETE FROM okuma WHERE rowid BETWEEN 1500 AND 3800 OR rowid % 7 = 0 OR rowid > 5990")));
    ASSERT_TRUE(handle.commit());
    QByteArray expected;
    // The same conditions turned round: 1285 rows below the long gap and 1877 above it make 3162
    // lines.
    for (int n = 1; n <= 5990; ++n)
        if ((n < 1500 || n > 3800) && n % 7 != 0)
            expected += QByteArray::number(n).leftJustified(5, ' ') + "b    \r\n";

    // Counted from rowid 1, the second range of 1500, from 1501 to 3000, holds no row at all.
    db.setExportChunkRows(1500);
    const QString path = file(QStringLiteral("gaps.dat"));
    const ExportResult r = db.exportRows(options(path));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.lines, expected.count('\n'));
    EXPECT_EQ(readAll(path), expected);
    EXPECT_EQ(db.recordCount(), 0);
}

// The second ResultsDb never gets the form, so the sizes 2, 3 and 4 can come only from the
// database: "a" gets one blank, "b" two and "c" three.
TEST_F(ResultsDbTest, ExportAfterARestartUsesTheSizesKeptInTheDatabase) {
    ASSERT_TRUE(db.rebuild(makeForm(3, 0, [](int i) { return i + 1; })));
    ASSERT_TRUE(db.addRecord({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}, 1));
    ResultsDb again;
    ASSERT_EQ(again.open(dir.path()), ResultsDb::OpenStatus::Opened);
    const QString path = file(QStringLiteral("r.dat"));
    ASSERT_TRUE(again.exportRows(options(path)).ok);
    EXPECT_EQ(readAll(path), lines({"a b  c   "}));
}

// The sheets are stored once, outside the loop, so each case also depends on the failure before it
// having kept them. Each extension equals the last three characters of its path, so nothing is
// added and the folder and the device are really the targets.
TEST_F(ResultsDbTest, DataFileThatCannotBeOpenedOrWrittenDeletesNoRow) {
    struct Case {
        const char* what;
        QString dataFile;
        QString extension;
    } cases[] = {
        {"a folder that is gone", file(QStringLiteral("yok/sinav.dat")), QStringLiteral("dat")},
        {"a folder in the file's place", dir.path(), dir.path().right(3)},
        {"a full disk", QStringLiteral("/dev/full"), QStringLiteral("ull")},
    };
    ASSERT_TRUE(db.rebuild(makeForm(300)));
    for (int n = 1; n <= 5; ++n) ASSERT_TRUE(db.addRecord(sheetTexts(300, n), n));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Writes to /dev/full fail for lack of space; systems without it skip the case.
        // std::string makes this compare the letters, not the pointers.
        if (c.what == std::string("a full disk") && !QFileInfo::exists(c.dataFile)) continue;
        // Five lines of 602 bytes, 3010 in all, may sit in a write buffer, so a full disk may show
        // only on flushing. Rows must not be deleted before that has succeeded.
        const ExportResult r = db.exportRows({c.dataFile, c.extension, 7, false, QString()});
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.lines, 0);
        EXPECT_TRUE(r.error.startsWith(QStringLiteral("Veri dosya"))) << r.error.toStdString();
        EXPECT_EQ(db.recordCount(), 5);
        EXPECT_EQ(rowsIn(db.database(), QStringLiteral("okumaa")), 5);
        EXPECT_EQ(db.fieldNames().size(), 300);
    }
    // Once the file can be written, every row arrives once.
    const QString path = file(QStringLiteral("son.dat"));
    const ExportResult r = db.exportRows(options(path));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.lines, 5);
    EXPECT_EQ(splitTextLines(fromCp1254(readAll(path))).size(), 5);
}
