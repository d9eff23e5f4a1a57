/*
 * Plays short decks written as text through OmrapiReader and checks its return values, status
 * codes, mark tables and log. Most tests follow one cycle: open the device, feed, ask for the
 * status, read the marks, eject. The helper turn covers the steps from feed to front marks, so a
 * test opens first and ejects afterwards itself. Each reader gets a temporary folder of its own,
 * where it writes sim-omrapi.log and, when no deck is passed in, looks for a deck file.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "decode/marks.h"
#include "sim/omrapi_reader.h"
#include "text/textfile.h"

using namespace varnel;
using namespace varnel::sim;

namespace {

QStringList logOf(const QTemporaryDir& dir) {
    QStringList out = readTextLines(dir.filePath(QStringLiteral("sim-omrapi.log"))).value();
    out.removeFirst();  // where the deck came from
    return out;
}

// A deck that does not parse is reported as a failure and replaced by an empty one, because
// gtest's ASSERT macros cannot be used in a function that returns a value.
Deck deckOf(const char* text) {
    auto parsed = parseDeck(QString::fromUtf8(text));
    EXPECT_TRUE(parsed.deck) << parsed.error.toStdString();
    return parsed.deck.value_or(Deck{});
}

// What one turn gave back. The status is the one taken between feed and marks, so a fault that
// appears after the marks needs another getStatus.
struct Sheet {
    MarkGrid marks;
    MarkReadInfo info;
    std::int32_t status = 0;
};

// One turn as the program makes it: feed, status, front marks asking for `lines`.
Sheet turn(OmrapiReader& r, int lines) {
    Sheet s;
    s.info.LinesRead = lines;
    r.feedSheet();
    s.status = r.getStatus();
    r.getMarks(0, &s.info, s.marks.data());
    return s;
}

}  // namespace

TEST(SimOmrapi, ServesTheDeckSheetBySheetThenAnEmptyTray) {
    // Deck lines and positions count from 1, level() from 0, and a dot is an unmarked position:
    // "3: .9" is level(1, 2) == 9, and F is 15.
    QTemporaryDir dir;
    OmrapiReader r(dir.path(), deckOf("sheet\n1: F\n3: .9\nback\n2: ..7\n"
                                      "sheet\nlines 39\n40: F\n"));
    r.openDeviceUsb();

    Sheet first = turn(r, 40);
    EXPECT_EQ(first.status, 0);
    EXPECT_EQ(first.info.LinesRead, 40) << "a sheet without a count shows what was asked";
    EXPECT_EQ(first.marks.level(0, 0), 15);
    EXPECT_EQ(first.marks.level(1, 2), 9);
    // Side 1 is the back. The front's table is passed again on purpose, to show that its old marks
    // do not survive.
    r.getMarks(1, &first.info, first.marks.data());
    EXPECT_EQ(first.marks.level(2, 1), 7);
    EXPECT_EQ(first.marks.level(0, 0), 0) << "the back side overwrites the table";
    r.ejectSheet(1);

    Sheet second = turn(r, 40);
    EXPECT_EQ(second.info.LinesRead, 39);
    EXPECT_EQ(second.marks.level(0, 39), 0) << "only the lines reported are written";
    r.ejectSheet(2);

    r.feedSheet();
    EXPECT_EQ(r.getStatus(), 0x40110000);
    r.feedSheet();
    EXPECT_EQ(r.getStatus(), 0x40110000) << "the tray stays empty";

    // The whole list is compared, so one extra or missing logged call fails. Statuses are logged
    // in hex without a prefix, and "#-" stands where no sheet was fed.
    EXPECT_EQ(logOf(dir), (QStringList{
                              QStringLiteral("OMR_OpenDeviceUSB => 0"),
                              QStringLiteral("OMR_FeedSheet #1 => 1"),
                              QStringLiteral("OMR_GetStatus #1 => 0"),
                              QStringLiteral("OMR_GetMarks 0 #1 lines 40 => 1"),
                              QStringLiteral("OMR_GetMarks 1 #1 lines 40 => 1"),
                              QStringLiteral("OMR_EjectSheet 1 #1 => 1"),
                              QStringLiteral("OMR_FeedSheet #2 => 1"),
                              QStringLiteral("OMR_GetStatus #2 => 0"),
                              QStringLiteral("OMR_GetMarks 0 #2 lines 39 => 1"),
                              QStringLiteral("OMR_EjectSheet 2 #2 => 1"),
                              QStringLiteral("OMR_FeedSheet #- => 0"),
                              QStringLiteral("OMR_GetStatus #- => 40110000"),
                              QStringLiteral("OMR_FeedSheet #- => 0"),
                              QStringLiteral("OMR_GetStatus #- => 40110000"),
                          }));
}

TEST(SimOmrapi, FaultsAppearInTheirPhaseForTheirNumberOfFeeds) {
    // The three feeds use one reader; the marks and eject values come from a second one. Faults of
    // the nanhao and serial kinds must leave this reader's status at 0.
    struct Case {
        const char* fault;
        std::int32_t afterFeed[3];  // per feed of the same sheet
        std::int32_t afterMarks;    // on the first feed
        std::int32_t afterEject;
    } cases[] = {
        {"fault omr 30080001", {0x30080001, 0, 0}, 0, 0},
        {"fault omr 30080001 times 2", {0x30080001, 0x30080001, 0}, 0, 0},
        {"fault omr 42120003 after marks", {0, 0, 0}, 0x42120003, 0},
        {"fault omr 45140003 after eject", {0, 0, 0}, 0, 0x45140003},
        {"fault jam", {0x30080002, 0, 0}, 0, 0},
        {"fault silent", {0x5, 0, 0}, 0, 0},
        {"fault nanhao 0C", {0, 0, 0}, 0, 0},
        {"fault serial E1", {0, 0, 0}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        QTemporaryDir dir;
        OmrapiReader r(dir.path(), deckOf((std::string("sheet\n") + c.fault + "\n").c_str()));
        r.openDeviceUsb();
        for (int feed = 0; feed < 3; ++feed) {
            r.feedSheet();  // not ejected: the same sheet is fed again
            EXPECT_EQ(r.getStatus(), c.afterFeed[feed]) << "feed " << feed + 1;
        }
        // The feeds above have used up the fault's count, so the later phases start over with a
        // new reader and log. The bare second sheet shows that nothing carries over.
        QTemporaryDir dir2;
        OmrapiReader again(dir2.path(),
                           deckOf((std::string("sheet\n") + c.fault + "\nsheet\n").c_str()));
        again.openDeviceUsb();
        turn(again, 10);
        EXPECT_EQ(again.getStatus(), c.afterMarks);
        again.ejectSheet(1);
        EXPECT_EQ(again.getStatus(), c.afterEject);
        again.feedSheet();
        EXPECT_EQ(again.getStatus(), 0) << "the next sheet has its own faults";
        EXPECT_EQ(logOf(dir2).filter(QStringLiteral("OMR_FeedSheet #2")).size(), 1);
    }
}

TEST(SimOmrapi, SetUpAnswersWithTheDecksFaults) {
    QTemporaryDir dir;
    OmrapiReader r(dir.path(), deckOf("open-fails 1\nreset-fails 1\ncolumns-fails 1\n"
                                      "device-info 12F\n"));
    // Success is 0 for opening but 1 for reset and for the column count.
    EXPECT_NE(r.openDeviceUsb(), 0);
    EXPECT_EQ(r.reset(), 0) << "a closed device cannot be reset";
    EXPECT_EQ(r.openDeviceUsb(), 0);
    EXPECT_EQ(r.openDeviceUsb(), 0) << "opening an open device is accepted";
    // This is the deck's one reset failure: the refused call on the closed device did not use it
    // up.
    EXPECT_EQ(r.reset(), 0);
    EXPECT_EQ(r.reset(), 1);
    EXPECT_EQ(r.setNumberOfColumnsToRead(48), 0);
    EXPECT_EQ(r.setNumberOfColumnsToRead(48), 1);
    EXPECT_EQ(r.setNumberOfColumnsToRead(40), 0) << "the reader reads 48 columns";
    EXPECT_EQ(r.getDeviceInfo(), 0x12F);
    // The name fills 16 characters, padded with blanks; the x's would show through wherever it
    // fell short.
    char name[17] = "xxxxxxxxxxxxxxxx";
    r.getMachineName(name);
    EXPECT_STREQ(name, "SIMULE OMR      ");
}

TEST(SimOmrapi, ImprintIsLoggedWithItsSheet) {
    QTemporaryDir dir;
    OmrapiReader r(dir.path(), deckOf("sheet\n"));
    r.openDeviceUsb();
    turn(r, 5);
    // The text is padded to 42 characters, and the log must keep the trailing blanks inside the
    // quotes.
    const QByteArray line1 = QByteArray(" 0 Okundu").leftJustified(42, ' ');
    r.setPrintString(1, line1.constData());
    r.setPrintString(2, QByteArray(42, ' ').constData());
    r.setPrintOrder(1, 2, 3);
    r.ejectSheet(1);
    const QStringList log = logOf(dir);
    EXPECT_TRUE(log.contains(QStringLiteral("OMR_SetPrintString 1 \"") +
                             QString::fromLatin1(line1) + QStringLiteral("\" #1 => 1")));
    EXPECT_TRUE(log.contains(QStringLiteral("OMR_SetPrintOrder 1 2 3 #1 => 1")));
}

TEST(SimOmrapi, FolderWithoutADeckGetsDemoSheetsAndABadDeckAnEmptyTray) {
    {
        QTemporaryDir dir;
        OmrapiReader r(dir.path());
        // Read directly, since logOf drops the very line checked here.
        EXPECT_EQ(readTextLines(dir.filePath(QStringLiteral("sim-omrapi.log"))).value().value(0),
                  QStringLiteral("deck generated, 10 sheets"));
        r.openDeviceUsb();
        Sheet s = turn(r, 40);
        EXPECT_EQ(s.status, 0);
        int marks = 0;
        for (int p = 0; p < 48; ++p) marks += s.marks.level(p, 0) > 0;
        EXPECT_GT(marks, 0);
        // 48 positions hold nine whole groups of five, hence the limit of 9.
        EXPECT_LE(marks, 9) << "at most one mark in each group of five";
    }
    {
        QTemporaryDir dir;
        ASSERT_TRUE(writeTextLines(dir.filePath(QStringLiteral("SIM-DECK.TXT")),
                                   {QStringLiteral("sheet"), QStringLiteral("lines many")}));
        OmrapiReader r(dir.path());
        const auto log = readTextLines(dir.filePath(QStringLiteral("sim-omrapi.log"))).value();
        EXPECT_EQ(log.first(), QStringLiteral("deck-error line 2: lines needs a count"));
        r.openDeviceUsb();
        r.feedSheet();
        // The valid "sheet" line before the error does not count: a deck with an error yields no
        // sheets at all.
        EXPECT_EQ(r.getStatus(), 0x40110000);
    }
}
