/*
 * Checks the deck text format that describes simulated sheets, and the feed that hands those
 * sheets out one at a time. parseDeck reads a whole text and gives either a deck or an error with
 * its line; writeDeck must produce text that parses back to an equal deck. DeckFeed reads the same
 * format from a file but stays one sheet ahead, so it can give good sheets before it meets a bad
 * line. Throughout, the text counts lines and columns from 1, while level, set and DeckMark count
 * from 0 with the column first.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "sim/deck.h"
#include "sim/deck_feed.h"
#include "text/textfile.h"

using namespace varnel::sim;
using varnel::writeTextLines;

TEST(DeckParse, ReadsSetupSheetsRowsAndFaults) {
    const auto parsed =
        parseDeck(QStringLiteral("# two sheets\n"
                                 "open-fails 2\n"
                                 "reset-fails 1\n"
                                 "device-info 12f\n"
                                 "\n"
                                 "sheet first one\n"
                                 "barcode 12 34\n"
                                 "..F\n"
                                 "0a 1\n"
                                 "10: 000000000000000000000000000000000000000000000009\n"
                                 "back\n"
                                 "2:F\n"
                                 "sheet\n"
                                 "lines 39\n"
                                 "fault omr 41120003 after marks times 2\n"));
    ASSERT_TRUE(parsed.deck) << parsed.error.toStdString();
    const Deck& d = *parsed.deck;
    EXPECT_EQ(d.setup.openFailures, 2);
    EXPECT_EQ(d.setup.resetFailures, 1);
    EXPECT_EQ(d.setup.columnFailures, 0);
    EXPECT_EQ(d.setup.deviceInfo, 0x12Fu);
    ASSERT_EQ(d.sheets.size(), 2u);

    const DeckSheet& a = d.sheets[0];
    EXPECT_EQ(a.name, QStringLiteral("first one"));
    EXPECT_EQ(a.barcode, QStringLiteral("12 34"));
    EXPECT_EQ(a.sourceLine, 6);
    EXPECT_EQ(a.front.level(2, 0), 15);
    EXPECT_EQ(a.front.level(1, 1), 10);
    EXPECT_EQ(a.front.level(2, 1), 1) << "blanks inside a row are only for the eye";
    EXPECT_EQ(a.front.level(47, 9), 9);
    EXPECT_EQ(a.front.level(3, 1), 0) << "a short row ends in white";
    EXPECT_EQ(a.front.usedLines(), 10);
    ASSERT_TRUE(a.back);
    EXPECT_EQ(a.back->level(0, 1), 15);
    EXPECT_FALSE(a.linesRead);

    const DeckSheet& b = d.sheets[1];
    EXPECT_FALSE(b.back);
    EXPECT_EQ(b.linesRead, 39);
    EXPECT_EQ(b.fault.kind, FaultKind::OmrStatus);
    EXPECT_EQ(b.fault.status, 0x41120003u);
    EXPECT_EQ(b.fault.phase, FaultPhase::Marks);
    EXPECT_EQ(b.fault.times, 2);
}

TEST(DeckParse, RejectsBadDecksWithTheirLine) {
    struct Case {
        const char* text;
        int line;
    } cases[] = {
        {"lines 40\n", 1},
        {"sheet\nfront\n..G\n", 3},
        {"sheet\n"
         "0000000000000000000000000000000000000000000000000\n",
         2},
        {"sheet\n156: F\n", 2},
        {"sheet\n0: F\n", 2},
        {"sheet\n1: F\n1: 2\n", 3},
        {"sheet\nlines\n", 2},
        {"sheet\nlines -3\n", 2},
        {"sheet\nfault omr\n", 2},
        {"sheet\nfault omr xyz\n", 2},
        {"sheet\nfault omr 123456789\n", 2},
        {"sheet\nfault fire\n", 2},
        {"sheet\nfault jam times 0\n", 2},
        {"sheet\nfault jam after marks\n", 2},
        {"sheet\nfault jam\nfault silent\n", 3},
        {"sheet\nfault nanhao\n", 2},
        {"sheet\nback\nback\n", 3},
        {"sheet\n\nopen-fails 1\n", 3},
        {"open-fails many\n", 1},
        {"device-info\n", 1},
        {"sheet\nmark partial 12:3\n", 2},
        {"sheet\nmark partial 120 12:3\n", 2},
        {"sheet\nmark tick\n", 2},
        {"sheet\nmark tick 12:49\n", 2},
        {"sheet\nmark smudge 12:3\n", 2},
        {"sheet\nmark tick 12:3\nmark cross 12:3\n", 3},
        {"sheet\nstray 20.5\n", 2},
        {"sheet\nstray 200:3\n", 2},
        {"sheet\npage sideways\n", 2},
        {"mark tick 1:1\n", 1},
    };
    for (const Case& c : cases) {
        const auto parsed = parseDeck(QString::fromUtf8(c.text));
        EXPECT_FALSE(parsed.deck) << c.text;
        EXPECT_EQ(parsed.errorLine, c.line) << c.text;
        EXPECT_TRUE(parsed.error.startsWith(QStringLiteral("line %1: ").arg(c.line)))
            << parsed.error.toStdString();
    }
}

TEST(DeckParse, WrittenDeckReadsBackTheSame) {
    Deck d;
    d.setup.openFailures = 1;
    d.setup.columnFailures = 3;
    d.setup.deviceInfo = 0xFFFFFFFF;
    DeckSheet s;
    s.name = QStringLiteral("Öğrenci 1");
    s.barcode = QStringLiteral("A-17");
    // Zero lines read is a value of its own and must not come back as an unset count.
    s.linesRead = 0;
    for (int l = 0; l < DeckSide::kLines; ++l) s.front.set(l % 48, l, l % 16);
    s.back.emplace();
    // The last column of the last line, to catch an index that is off by one at the far corner.
    s.back->set(47, 154, 15);
    // How the scanned page shows the marks: shapes of cells, stray dots, page faults.
    s.front.marks = {{2, 11, MarkShape::Partial, 60},
                     {3, 11, MarkShape::Tick, 100},
                     {4, 12, MarkShape::Cross, 100},
                     {0, 0, MarkShape::Erased, 100}};
    s.front.strays = {{20.5, 3.5}, {1, 48}};
    s.back->marks = {{47, 154, MarkShape::Partial, 100}};
    s.page.upsideDown = true;
    s.page.twice = true;
    d.sheets.push_back(s);
    // One flag to a sheet, so that a flag written under the wrong word shows up as a difference.
    // The first sheet already carries the other two.
    for (auto flag : {&PageFaults::blank, &PageFaults::otherForm, &PageFaults::cut}) {
        DeckSheet p;
        p.page.*flag = true;
        d.sheets.push_back(p);
    }
    for (FaultKind k : {FaultKind::SerialStatus, FaultKind::NanhaoError, FaultKind::Jam,
                        FaultKind::Silent, FaultKind::OmrStatus}) {
        DeckSheet f;
        f.fault.kind = k;
        // These two kinds carry a text from the reader; "fault nanhao" without one is refused by
        // the parser.
        if (k == FaultKind::SerialStatus || k == FaultKind::NanhaoError)
            f.fault.text = QStringLiteral("0C");
        // Phase and repeat count are set here because "after" is not accepted with every kind: the
        // parser refuses it for a jam.
        if (k == FaultKind::OmrStatus) {
            f.fault.status = 0x40110000;
            f.fault.phase = FaultPhase::Eject;
            f.fault.times = 4;
        }
        d.sheets.push_back(f);
    }
    d.sheets.emplace_back();  // a white sheet with nothing said about it

    const auto parsed = parseDeck(writeDeck(d));
    ASSERT_TRUE(parsed.deck) << parsed.error.toStdString();
    // The sheets built here have no source line while the parsed ones do, so this holds only if
    // the comparison leaves sourceLine out.
    EXPECT_EQ(*parsed.deck, d);

    // Fed from the file sheet by sheet, the same deck.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sim-deck.txt"));
    ASSERT_TRUE(writeDeckFile(path, d));
    DeckFeed feed = DeckFeed::fromFile(path);
    // The setup is ready before a sheet is taken, since it stands ahead of the first sheet in the
    // file.
    EXPECT_EQ(feed.setup(), d.setup);
    Deck fed;
    fed.setup = feed.setup();
    while (feed.front()) fed.sheets.push_back(feed.take());
    EXPECT_EQ(fed, d);
    EXPECT_TRUE(feed.error().isEmpty()) << feed.error().toStdString();
    EXPECT_EQ(feed.taken(), static_cast<int>(d.sheets.size()));
}

// A deck file is read one sheet ahead of the reader: a bad line is met only when the sheet
// before it is taken, and the tray ends there.
TEST(DeckFeed, ReadsOneSheetAheadAndEndsTheTrayAtABadLine) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sim-deck.txt"));
    ASSERT_TRUE(writeTextLines(path, {u"open-fails 2"_qs, u"sheet A"_qs, u"1: F"_qs, u"sheet B"_qs,
                                      u"lines 7"_qs, u"sheet C"_qs, u"2: G"_qs, u"sheet D"_qs}));
    // Declared before the feed because the callback refers to it and can be called from a later
    // take().
    QStringList errors;
    DeckFeed feed = DeckFeed::fromFile(path, [&](const QString& e) { errors << e; });
    EXPECT_EQ(feed.setup().openFailures, 2);
    ASSERT_TRUE(feed.front());
    EXPECT_EQ(feed.front()->name, u"A"_qs);
    EXPECT_EQ(feed.take().front.level(0, 0), 15);
    EXPECT_TRUE(errors.isEmpty());
    ASSERT_TRUE(feed.front());
    EXPECT_EQ(feed.take().linesRead, 7);
    EXPECT_EQ(errors, QStringList{u"line 7: 'G' is no level digit"_qs});
    EXPECT_EQ(feed.error(), errors.value(0));
    // Sheet D is well formed but follows the bad line, so it is not offered. A take() from the
    // empty tray gives a default sheet and leaves the count at 2.
    EXPECT_EQ(feed.front(), nullptr);
    EXPECT_EQ(feed.take(), DeckSheet{});
    EXPECT_EQ(feed.taken(), 2);

    // Bad in its first sheet, or missing: an empty tray from the start.
    ASSERT_TRUE(writeTextLines(path, {u"reset-fails 1"_qs, u"sheet"_qs, u"lines many"_qs}));
    errors.clear();
    feed = DeckFeed::fromFile(path, [&](const QString& e) { errors << e; });
    // The first sheet is read inside fromFile, so its error is reported before the call returns.
    EXPECT_EQ(errors, QStringList{u"line 3: lines needs a count"_qs});
    EXPECT_EQ(feed.front(), nullptr);
    // "reset-fails 1" was a good line, yet the setup falls back to its defaults when the first
    // sheet fails.
    EXPECT_EQ(feed.setup(), DeckSetup{});
    // No callback is passed here, so error() is the way to learn why the tray is empty.
    feed = DeckFeed::fromFile(dir.filePath(QStringLiteral("none.txt")));
    EXPECT_EQ(feed.front(), nullptr);
    EXPECT_TRUE(feed.error().startsWith(u"cannot read the deck "_qs));
}

// Keeps the example in the documentation true to the parser: a change to the format or to the
// example has to be matched in the other and here.
TEST(DeckParse, TheDocumentedExampleReadsAsDescribed) {
    QFile doc(QStringLiteral(VARNEL_SOURCE_DIR "/sim/DECK.md"));
    ASSERT_TRUE(doc.open(QIODevice::ReadOnly));
    const auto lines = std::optional(QString::fromUtf8(doc.readAll()).split(u'\n'));
    const qsizetype heading = lines->indexOf(QStringLiteral("### Example"));
    ASSERT_GE(heading, 0);
    // indexOf compares whole list entries, so the heading and both fences must stand alone on
    // their lines; a fence with a language name after it would not be found.
    const qsizetype open = lines->indexOf(QStringLiteral("```"), heading);
    const qsizetype close = lines->indexOf(QStringLiteral("```"), open + 1);
    ASSERT_GT(close, open);
    // Takes the lines strictly between the fences: with fences at 10 and 15 it starts at 11 and
    // takes 4.
    const auto parsed = parseDeck(lines->mid(open + 1, close - open - 1).join(u'\n'));
    ASSERT_TRUE(parsed.deck) << parsed.error.toStdString();
    const Deck& d = *parsed.deck;
    EXPECT_EQ(d.setup.openFailures, 1);
    ASSERT_EQ(d.sheets.size(), 2u);
    EXPECT_EQ(d.sheets[0].name, QStringLiteral("Ayşe"));
    EXPECT_EQ(d.sheets[0].barcode, QStringLiteral("100234"));
    EXPECT_EQ(d.sheets[0].front.level(4, 0), 15);
    EXPECT_EQ(d.sheets[0].front.level(2, 1), 15);
    EXPECT_EQ(d.sheets[0].front.level(0, 2), 15);
    EXPECT_EQ(d.sheets[0].back->level(1, 4), 15);
    EXPECT_EQ(d.sheets[1].linesRead, 39);
    EXPECT_EQ(d.sheets[1].fault.status, 0x40110001u);
}
