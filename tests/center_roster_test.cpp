// Class lists as coordinators save them: the encoding, the separator and the header's names
// are told from the file; what cannot be used is named by its line.

#include <gtest/gtest.h>

#include "center/roster_file.h"
#include "text/cp1254.h"

namespace varnel::center {
namespace {

// Each file goes through parseRoster, and its entries are spread over parallel lists, so position
// i in each list belongs to the same student. A failed comparison therefore shows a whole column
// at once.
TEST(Roster, ReadsTheListsSpreadsheetsSave) {
    struct Case {
        const char* what;
        QByteArray file;
        QStringList numbers, names, classes, rooms, extraColumns;
    };
    // Adı and Soyadı join with a space, and Sınıf 9 with Şube A gives 9/A, while a class without a
    // branch column stays 9A. The blank last line of the second file yields no entry. In the
    // third, line "2" lacks two fields, and these come out empty.
    const Case cases[] = {
        {"Windows-1254, \";\", CR LF, Turkish headers",
         toCp1254(QStringLiteral("Öğrenci No;Adı;Soyadı;Sınıf;Şube;Salon\r\n"
                                 "12;Ayşe;Yılmaz;9;A;S1\r\n13;İsmail;Çelik;10;B;S2\r\n")),
         {QStringLiteral("12"), QStringLiteral("13")},
         {QStringLiteral("Ayşe Yılmaz"), QStringLiteral("İsmail Çelik")},
         {QStringLiteral("9/A"), QStringLiteral("10/B")},
         {QStringLiteral("S1"), QStringLiteral("S2")},
         {}},
        {"UTF-8 with a BOM, \",\", quotes, headers without Turkish letters, more columns",
         QStringLiteral("\uFEFFNUMARA,ad soyad,Veli,sinif,E-posta\n"
                        "7,\"Şen, Can\",\"Ali \"\"Baba\"\"\",9A,c@x\n\n")
             .toUtf8(),
         {QStringLiteral("7")},
         {QStringLiteral("Şen, Can")},
         {QStringLiteral("9A")},
         {QString()},
         {QStringLiteral("Veli"), QStringLiteral("E-posta")}},
        {"tabs, a name with a line break, a short last line",
         "no\tname\troom\n1\t\"A\nB\"\tR\n2\n",
         {QStringLiteral("1"), QStringLiteral("2")},
         {QStringLiteral("A\nB"), QString()},
         {QString(), QString()},
         {QStringLiteral("R"), QString()},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RosterRead read = parseRoster(c.file);
        // The loop below dereferences the roster, so a failed parse has to end the test here and
        // print its problems.
        ASSERT_TRUE(read.roster) << read.problems.join(u'\n').toStdString();
        QStringList numbers, names, classes, rooms;
        for (const RosterEntry& e : read.roster->entries) {
            numbers << e.number;
            names << e.name;
            classes << e.className;
            rooms << e.room;
        }
        EXPECT_EQ(numbers, c.numbers);
        EXPECT_EQ(names, c.names);
        EXPECT_EQ(classes, c.classes);
        EXPECT_EQ(rooms, c.rooms);
        EXPECT_EQ(read.roster->extraColumns, c.extraColumns);
    }
}

TEST(Roster, NamesTheLinesItCannotUse) {
    const struct {
        QByteArray file;
        const char* problem;
    } cases[] = {
        {"", "başlık satırı yok"},
        {"ad;sınıf\nAli;9\n", "numara sütunu yok"},
        {"no;ad\n1;A\n\n01;B\n", "satır 4: numara 01 listede ikinci kez (ilki satır 2)"},
        {"no;ad\n;A\n", "satır 2: numara yok"},
        {"no;ad\n1;A;fazla\n", "satır 2: başlıktan çok alan var (3/2)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.problem);
        const RosterRead read = parseRoster(c.file);
        EXPECT_FALSE(read.roster);
        EXPECT_TRUE(read.problems.join(u'\n').contains(QString::fromUtf8(c.problem)))
            << read.problems.join(u'\n').toStdString();
    }
}

// Outer blanks and leading zeros go, but a number of zeros alone keeps one. A-012 and "0 12" stay
// whole, so zeros are dropped just from plain digits.
TEST(Roster, NumbersMatchKeysAsTheCenterMatchesThem) {
    const struct {
        const char* number;
        const char* key;
    } cases[] = {{"001234", "1234"}, {" 1234 ", "1234"}, {"0", "0"},      {"000", "0"},
                 {"A-012", "A-012"}, {"", ""},           {"0 12", "0 12"}};
    for (const auto& c : cases)
        EXPECT_EQ(rosterMatchKey(QString::fromUtf8(c.number)), QString::fromUtf8(c.key))
            << c.number;
}

}  // namespace
}  // namespace varnel::center
