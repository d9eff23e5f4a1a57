// Every error code of the Nanhao reader and a lost connection, injected into the middle of a
// batch through the simulated OmrUsb library: the operator reads the right question, and
// whatever the answer every sheet read before is in the data file, once, when the program
// has started again.

#include <gtest/gtest.h>

#include <QFileInfo>

#include "support/fault_tally.h"
#include "support/program_run.h"

using namespace varnel;
using namespace varnel::sim;
using varnel::testing::FaultTally;

namespace {

// A four-digit number down lines 2-11 and five answers on lines 15-19.
const QStringList kForm = {u"40=48=7=D==="_qs, u"02=11=01=04=x=D=0123456789=X0=Numara="_qs,
                           u"15=19=01=05=x=Y=ABCDE=Y0=Cevap="_qs};

DeckSheet numbered(const QString& number, const QString& answers, const SheetFault& f = {}) {
    DeckSheet s;
    for (int p = 0; p < number.size(); ++p) s.front.set(p, 1 + number[p].digitValue(), 12);
    for (int q = 0; q < answers.size(); ++q) s.front.set(answers[q].unicode() - u'A', 14 + q, 12);
    s.fault = f;
    return s;
}

struct Outcome {
    QStringList questions;
    QStringList lines;  // of the data file after the program started again
    bool ended = false;
    QStringList log;  // of the simulated OmrUsb
};

Outcome runWith(const SheetFault& fault, const QString& answer) {
    varnel::testing::ProgramRun run;
    run.form = kForm;
    selectReader(run.settings, ReaderKind::Nanhao);
    run.libraries = {{QStringLiteral(VARNEL_OMRUSB_LIBRARY), QStringLiteral("libOmrUsb.so")}};
    run.deck.sheets = {numbered(u"1001"_qs, u"ABCDE"_qs), numbered(u"2002"_qs, u"EDCBA"_qs, fault),
                       numbered(u"3003"_qs, u"CCCCC"_qs)};
    Outcome o;
    o.ended = !run.run({answer});
    for (const QString& m : run.messages())
        if (m.startsWith(u"YesNo "_qs)) o.questions << m.mid(6);
    {
        // Started again: rows that a program ending at once left are written now.
        ScriptedOperator op;
        ProgramState state(op);
        const QString keep = QDir::currentPath();
        programStart(state, QFileInfo(run.path(u"sinav.fmt"_qs)).absolutePath());
        QDir::setCurrent(keep);
    }
    o.log = readTextLines(run.path(u"sim-omrusb.log"_qs)).value_or(QStringList());
    const QString data = run.dataFile();
    if (data != u"<none>") o.lines = data.split(u"\r\n"_qs, Qt::SkipEmptyParts);
    return o;
}

SheetFault nanhao(const QString& code) {
    SheetFault f;
    f.kind = FaultKind::NanhaoError;
    f.text = code;
    return f;
}

const QString kQ = u"\\rDevam edilecek mi?"_qs;

}  // namespace

TEST(NanhaoFaults, EveryErrorCode) {
    const Outcome clean = runWith({}, u"No"_qs);
    ASSERT_EQ(clean.lines.size(), 3);
    const std::pair<const char*, QString> codes[] = {
        {"01", u"Format hatası"_qs},
        {"02", u"Veri aşımı hatası (ilk kafa)"_qs},
        {"03", u"Çift kağıt hatası"_qs},
        {"04", u"Biçem işaret hatası"_qs},
        {"05", u"Nokta ve çizgi tespit hatası"_qs},
        {"06", u"Komut parametre hatası"_qs},
        {"07", u"Kağıt sıkışması veya okuma çizgisi hatası"_qs},
        {"08", u"Çevrimdışı"_qs},
        {"09", u"Okuma çizgisi hatası"_qs},
        {"10", u"Bilinmeyen hata"_qs},
        {"11", u"A ve B uymama hatası"_qs},
        {"12", u"Veri aşımı hatası(ikinci kafa)"_qs},
        {"13", u"Biçem işaret hatası(ikinci kafa)"_qs},
        {"14", u"Bilinmeyen hata"_qs},
        {"15", u"Nokta ve çizgi tespit hatası (ikinci kafa)"_qs},
        {"16", u"Tepsi boş"_qs},
        {"17", u"Kağıt sıkışması veya okuma çizgisi hatası (ikinci kafa)"_qs},
        {"18", u"İletişim hatası"_qs},
        {"19", u"Okuma çizgisi hatası (ikinci kafa)"_qs},
        {"20", u"Tanımsız Hata"_qs},
        {"7x", u"Tanımsız Hata"_qs},
    };
    FaultTally tally("Nanhao error codes");
    for (const auto& [code, text] : codes) {
        for (const QString& answer : {u"Yes"_qs, u"No"_qs}) {
            SCOPED_TRACE(std::string(code) + " " + answer.toStdString());
            tally.begin();
            const Outcome o = runWith(nanhao(QString::fromLatin1(code)), answer);
            ASSERT_FALSE(o.questions.isEmpty());
            EXPECT_EQ(o.questions.first().toStdString(), (text + kQ).toStdString());
            if (answer == u"Yes") {
                EXPECT_EQ(o.lines, clean.lines);
            } else {
                EXPECT_EQ(o.lines, clean.lines.mid(0, 1));
            }
            tally.end(o.log.contains(u"r A 0001 2976 -> 0 error "_qs + QString::fromLatin1(code)));
        }
    }
}

// A lost connection ends the program at once; the sheet read before it is not lost.
TEST(NanhaoFaults, LostConnection) {
    const Outcome clean = runWith({}, u"No"_qs);
    SheetFault silent;
    silent.kind = FaultKind::Silent;
    FaultTally tally("a lost Nanhao connection");
    tally.begin();
    const Outcome o = runWith(silent, u"No"_qs);
    EXPECT_TRUE(o.ended);
    EXPECT_EQ(o.lines, clean.lines.mid(0, 1));
    tally.end(o.log.contains(u"R/ -> -1"_qs));
}
