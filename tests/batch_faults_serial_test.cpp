// Every status of the serial reader (two-character statuses of a two-sided machine, single
// characters of a one-sided one, and two characters taken apart side by side), injected into
// the middle of a batch through the simulated serial reader: the operator reads the right
// question, and whatever the answer every sheet the reader put in the accepted tray is in the
// data file once the program has started again.

#include <gtest/gtest.h>

#include "batch/scripted_operator.h"
#include "tests/support/fault_tally.h"
#include "tests/support/program_readers.h"
#include "tests/support/serial_batch_cases.h"

namespace varnel::testing {
namespace {

struct Outcome {
    QStringList questions;     // message texts, CR written \r
    QStringList sheetsInData;  // the answers and number of each data line
    QStringList sheetsInTray1;
    bool ended = false;
    bool reported = false;  // the reader gave the fault
};

const char* const kSheets[][2] = {{"BDA", "307"}, {"EEC", "512"}, {"ACE", "100"}};

Outcome runFault(const QString& fault, bool duplex, const QString& answer) {
    QTemporaryDir dir;
    {
        QFile form(dir.filePath(QStringLiteral("sinav.fmt")));
        EXPECT_TRUE(form.open(QIODevice::WriteOnly));
        form.write(kForm);
    }
    QString deckText;
    for (int s = 0; s < 3; ++s)
        deckText += sheet(kSheets[s][0], kSheets[s][1], 2,
                          s == 1 ? u"fault "_qs + fault + u'\n' : QString());
    const sim::DeckParse parsed = sim::parseDeck(deckText);
    EXPECT_TRUE(parsed.deck.has_value()) << parsed.error.toStdString();
    sim::SerialReaderOptions options;
    options.duplexMachine = duplex;
    options.readingLines = 25;
    SerialReaderSim reader(*parsed.deck, options);

    Outcome o;
    ScriptedOperator op({u"text:AB"_qs, answer});
    op.setOpenFileAnswer(dir.filePath(QStringLiteral("cikti.txt")));
    {
        ProgramState state(op);
        op.setTicks(&state.ticks);
        const QString keep = QDir::currentPath();
        programStart(state, dir.path());
        // Two-sided paper too: with one-sided paper the back head's "40" is no fault.
        state.settings.duplexMachine = state.settings.duplexPaper = duplex;
        state.settings.TwoSidedReading = duplex;
        serialConnection(state).port = std::make_unique<SimSerialPort>(reader);
        try {
            startOrContinueBatch(state, QStringLiteral("sinav"));
            programExit(state, QString());
        } catch (const ProgramEnd&) {
            o.ended = true;
        }
        QDir::setCurrent(keep);
    }
    {
        // Started again: what a program that ended at once left is written now.
        ScriptedOperator again;
        ProgramState state(again);
        const QString keep = QDir::currentPath();
        programStart(state, dir.path());
        QDir::setCurrent(keep);
    }
    for (const QString& line : op.transcript())
        if (line.startsWith(u"message YesNo "_qs)) o.questions << line.mid(14);
    for (const QString& line :
         readTextLines(dir.filePath(QStringLiteral("cikti.dat"))).value_or(QStringList()))
        o.sheetsInData << line.left(6);
    o.reported = reader.faultsReported() > 0;
    for (const QString& entry : reader.trayLog()) {
        const QStringList words = entry.split(u' ');
        if (words.size() == 4 && words[3] == u"1") {
            const int n = words[1].toInt();
            o.sheetsInTray1 << QString::fromLatin1(kSheets[n - 1][0]) +
                                   QString::fromLatin1(kSheets[n - 1][1]);
        }
    }
    return o;
}

const QString kQ = u"\\rDevam edilecek mi?"_qs;
const QString kAgain = u"Lütfen bu kağıdı tekrar okutun"_qs;  // shown without the question line

struct StatusCase {
    QString status;
    QString question;
};

// Table A: statuses of a two-sided machine.
const std::vector<StatusCase> kTwoCharacter = {
    {u"11"_qs, u"Kağıt sıkıştı"_qs + kQ},
    {u"22"_qs, u"Kağıt problemi"_qs + kQ},
    {u"33"_qs, u"Kağıt besleme hatası"_qs + kQ},
    {u"40"_qs, u"Arka yüz Okuma çizgisi hatası"_qs + kQ},
    {u"04"_qs, u"Ön yüz Okuma çizgisi hatası"_qs + kQ},
    {u"44"_qs, u"Her iki yüz Okuma çizgisi hatası"_qs + kQ},
    {u"55"_qs, u"Kağıt bitti."_qs + kQ},
    {u"66"_qs, u"Çift kağıt geçti"_qs + kQ},
    {u"99"_qs, kAgain},
    {u"@@"_qs, u"Okuma çizgisi hatası"_qs + kQ},
    {u"AA"_qs, u"Kağıt besleme zaman aşımı hatası"_qs + kQ},
    {u"BB"_qs, u"Tepsi boş"_qs + kQ},
    {u"CC"_qs, u"Kağıt mandalı hatası"_qs + kQ},
    {u"DD"_qs, u"Kapak açık"_qs + kQ},
    {u"PP"_qs, u"Gönderilen komut hatalı"_qs + kQ},
    {u"QQ"_qs, u"İletişim hatası"_qs + kQ},
    {u"pp"_qs, u"Donanım hatası"_qs + kQ},
    {u"qq"_qs, u"Donanım hatası"_qs + kQ},
    {u"rr"_qs, u"Donanım hatası"_qs + kQ},
    {u"ss"_qs, u"Donanım hatası"_qs + kQ},
    {u"tt"_qs, u"Donanım hatası"_qs + kQ},
    {u"uu"_qs, u"Donanım hatası"_qs + kQ},
    {u"vv"_qs, u"Donanım hatası"_qs + kQ},
    {u"ww"_qs, u"Donanım hatası"_qs + kQ},
    // Table C: the back character first, the front falling back to the back's text.
    {u"01"_qs, u"Ön yüz : Kağıt sıkıştı\\rArka yüz :  "_qs + kQ},
    {u"10"_qs, u"Ön yüz : Kağıt sıkıştı\\rArka yüz : Kağıt sıkıştı "_qs + kQ},
    {u"08"_qs, kQ},
    {u"r5"_qs, u"Ön yüz : Kağıt bitti.\\rArka yüz : Okuma gözü yoğunluk hatası "_qs + kQ},
    {u"t@"_qs, u"Ön yüz : Okuma çizgisi hatası\\rArka yüz : Barkod donanım hatası "_qs + kQ},
    {u"v0"_qs, u"Ön yüz : Ana gövde donanım hatası\\rArka yüz : Ana gövde donanım hatası "_qs + kQ},
    {u"0w"_qs, u"Ön yüz : Ana gövde sürücü sistemi donanım hatası\\rArka yüz :  "_qs + kQ},
    {u"2B"_qs, u"Ön yüz : Tepsi boş\\rArka yüz : Kağıt problemi "_qs + kQ},
    {u"sD"_qs, u"Ön yüz : Kapak açık\\rArka yüz : Okuma gözü yoğunluk hatası "_qs + kQ},
};

// Table B: statuses of a one-sided machine, all asked with one output tray.
const std::vector<StatusCase> kOneCharacter = {
    {u"1"_qs, u"Kağıt sıkıştı"_qs + kQ},
    {u"2"_qs, u"Kağıt problemi"_qs + kQ},
    {u"3"_qs, u"Kağıt besleme hatası"_qs + kQ},
    {u"4"_qs, u"Okuma çizgisi hatası"_qs + kQ},
    {u"5"_qs, u"Kağıt bitti."_qs + kQ},
    {u"6"_qs, u"Çift kağıt geçti"_qs + kQ},
    {u"9"_qs, kAgain},
    {u"@"_qs, u"Okuma çizgisi hatası"_qs + kQ},
    {u"A"_qs, u"Kağıt besleme zaman aşımı hatası"_qs + kQ},
    {u"B"_qs, u"Tepsi boş"_qs + kQ},
    {u"C"_qs, u"Kağıt mandalı hatası"_qs + kQ},
    {u"D"_qs, u"Kapak açık"_qs + kQ},
    {u"P"_qs, u"Gönderilen komut hatalı"_qs + kQ},
    {u"Q"_qs, u"İletişim hatası"_qs + kQ},
    {u"p"_qs, u"Donanım hatası"_qs + kQ},
    {u"q"_qs, u"Donanım hatası"_qs + kQ},
    {u"r"_qs, u"Donanım hatası"_qs + kQ},
    {u"s"_qs, u"Donanım hatası"_qs + kQ},
    {u"t"_qs, u"Donanım hatası"_qs + kQ},
    {u"u"_qs, u"Donanım hatası"_qs + kQ},
    {u"v"_qs, u"Donanım hatası"_qs + kQ},
    {u"w"_qs, u"Donanım hatası"_qs + kQ},
    {u"x"_qs, kAgain},
    {u"b"_qs, kAgain},
};

void checkAll(const std::vector<StatusCase>& cases, bool duplex, const char* what) {
    FaultTally tally(what);
    for (const StatusCase& c : cases) {
        for (const QString& answer : {u"Yes"_qs, u"No"_qs}) {
            SCOPED_TRACE(c.status.toStdString() + " " + answer.toStdString());
            tally.begin();
            const Outcome o = runFault(u"serial "_qs + c.status, duplex, answer);
            ASSERT_FALSE(o.questions.isEmpty());
            EXPECT_EQ(o.questions.first().toStdString(), c.question.toStdString());
            EXPECT_EQ(o.sheetsInData, o.sheetsInTray1);
            ASSERT_FALSE(o.sheetsInTray1.isEmpty());
            EXPECT_EQ(o.sheetsInTray1.first(), u"BDA307"_qs);
            if (answer == u"No") {
                EXPECT_FALSE(o.sheetsInTray1.contains(u"ACE100"_qs));
            }
            tally.end(o.reported);
        }
    }
}

}  // namespace

// A reader that stops answering ends the program at once after the operator's No; the sheets
// already accepted are written when the program starts again.
TEST(SerialFaults, ReaderStopsAnswering) {
    FaultTally tally("a serial reader that stops answering");
    for (const QString& answer : {u"Yes"_qs, u"No"_qs}) {
        SCOPED_TRACE(answer.toStdString());
        tally.begin();
        const Outcome o = runFault(u"silent"_qs, false, answer);
        ASSERT_FALSE(o.questions.isEmpty());
        EXPECT_EQ(o.questions.first().toStdString(),
                  "Optik Okuyucu Komut Alm\xC4\xB1yor. Devam Edilecek mi?");
        EXPECT_TRUE(o.ended);
        EXPECT_EQ(o.sheetsInTray1, QStringList{u"BDA307"_qs});
        EXPECT_EQ(o.sheetsInData, o.sheetsInTray1);
        tally.end(o.reported);
    }
}

TEST(SerialFaults, TwoCharacterStatuses) {
    checkAll(kTwoCharacter, true, "serial statuses of a two-sided machine");
}

TEST(SerialFaults, OneCharacterStatuses) {
    checkAll(kOneCharacter, false, "serial statuses of a one-sided machine");
}

}  // namespace varnel::testing
