#include <gtest/gtest.h>

#include <cstring>

#include "decode/decoders.h"
#include "formdef/form_reader.h"
#include "sim/deck_generator.h"

using namespace varnel;
using namespace varnel::sim;

namespace {

FormDefinition formOf(const QString& text) {
    return parseFormDefinition(text.split(u'\n'));
}

MarkGrid tableOf(const DeckSide& side) {
    MarkGrid m;
    std::memcpy(m.data(), side.data(), MarkGrid::size());
    return m;
}

// What the program's USB decoders read from the window on the sheet's side.
QString decode(const FormDefinition& f, bool twoSided, const DeckSheet& sheet, int i) {
    const WindowDef& w = f.window(i);
    const bool back = f.FirstBackWindow >= 1 && i >= f.FirstBackWindow;
    const MarkGrid m = tableOf(back ? *sheet.back : sheet.front);
    DecodeOptions o;
    o.reversed = f.reversed();
    o.doubleSidedPaper = twoSided;
    o.MultiMarkSymbol = f.MultiMarkSymbol;
    o.BlankSymbol = f.BlankSymbol;
    const int t = static_cast<int>(f.ThresholdHex.toUInt(nullptr, 16));
    const int A = w.Araligi;
    if (w.Tip == u"T") return USB_Ts_Coz(m, o, w.x1, w.x2, w.y1, w.y2, t, w.Cozx, w.YonuX(), A);
    if (w.Tip == u"H") return USB_Hr_Coz(m, o, w.x1, w.x2, w.y1, w.y2, t, w.Cozx, w.YonuX(), A);
    if (w.Tip == u"C")
        return USB_Ts_Coz_Coklu(m, o, w.x1, w.x2, w.y1, w.y2, t, w.Cozx, w.YonuX(), A);
    if (w.Tip == u"M") return USB_Hr_Coz_Coklu(m, o, w.x1, w.x2, w.y1, w.y2, t, w.Cozx, w.YonuX());
    if (w.Tip == u"K") return USB_Kutu_Coz(m, o, w.x1, w.x2, w.y1, w.y2, t, w.Cozx, w.YonuX(), A);
    return QString();
}

// One window of each decoder kind, with the direction digit given. A bubble of a C or M
// window shows one letter only, so their sets read the same both ways round and the
// answers below fit every direction.
QString windows(const QString& D, const QString& back = QString()) {
    return QStringLiteral(
               "01=05=01=05=x=Y=ABCDE=X%1=Soru=\n"
               "06=15=01=02=x=D=0123456789=X%1=Numara=\n"
               "16=17=01=04=x=Y=ABBA=C%1=Coklu=\n"
               "18=21=05=06=x=D=WXXW=M%1=Mcoklu=\n"
               "22=23=01=03=x=K=ABCDEF=X%1=Kutu=\n"
               "27=28=01=09=x=Y1=ABCDE=X%1=Aralik=\n"
               "30=30=01=05=x=Y= =X%1=Harf=\n"
               "31=59=07=09=x=D= =X%1=Alfabe=\n"
               "42=44=10=10=x=Y=PQP=C%1=Tekli=\n")
               .arg(D) +
           back;
}

const QStringList kAnswers = {
    QStringLiteral("BE*A "),    QStringLiteral("70"),  QStringLiteral("A  AAB A"),
    QStringLiteral(" X WWXX "), QStringLiteral("F"),   QStringLiteral("CA"),
    QStringLiteral("D"),        QStringLiteral("ÇB "), QStringLiteral("P P"),
};

}  // namespace

TEST(DeckGenerator, DecodersReadBackEveryAnswerInEveryDirection) {
    struct Case {
        const char* direction;  // the form's fourth header value
        bool twoSided;
        const char* D;
    } cases[] = {
        {"D", false, ""},  {"D", false, "1"}, {"D", false, "2"}, {"D", false, "3"},
        {"T", false, "1"}, {"T", false, "2"}, {"T", false, "3"}, {"T", true, "1"},
        {"T", true, "2"},  {"T", true, "3"},  {"D", true, "3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.direction) + (c.twoSided ? " two-sided " : " one-sided ") + c.D);
        const QString D = QString::fromLatin1(c.D);
        const QString back = QStringLiteral("/40=41=01=05=x=Y=ABCDE=X%1=Arka=\n").arg(D);
        const FormDefinition f =
            formOf(QStringLiteral("45=48=8=%1=*= =\n").arg(QString::fromLatin1(c.direction)) +
                   windows(D, back));
        ASSERT_EQ(f.WindowCount, 10);
        // One-sided paper never reads the back side: its window may carry no answer.
        SheetAnswers sheet{kAnswers + QStringList{c.twoSided ? QStringLiteral("EA") : QString()},
                           {}};
        GeneratorOptions options;
        options.doubleSidedPaper = c.twoSided;
        const GeneratedDeck g = generateDeck(f, {sheet}, options);
        ASSERT_TRUE(g.ok()) << g.error.toStdString();
        ASSERT_EQ(g.deck.sheets.size(), 1u);
        for (int i = 1; i <= f.WindowCount; ++i) {
            const bool read = i < f.FirstBackWindow || c.twoSided;
            const QString expected = read ? sheet.answers[i - 1] : QString();
            EXPECT_EQ(g.windowTexts[0][i - 1], expected) << "window " << i;
            if (read) {
                EXPECT_EQ(decode(f, c.twoSided, g.deck.sheets[0], i), expected) << "window " << i;
            }
        }
    }
}

TEST(DeckGenerator, GivesTheDataLineAndRoundTripsThroughTheDeckText) {
    FormDefinition f =
        formOf(QStringLiteral("30=48=8=D=*= =\n"
                              "01=03=01=04=x=Y=ABCD=X1=Soru=\n"
                              "04=04=01=04=x=D= =D1=Sinif=\n"
                              "05=05=01=04=x=D= =R1=Sayac=\n"
                              "06=06=01=03=x=Y=Evet~Hayır~Boş~=X1=Durum=\n"
                              "07=07=01=04=x=D=1111=N1=Ikili=\n"
                              "08=08=01=03=x=Z=ABC=X1=Bos=\n"));
    ASSERT_EQ(f.WindowCount, 6);
    f.window(2).FixedValue = QStringLiteral("9A-LONGER");
    f.window(3).CounterValue = QStringLiteral("7");
    // The label window is one line long but its labels are five characters, and the
    // unreadable window is never set: the data line holds the label whole and blanks of
    // the field's size for the empty text, as the export writes them.
    const std::vector<SheetAnswers> sheets = {
        {{QStringLiteral("ABC"), {}, {}, QStringLiteral("C"), QStringLiteral("1 1 ")}, {}},
        {{QStringLiteral("D D")}, QStringLiteral("BAR-2")},
    };
    const GeneratedDeck g = generateDeck(f, sheets);
    ASSERT_TRUE(g.ok()) << g.error.toStdString();
    EXPECT_EQ(g.windowTexts[0],
              (QStringList{QStringLiteral("ABC"), QStringLiteral("9A-L"), QStringLiteral("0007"),
                           QStringLiteral("Boş  "), QStringLiteral("005"), QString()}));
    EXPECT_EQ(g.windowTexts[1][2], QStringLiteral("0008")) << "the counter advances per sheet";
    EXPECT_EQ(g.windowTexts[1][3], QStringLiteral("     ")) << "no mark: five blanks";
    EXPECT_EQ(g.windowTexts[1][4], QStringLiteral("000"));
    EXPECT_EQ(g.dataLines, (QStringList{QStringLiteral("ABC9A-L0007Boş  005  "),
                                        QStringLiteral("D D9A-L0008     000  ")}));
    EXPECT_EQ(g.deck.sheets[1].barcode, QStringLiteral("BAR-2"));

    const auto parsed = parseDeck(writeDeck(g.deck));
    ASSERT_TRUE(parsed.deck) << parsed.error.toStdString();
    ASSERT_EQ(parsed.deck->sheets.size(), 2u);
    for (std::size_t s = 0; s < 2; ++s)
        EXPECT_TRUE(parsed.deck->sheets[s].front == g.deck.sheets[s].front) << "sheet " << s + 1;
    EXPECT_EQ(*parsed.deck, g.deck);
}

TEST(DeckGenerator, RefusesAnswersTheSheetCannotCarry) {
    const FormDefinition f =
        formOf(QStringLiteral("30=48=12=D=*= =\n"
                              "01=02=01=03=x=Y=ABC=X1=Soru=\n"
                              "03=03=01=03=x=Y=ABC=C1=Coklu=\n"
                              "04=04=01=01=x=Y=ABC=X1=Tek=\n"
                              "05=05=01=03=x=Z=ABC=X1=Okunmaz=\n"
                              "06=06=01=02=x=K=AB=X1=Kutu=\n"));
    struct Case {
        int window;
        const char* answer;
        int markLevel;
    } cases[] = {
        {1, "ABC", 15},  // three rows for two lines
        {1, "AD", 15},   // no such bubble
        {2, "B A", 15},  // a bubble shows only its own letter
        {3, "*", 15},    // one bubble cannot be doubled
        {4, "A", 15},    // the window is not decoded at all
        {5, "C", 15},    // not in the box's set
        {1, "AB", 12},   // a mark must be darker than the threshold
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        QStringList answers(f.WindowCount);
        answers[c.window - 1] = QString::fromUtf8(c.answer);
        GeneratorOptions o;
        o.markLevel = c.markLevel;
        const GeneratedDeck g = generateDeck(f, {{answers, {}}}, o);
        EXPECT_FALSE(g.ok());
        EXPECT_TRUE(g.deck.sheets.empty());
    }
}
