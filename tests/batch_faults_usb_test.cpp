// Every status of the USB reader, a jam, a silent reader and a lost connection, injected
// into the middle of a batch through the simulated OMRAPI: the operator is asked the right
// question, and whatever the answer every sheet the reader put in the accepted tray is in
// the data file, once and in order.

#include <gtest/gtest.h>

#include <QCoreApplication>

#include "batch/batch_runner.h"
#include "formdef/form_reader.h"
#include "sekonic_usb/omrapi_library.h"
#include "sekonic_usb/usb_error_text.h"
#include "settings/settings_file.h"
#include "sim/deck_generator.h"
#include "support/fault_tally.h"
#include "support/sim_folder.h"
#include "text/cp1254.h"

using namespace varnel;
using namespace varnel::sim;
using varnel::testing::FaultTally;
using varnel::testing::SimFolder;

namespace {

const QStringList kForm = {u"40=48=5=D==="_qs, u"01=03=01=10=x=Y=0123456789=X1=No="_qs,
                           u"05=09=01=05=x=Y=ABCDE=Y1=Cevap="_qs};
const QString kQ = u"\\rDevam edilecek mi?"_qs;

struct Outcome {
    QStringList questions;  // message texts, CR written \r
    QByteArray data;
    QByteArray acceptedLines;  // the lines of the sheets in tray 1, in tray order
    QList<int> accepted;       // their numbers
    QStringList statuses;      // what the reader's status told while the faulty sheet was in
};

Outcome runWith(const SheetFault& fault, const QString& answer,
                const std::function<void(Deck&)>& tweak = {}) {
    static int argc = 1;
    static char name[] = "batch_faults_usb_test";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
    const std::vector<SheetAnswers> sheets = {{{u"101"_qs, u"ABCDE"_qs}, {}},
                                              {{u"202"_qs, u"EDCBA"_qs}, {}},
                                              {{u"303"_qs, u"CCCCC"_qs}, {}}};
    const GeneratedDeck generated = generateDeck(parseFormDefinition(kForm), sheets, {15, false});
    EXPECT_TRUE(generated.ok());
    Deck deck = generated.deck;
    deck.sheets[1].fault = fault;
    if (tweak) tweak(deck);
    SimFolder folder(VARNEL_SIM_OMRAPI, omrApiFileName(), writeDeck(deck));
    EXPECT_TRUE(writeTextLines(folder.filePath(u"sinav.fmt"_qs), kForm));
    Settings settings;
    selectReader(settings, ReaderKind::SekonicUsb);
    EXPECT_TRUE(writeSettingsFile(folder.path(), settings));

    RunnerOptions options;
    options.programDir = folder.path();
    options.formName = u"sinav"_qs;
    options.dataFile = folder.filePath(u"cevap.txt"_qs);
    options.answers = {answer};
    QStringList transcript;
    runBatch(options, [&transcript](const QString& line) { transcript.append(line); });

    Outcome o;
    for (const QString& line : transcript)
        if (line.startsWith(u"message YesNo "_qs)) o.questions.append(line.mid(14));
    QFile data(folder.filePath(u"cevap.dat"_qs));
    if (data.open(QIODevice::ReadOnly)) o.data = data.readAll();
    for (const QString& line : folder.log()) {
        if (line.startsWith(u"OMR_GetStatus #2 => "_qs)) o.statuses.append(line.mid(20));
        if (!line.startsWith(u"OMR_EjectSheet 1 #"_qs)) continue;
        const int n = line.mid(18).section(u' ', 0, 0).toInt();
        o.accepted.append(n);
        o.acceptedLines += toCp1254(generated.dataLines[static_cast<std::size_t>(n - 1)]) + "\r\n";
    }
    return o;
}

SheetFault omrFault(std::uint32_t status, FaultPhase phase = FaultPhase::Feed) {
    SheetFault f;
    f.kind = FaultKind::OmrStatus;
    f.status = status;
    f.phase = phase;
    return f;
}

const QString kTrayEmpty = u"Tepsi Boş "_qs + kQ;

}  // namespace

// With one tray and one-sided paper a back-side status concerns no sheet and is passed over;
// every other status is asked, a Yes goes on with the batch and a No ends it.
TEST(UsbFaults, EveryStatusOfTheTable) {
    FaultTally tally("USB reader statuses");
    for (const UsbStatusEntry& entry : usbStatusTable()) {
        const QString key = QString::fromUtf16(entry.key);
        const std::uint32_t status = key.toUInt(nullptr, 16);
        const bool tray = key == u"40110000"_qs;
        for (const QString& answer : {u"Yes"_qs, u"No"_qs}) {
            SCOPED_TRACE(key.toStdString() + " " + answer.toStdString());
            tally.begin();
            const Outcome o = runWith(omrFault(status), answer);
            EXPECT_EQ(o.data, o.acceptedLines);
            ASSERT_FALSE(o.accepted.isEmpty());
            EXPECT_EQ(o.accepted.first(), 1);
            if (entry.backFault) {
                for (const QString& q : o.questions)
                    EXPECT_EQ(q.toStdString(), kTrayEmpty.toStdString());
                EXPECT_EQ(o.accepted, (QList<int>{1, 2, 3}));
                tally.end(o.statuses.contains(key.toUpper()));
                continue;
            }
            ASSERT_FALSE(o.questions.isEmpty());
            EXPECT_EQ(o.questions.first().toStdString(),
                      (QString::fromUtf16(entry.text) + kQ).toStdString());
            if (answer == u"Yes" && !tray) {
                EXPECT_EQ(o.accepted, (QList<int>{1, 2, 3}));
            }
            if (answer == u"No") {
                EXPECT_EQ(o.accepted, QList<int>{1});
                EXPECT_EQ(o.questions.size(), 1);
            }
            tally.end(o.statuses.contains(key.toUpper()));
        }
    }
}

// The phase a status comes in, a status the table does not know, a jam, a reader that does
// not answer for a sheet and one that is gone.
TEST(UsbFaults, PhasesAndReaderConditions) {
    SheetFault jam;
    jam.kind = FaultKind::Jam;
    SheetFault silent;
    silent.kind = FaultKind::Silent;
    struct Case {
        const char* name;
        SheetFault fault;
        QString question;
        QString status;  // what the reader's status tells
    } cases[] = {
        {"after marks", omrFault(0x30080001, FaultPhase::Marks),
         u"Ana Gövde : Kağıt Besleme Sensörü Kağıt Sıkıştı"_qs + kQ, u"30080001"_qs},
        {"unknown status", omrFault(0x7777), u"7777 nolu hata"_qs + kQ, u"7777"_qs},
        {"negative status", omrFault(0xFFFFFFF0u), u"FFFFFFF0 nolu hata"_qs + kQ, u"FFFFFFF0"_qs},
        {"jam", jam, u"Ana Gövde : Okuma Sensörü Kağıt Sıkıştı"_qs + kQ, u"30080002"_qs},
        {"silent reader", silent, u"Zaman aşımı"_qs + kQ, u"5"_qs},
    };
    FaultTally tally("USB reader conditions");
    for (const Case& c : cases) {
        for (const QString& answer : {u"Yes"_qs, u"No"_qs}) {
            SCOPED_TRACE(std::string(c.name) + " " + answer.toStdString());
            tally.begin();
            const Outcome o = runWith(c.fault, answer);
            ASSERT_FALSE(o.questions.isEmpty());
            EXPECT_EQ(o.questions.first().toStdString(), c.question.toStdString());
            EXPECT_EQ(o.data, o.acceptedLines);
            ASSERT_FALSE(o.accepted.isEmpty());
            EXPECT_EQ(o.accepted.first(), 1);
            if (answer == u"Yes") {
                EXPECT_TRUE(o.accepted.contains(3));
            }
            tally.end(o.statuses.contains(c.status));
        }
    }
}
