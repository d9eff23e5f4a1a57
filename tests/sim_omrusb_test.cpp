/*
 * Drives an OmrUsbReader through its text commands, with a script file in its folder and a deck of
 * sheets as input. `S` loads the script, `R/` and `r` read a sheet, and then the error code and
 * the reply are fetched separately. Commands return 1 when they succeed, 0 when they fail with a
 * code to fetch, and a negative number when the connection is lost, whereas init returns 0 for
 * success.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "sim/omrusb_reader.h"
#include "text/textfile.h"

using namespace varnel;
using namespace varnel::sim;

namespace {

const QStringList kScript = {
    QStringLiteral("B/"),   QStringLiteral("G 03 07 02 05/"),        QStringLiteral("D 01 ABCDE/"),
    QStringLiteral("T A/"), QStringLiteral("F 002 01 U S 01 01 R/"),
};

// A sheet marked at bubble `bubble` (1-based) of line 2, or blank when 0.
DeckSheet sheetWith(int bubble, SheetFault fault = {}) {
    DeckSheet s;
    if (bubble > 0) s.front.set(bubble - 1, 1, 12);
    s.fault = fault;
    return s;
}

SheetFault nanhaoFault(const QString& code, int times = 1) {
    SheetFault f;
    f.kind = FaultKind::NanhaoError;
    f.text = code;
    f.times = times;
    return f;
}

struct Folder {
    QTemporaryDir dir;
    // EXPECT rather than ASSERT, because a constructor cannot use the fatal form.
    Folder() { EXPECT_TRUE(writeTextLines(dir.filePath(QStringLiteral("Gecici.txt")), kScript)); }
    QString path() const { return dir.path(); }
};

QString errorOf(OmrUsbReader& r) {
    // The code is two characters without a terminator, so the length is given explicitly.
    char code[2];
    r.error(code);
    return QString::fromLatin1(code, 2);
}

QString replyOf(OmrUsbReader& r) {
    // The buffer must hold the full reply length. Trimming doesn't remove `?`, so any part that
    // fetch left unwritten would make the comparisons fail.
    QByteArray buffer(kNanhaoReplyLength, '?');
    r.fetch(buffer.data());
    return QString::fromLatin1(buffer);
}

}  // namespace

TEST(OmrUsbSimulator, ServesTheDeckThroughTheScript) {
    Folder folder;
    Deck deck;
    deck.sheets = {sheetWith(3), sheetWith(0), sheetWith(5)};
    OmrUsbReader r(folder.path(), deck);
    EXPECT_EQ(r.init(1), 0);
    EXPECT_EQ(r.command("S Gecici.txt/"), 1);
    // The leading A belongs to every reply; the character after it is the bubble's letter, or a
    // dot for the blank sheet.
    for (const char* expected : {"AC", "A.", "AE"}) {
        EXPECT_EQ(r.command("R/"), 1);
        EXPECT_EQ(r.command("r A 0001 2976"), 1);
        EXPECT_EQ(errorOf(r), u"00");
        const QString reply = replyOf(r);
        EXPECT_EQ(reply.size(), kNanhaoReplyLength);
        EXPECT_EQ(reply.trimmed(), QString::fromLatin1(expected));
    }
    EXPECT_EQ(r.command("R/"), 1);
    EXPECT_EQ(r.command("r A 0001 2976"), 0);
    EXPECT_EQ(errorOf(r), u"16");  // tray empty
}

TEST(OmrUsbSimulator, FaultsOfTheDeck) {
    SheetFault silent;
    silent.kind = FaultKind::Silent;
    SheetFault jam;
    jam.kind = FaultKind::Jam;
    struct Case {
        const char* what;
        DeckSheet sheet;
        // Each entry is one `R/` and `r` pair on the same sheet. A failed read doesn't use up the
        // sheet, so after its faults it still gives AB. The third case returns 0 with code 00, so
        // the code alone doesn't tell a failure from a success.
        std::vector<std::pair<int, const char16_t*>> reads;  // result and error of each read
    } cases[] = {
        {"an error code once, then the sheet",
         sheetWith(2, nanhaoFault(QStringLiteral("03"))),
         {{0, u"03"}, {1, u"00"}}},
        {"an error code twice",
         sheetWith(2, nanhaoFault(QStringLiteral("11"), 2)),
         {{0, u"11"}, {0, u"11"}, {1, u"00"}}},
        {"a failure without a code",
         sheetWith(2, nanhaoFault(QStringLiteral("00"))),
         {{0, u"00"}, {1, u"00"}}},
        {"a jam", sheetWith(2, jam), {{0, u"07"}, {1, u"00"}}},
    };
    for (const Case& c : cases) {
        Folder folder;
        Deck deck;
        deck.sheets = {c.sheet};
        OmrUsbReader r(folder.path(), deck);
        r.command("S Gecici.txt/");
        for (const auto& [result, code] : c.reads) {
            EXPECT_EQ(r.command("R/"), 1) << c.what;
            EXPECT_EQ(r.command("r A 0001 2976"), result) << c.what;
            EXPECT_EQ(errorOf(r), QString::fromUtf16(code)) << c.what;
        }
        EXPECT_EQ(replyOf(r).trimmed(), u"AB") << c.what;
    }

    // The fault belongs to the second sheet, so the first reads normally and the loss already
    // shows at the next `R/`, before any `r`.
    Folder folder;
    Deck deck;
    deck.sheets = {sheetWith(1), sheetWith(2, silent)};
    OmrUsbReader r(folder.path(), deck);
    r.command("S Gecici.txt/");
    EXPECT_EQ(r.command("R/"), 1);
    EXPECT_EQ(r.command("r A 0001 2976"), 1);
    EXPECT_LT(r.command("R/"), 0);  // the connection is lost before the second sheet
}

TEST(OmrUsbSimulator, StartAndScriptFailures) {
    Folder folder;
    Deck deck;
    deck.setup.openFailures = 2;
    deck.sheets = {sheetWith(1)};
    OmrUsbReader r(folder.path(), deck);
    EXPECT_LT(r.init(1), 0);
    EXPECT_LT(r.init(1), 0);
    EXPECT_EQ(r.init(1), 0);

    // The failures from here to `X/` must not use up the deck's only sheet, as the last read still
    // gets it. That read also shows that `r` works without an `R/` before it.
    EXPECT_EQ(r.command("r A 0001 2976"), 0);  // no script loaded yet
    EXPECT_EQ(errorOf(r), u"01");
    EXPECT_EQ(r.command("S Yok.txt/"), 0);
    EXPECT_EQ(errorOf(r), u"01");
    EXPECT_EQ(r.command("X/"), 0);
    EXPECT_EQ(errorOf(r), u"06");
    EXPECT_EQ(r.command("S GECICI.TXT/"), 1);  // the folder is case-blind, as on Windows
    EXPECT_EQ(r.command("r A 0001 2976"), 1);
    EXPECT_EQ(replyOf(r).trimmed(), u"AA");
}

TEST(OmrUsbSimulator, ReadsTheDeckFileOfItsFolder) {
    Folder folder;
    Deck deck;
    deck.sheets = {sheetWith(4)};
    // Written before the reader is constructed without a deck argument, so that it takes its
    // sheets from this file.
    ASSERT_TRUE(writeDeckFile(folder.dir.filePath(QStringLiteral("sim-deck.txt")), deck));
    OmrUsbReader r(folder.path());
    r.command("S Gecici.txt/");
    EXPECT_EQ(r.command("r A 0001 2976"), 1);
    EXPECT_EQ(replyOf(r).trimmed(), u"AD");
    const auto log = readTextLines(folder.dir.filePath(QStringLiteral("sim-omrusb.log")));
    ASSERT_TRUE(log);
    EXPECT_TRUE(log->contains(QStringLiteral("sheet #1 read"))) << log->join(u'|').toStdString();
}
