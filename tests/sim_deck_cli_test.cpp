/*
 * Runs the built varnel-deck program as a separate process and checks its exit code, its messages
 * and the files it writes. The good run is compared with the generator called directly in the
 * test, so the program must add or lose nothing on the way from the answer file to the deck and
 * data files. The bad runs must end with their own exit codes and leave no deck behind.
 */
#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

#include "formdef/form_reader.h"
#include "sim/deck_generator.h"
#include "text/textfile.h"

using namespace varnel;

namespace {

// An exitCode of -1 means that the program gave no result: it did not start, ran past the time
// limit or crashed.
struct ToolRun {
    int exitCode = -1;
    QString out, err;
};

ToolRun runDeckTool(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral(VARNEL_BINARY_DIR "/sim/varnel-deck"), args);
    ToolRun r;
    if (!p.waitForFinished(30000)) return r;
    // QProcess gives a meaningful exit code only after a normal exit, so a crash is turned into -1
    // and cannot pass for a 0.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

const QString kSample = QStringLiteral(VARNEL_SOURCE_DIR "/samples/sinav.fmt");

}  // namespace

TEST(DeckTool, WritesTheDeckAndTheDataLinesOfTheSampleExam) {
    QTemporaryDir dir;
    const QStringList answers = {
        QStringLiteral("# öğrenci no|kitapçık|şube|ad|1-20|21-40"),
        QStringLiteral("0123456789|A|C|AYŞE YILMAZ|ABCDEABCDEABCDEABCDE|EDCBA"),
        QString(),
        QStringLiteral("9876543210|B|F|ÖMER|*"),
    };
    ASSERT_TRUE(writeTextLines(dir.filePath(QStringLiteral("cevap.txt")), answers));
    const ToolRun r = runDeckTool({kSample, dir.filePath(QStringLiteral("cevap.txt")),
                                   dir.filePath(QStringLiteral("sim-deck.txt")),
                                   dir.filePath(QStringLiteral("beklenen.dat"))});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.startsWith(QStringLiteral("2 kağıt: "))) << r.out.toStdString();

    // The same as the generator gives in the program's own process.
    const auto form = readFormDefinition(kSample);
    ASSERT_TRUE(form);
    // Only entries 1 and 3 are sheets: entry 0 is a comment and entry 2 is blank, and the program
    // must skip both to report two sheets.
    const sim::GeneratedDeck expected =
        sim::generateDeck(*form, {{answers[1].split(u'|'), {}}, {answers[3].split(u'|'), {}}});
    ASSERT_TRUE(expected.ok()) << expected.error.toStdString();
    const auto deck = sim::readDeckFile(dir.filePath(QStringLiteral("sim-deck.txt")));
    ASSERT_TRUE(deck.deck) << deck.error.toStdString();
    EXPECT_EQ(*deck.deck, expected.deck);
    EXPECT_EQ(readTextLines(dir.filePath(QStringLiteral("beklenen.dat"))), expected.dataLines);
    // The literal guards against an error that the program and the generator share. The name is
    // padded from 11 to 15 places and the second answer block from 5 to 20, which makes
    // 10+1+1+15+20+20 = 67 characters.
    EXPECT_EQ(
        expected.dataLines[0],
        QStringLiteral("0123456789ACAYŞE YILMAZ    ABCDEABCDEABCDEABCDEEDCBA               "));
}

TEST(DeckTool, RefusesWhatItCannotDo) {
    QTemporaryDir dir;
    // Eleven digits, one more than the ten places of the student number in window 1.
    ASSERT_TRUE(
        writeTextLines(dir.filePath(QStringLiteral("cevap.txt")), {QStringLiteral("01234567890")}));
    struct Case {
        QStringList args;
        const char* err;
        int exitCode;
    } cases[] = {
        {{kSample}, "Kullanım: ", 2},
        {{dir.filePath(QStringLiteral("yok.fmt")), dir.filePath(QStringLiteral("cevap.txt")),
          dir.filePath(QStringLiteral("d.txt"))},
         "yok.fmt okunamadı.",
         1},
        {{kSample, dir.filePath(QStringLiteral("cevap.txt")),
          dir.filePath(QStringLiteral("d.txt"))},
         "sheet 1, window 1",
         1},
    };
    for (const Case& c : cases) {
        const ToolRun r = runDeckTool(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode);
        // Looks for a part of the message, since the full text can hold the path of the temporary
        // folder.
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.err))) << r.err.toStdString();
    }
    // Two of the cases name d.txt as their deck, so a refusal must come before the file is
    // created.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("d.txt"))));
}
