// The same form and the same deck read by the Sekonic reader over USB (the program's own
// decoders on the mark tables of the simulated OMRAPI) and by the Nanhao reader (the format
// script and the simulated OmrUsb): where the windows mean the same to both readers, the data
// files are the same byte for byte.

#include <gtest/gtest.h>

#include "formdef/form_reader.h"
#include "sim/deck_generator.h"
#include "support/program_run.h"

using namespace varnel;
using namespace varnel::sim;
using varnel::testing::ProgramRun;

namespace {

struct Runs {
    QString usb, nanhao;
    std::string usbTranscript, nanhaoTranscript;
};

// Reads `deck` through both connections; the operator types "A-12" for the fixed window.
Runs readBoth(const QStringList& form, const Deck& deck) {
    Runs out;
    {
        ProgramRun usb;
        usb.form = form;
        usb.deck = deck;
        selectReader(usb.settings, ReaderKind::SekonicUsb);
        usb.libraries = {{QStringLiteral(VARNEL_SIM_OMRAPI), QStringLiteral("libOMRAPI.so")}};
        EXPECT_TRUE(usb.run({QStringLiteral("text:A-12")})) << usb.transcript();
        out.usb = usb.dataFile();
        out.usbTranscript = usb.transcript();
    }
    {
        ProgramRun nanhao;
        nanhao.form = form;
        nanhao.deck = deck;
        selectReader(nanhao.settings, ReaderKind::Nanhao);
        nanhao.libraries = {
            {QStringLiteral(VARNEL_OMRUSB_LIBRARY), QStringLiteral("libOmrUsb.so")}};
        EXPECT_TRUE(nanhao.run({QStringLiteral("text:A-12")})) << nanhao.transcript();
        out.nanhao = nanhao.dataFile();
        out.nanhaoTranscript = nanhao.transcript();
    }
    return out;
}

FormDefinition formOf(const QStringList& lines) {
    FormDefinition f = parseFormDefinition(lines);
    for (WindowDef& w : f.windows)
        if (w.kind() == u'D') w.FixedValue = QStringLiteral("A-12");
    return f;
}

}  // namespace

TEST(NanhaoCrossCheck, WindowsThatMeanTheSameGiveTheSameDataFile) {
    // Threshold 10 ("A"): the script must give the reader 10, not the 00 that reading "A" as a
    // decimal number gives, or the smudges below would be marks to the Nanhao reader.
    const QStringList form = {
        QStringLiteral("40=48=10=D==="),
        QStringLiteral("02=11=01=04=x=D=0123456789=E0=Numara="),
        QStringLiteral("13=13=01=02=x=Y=Kız~Erkek~=Y0=Cinsiyet="),
        QStringLiteral("15=19=01=05=x=Y=ABCDE=U0=Cevap="),
        QStringLiteral("24=24=01=29=x=Y=ABCÇDEFGĞHIİJKLMNOÖPRSŞTUÜVYZ=U0=Harf="),
        QStringLiteral("01=01=10=13=x=D==D0=Sube="),
    };
    const std::vector<SheetAnswers> answers = {
        {{QStringLiteral("1234"), QStringLiteral("B"), QStringLiteral("ABCDE"),
          QStringLiteral("Ş")},
         {}},
        {{QStringLiteral("5 78"), QStringLiteral("A"), QStringLiteral("A*D E"),
          QStringLiteral("*")},
         {}},
        {{QStringLiteral("9*12"), QStringLiteral(" "), QStringLiteral("     "),
          QStringLiteral(" ")},
         {}},
    };
    GeneratedDeck generated = generateDeck(formOf(form), answers);
    ASSERT_TRUE(generated.ok()) << generated.error.toStdString();
    // Smudges at and below the threshold, where both readers must see no mark.
    generated.deck.sheets[0].front.set(3, 15, 10);  // Cevap, line 16, bubble D
    generated.deck.sheets[2].front.set(0, 2, 4);    // Numara, digit 1 of position 1

    const Runs runs = readBoth(form, generated.deck);
    EXPECT_EQ(runs.nanhao.toStdString(), runs.usb.toStdString())
        << "USB:\n"
        << runs.usbTranscript << "\nNanhao:\n"
        << runs.nanhaoTranscript;
    // Numara 4 | Cinsiyet (a label longer than its field of 1) | Cevap 5 | Harf 1 | Sube 4
    EXPECT_EQ(runs.usb.toStdString(),
              "1234ErkekABCDEŞA-12\r\n"
              "5 78Kız  A*D E*A-12\r\n"
              "9*12           A-12\r\n");
}

TEST(NanhaoCrossCheck, WindowsThatCannotMeanTheSame) {
    // The same sheet, and the windows where the two readers differ by design:
    //  - a box is one character wide over USB and as wide as a line of it on the Nanhao
    //    reader ("YK"), where a box without a mark has an empty text (blanks in the line);
    //  - a counter is counted by the program over USB; the Nanhao reader's sheet keeps what
    //    the reply holds at its place (nothing marked: blanks);
    //  - a "1" window of a straight form is read from its other corner by the script, which
    //    takes the Nanhao reader off the window (here above its first line); the USB decoders
    //    read it where it is;
    //  - a window with bubbles two positions apart: the script has no pitch, so the Nanhao
    //    reader reads adjacent positions.
    const QStringList form = {
        QStringLiteral("40=48=7=D==="),
        QStringLiteral("02=03=01=02=x=K=abcd=Y0=Kutu="),
        QStringLiteral("05=06=01=02=x=K=wxyz=Y0=Bos="),
        QStringLiteral("01=01=10=13=x=D==R0=Sayac="),
        QStringLiteral("08=08=01=04=x=Y=ABCD=Y1=Yon="),
        QStringLiteral("10=10=01=09=x=Y1=ABCDE=U0=Aralik="),
    };
    Deck deck;
    DeckSheet sheet;
    auto mark = [&sheet](int line, int position) { sheet.front.set(position - 1, line - 1, 12); };
    mark(3, 2);   // Kutu: d
    mark(8, 3);   // Yon: C
    mark(10, 5);  // Aralik: bubble C over USB, bubble E to the Nanhao reader
    deck.sheets = {sheet};

    // The counter's start value is typed like a fixed value: "A-12" is not a number, so the
    // program leaves it as it is.
    const Runs runs = readBoth(form, deck);
    EXPECT_EQ(runs.usb.toStdString(), "d A-12CC\r\n") << runs.usbTranscript;
    EXPECT_EQ(runs.nanhao.toStdString(), "d        E\r\n") << runs.nanhaoTranscript;
}
