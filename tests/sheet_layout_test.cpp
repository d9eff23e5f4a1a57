/*
 * Checks the geometry that layoutSheet makes from a form definition before anything is drawn. A
 * form that does not fit gives an error text and no sheet; one that fits gives sides with bubbles,
 * windows and marks. The bubbles are then compared with what decodeByTip reads from a mark in the
 * same place, and the texts from windowTexts with everything else on the page. The forms are
 * written out in the tests or come from the samples folder.
 */
#include <gtest/gtest.h>

#include <QDir>

#include "decode/marks.h"
#include "decode/tip_decoders.h"
#include "formdef/form_reader.h"
#include "sheet/sheet_geometry.h"
#include "sheet/sheet_texts.h"
#include "tests/support/gui_app.h"
#include "text/textfile.h"

using namespace varnel;
using namespace varnel::sheet;

namespace {

FormDefinition formOf(const QString& text) {
    return parseFormDefinition(splitTextLines(text));
}

std::vector<QString> sampleForms() {
    std::vector<QString> out;
    // entryList gives bare file names, so the folder is put in front again.
    for (const QString& f :
         QDir(QStringLiteral(VARNEL_SOURCE_DIR "/samples")).entryList({QStringLiteral("*.fmt")}))
        out.push_back(QStringLiteral(VARNEL_SOURCE_DIR "/samples/") + f);
    return out;
}

}  // namespace

TEST(SheetLayout, RefusesWhatDoesNotFitSayingWhat) {
    struct Case {
        const char* name;
        QString form;
        Paper paper;
        QString says;
    };
    const QString answers = QStringLiteral("=01=05=1=Y=ABCDE=T0=Cevaplar=\n");
    const Case cases[] = {
        {"too many lines", QStringLiteral("155=48=5=D=*= =\n01=150") + answers, Paper::A4,
         QStringLiteral("155 okuma satırı A4 sayfanın boyuna sığmıyor")},
        {"fits A4, not Letter", QStringLiteral("72=48=5=D=*= =\n01=72") + answers, Paper::Letter,
         QStringLiteral("72 okuma satırı Letter sayfanın boyuna sığmıyor")},
        {"a window below the last line", QStringLiteral("40=48=5=D=*= =\n35=44") + answers,
         Paper::A4, QStringLiteral("Pencere 1 (Cevaplar) 44. okuma satırına uzanıyor; form 40")},
        {"a window beyond position 48",
         QStringLiteral("40=48=5=D=*= =\n01=05=46=50=1=Y=ABCDE=T0=Son=\n"), Paper::A4,
         QStringLiteral("Pencere 1 (Son) 50. konuma uzanıyor")},
        {"no window read from marks",
         QStringLiteral("40=48=5=D=*= =\n01=01=40=45=1=D= =D0=Okul Kodu=\n"), Paper::A4,
         QStringLiteral("Formda kağıttan okunan pencere yok")},
        {"no windows at all", QStringLiteral("40=48=5=D=*= =\n"), Paper::A4,
         QStringLiteral("Formda kağıttan okunan pencere yok")},
        {"no reading lines", QStringLiteral("0=48=5=D=*= =\n01=05") + answers, Paper::A4,
         QStringLiteral("okuma satırı sayısı 0")},
    };
    for (const Case& c : cases) {
        // nullopt leaves the choice of two-sided paper open; the next test gives it both ways.
        const SheetLayout layout = layoutSheet(formOf(c.form), {c.paper, std::nullopt});
        EXPECT_FALSE(layout.sheet) << c.name;
        EXPECT_TRUE(layout.error.contains(c.says)) << c.name << ": " << layout.error.toStdString();
    }
    // The widest and the longest sample fit both papers.
    for (const Paper paper : {Paper::A4, Paper::Letter})
        EXPECT_TRUE(
            layoutSheet(formOf(QStringLiteral("70=48=5=D=*= =\n01=70=44=48=1=Y=ABCDE=T0=x=\n")),
                        {paper, std::nullopt})
                .sheet);
}

// The label of every bubble is what the mark-table decoder reads from a mark there alone, on
// straight and turned forms, with steps, boxes, "~" lists and both two-sided paper options.
TEST(SheetLayout, EveryBubbleShowsWhatItsMarkDecodesTo) {
    // Samples alone need not cover every way of reading, so a turned form is added with a window
    // for each of several kinds. The name goes along for the messages.
    std::vector<std::pair<QString, FormDefinition>> forms;
    for (const QString& path : sampleForms()) forms.emplace_back(path, *readFormDefinition(path));
    forms.emplace_back(QStringLiteral("turned, direction digits, steps"),
                       formOf(QStringLiteral("40=48=5=T=*= =\n"
                                             "02=11=01=10=1=D=0123456789=E1=No=\n"
                                             "13=22=01=09=1=Y1=ABCDE=T2=Sorular=\n"
                                             "24=25=01=03=1=K=ABCDEF=W1=Kutu=\n"
                                             "27=27=01=04=1=Y=Evet~Hayır~Belki~Yok~=C2=Seç=\n"
                                             "30=33=05=06=1=D=ABCD=M1=Çoklu=\n")));
    for (auto& [name, form] : forms) {
        for (const bool P : {false, true}) {
            const SheetLayout layout = layoutSheet(form, {Paper::A4, P});
            ASSERT_TRUE(layout.sheet) << name.toStdString() << ": " << layout.error.toStdString();
            DecodeOptions o;
            // The decoder must get the same direction and paper as the layout was made with,
            // otherwise it would read the same place as another character.
            o.reversed = form.reversed();
            o.doubleSidedPaper = P;
            // The threshold is written in hexadecimal in the form, so "A" would be 10.
            const int t = static_cast<int>(form.ThresholdHex.toUInt(nullptr, 16));
            for (const SheetSide& side : layout.sheet->sides)
                for (const Bubble& b : side.bubbles) {
                    const WindowDef& w = form.window(b.window);
                    MarkGrid empty, marked;
                    // Lines and positions of a bubble count from 1, the grid from 0. 15 is the
                    // largest value of one hexadecimal digit, the darkest mark.
                    marked.set(b.position - 1, b.line - 1, 15);
                    // A window may give characters without any mark, so an empty grid is decoded
                    // as well and only the difference counts. If it gave "00" and the marked one
                    // "07", read would be "7". Characters beyond the length of the first text
                    // count as different.
                    const QString before = *decodeByTip(empty, o, w, t, true);
                    const QString after = *decodeByTip(marked, o, w, t, true);
                    QString read;
                    for (qsizetype k = 0; k < after.size(); ++k)
                        if (k >= before.size() || after[k] != before[k]) read += after[k];
                    // For a list with "~" the decoder gives a letter, not the label. The place of
                    // the letter in letterList picks the label: in "Evet~Hayır~Belki~Yok~" the
                    // second letter stands for "Hayır". value gives an empty text for an index
                    // outside the list, so an unexpected letter fails the comparison and nothing
                    // else.
                    if (w.Cozx.contains(u'~')) {
                        const QStringList labels = w.Cozx.split(u'~');
                        read = labels.value(letterList().indexOf(read));
                    }
                    EXPECT_EQ(read, b.label)
                        << name.toStdString() << " P=" << P << " window " << b.window << " line "
                        << b.line << " position " << b.position;
                }
        }
    }
}

// Names and question numbers never cover a bubble, a mark or each other, and stay on the page.
TEST(SheetLayout, TextsGoWhereTheyCoverNothing) {
    // Qt needs a GUI application before it can work with fonts, so it is made ahead of the first
    // layout.
    varnel::testing::guiApp();
    for (const QString& path : sampleForms()) {
        const SheetLayout layout = layoutSheet(*readFormDefinition(path));
        ASSERT_TRUE(layout.sheet);
        const SheetGeometry& g = *layout.sheet;
        for (const SheetSide& side : g.sides) {
            const std::vector<PlacedText> texts = windowTexts(g, side);
            int numbers = 0;
            for (std::size_t i = 0; i < texts.size(); ++i) {
                const BoxMm& t = texts[i].box;
                // toInt gives 0 for a text that is no number, so this counts the question numbers.
                // A window named with a bare number would be counted too and upset the last check.
                numbers += texts[i].text.toInt() > 0;
                // The free area: right of the corner mark, left of the timing bars, below the
                // header and above the position marks.
                EXPECT_TRUE(g.corners[0].box.right() <= t.left &&
                            t.right() <= g.timingBars[0].left && g.header.bottom() <= t.top &&
                            t.bottom() <= g.positionMarks[0].top)
                    << path.toStdString() << ": " << texts[i].text.toStdString() << " at " << t.left
                    << ", " << t.top << " " << t.width << " x " << t.height;
                for (const Bubble& b : side.bubbles)
                    EXPECT_FALSE(g.bubbleBox(b.centre).intersects(t))
                        << path.toStdString() << ": " << texts[i].text.toStdString();
                // From i + 1, so each pair is compared once and no text with itself.
                for (std::size_t j = i + 1; j < texts.size(); ++j)
                    EXPECT_FALSE(texts[j].box.intersects(t))
                        << texts[i].text.toStdString() << " / " << texts[j].text.toStdString();
            }
            // Every window has its name, every question its number.
            std::size_t questions = 0;
            // rowNumbers has one entry for each numbered question of a window.
            for (const WindowArea& a : side.windows) questions += a.rowNumbers.size();
            EXPECT_EQ(texts.size(), side.windows.size() + questions) << path.toStdString();
            EXPECT_EQ(static_cast<std::size_t>(numbers), questions) << path.toStdString();
        }
    }
}
