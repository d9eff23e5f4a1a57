/*
 * Pins the text rules around a batch: completing window values, naming data files, the operator's
 * display and the imprint line. The tests share no state; they pass fixed inputs, often from a
 * table, to free functions and compare the results. Texts go through s() first, so that a failure
 * prints them readably.
 */
#include <gtest/gtest.h>

#include "backend/completion.h"
#include "batch/data_names.h"
#include "batch/display.h"
#include "sekonic_usb/imprint.h"

using namespace varnel;

namespace {
std::string s(const QString& text) {
    return text.toStdString();
}
}  // namespace

// Each value is checked three ways. The fixed text is filled with spaces on the right, the counter
// with zeros on the left, and both keep the first characters when too long: "123456" in width 4 is
// "1234". The next value knows no width, so "0099" becomes "100" and counterText has to put the
// zeros back. Text that is no number comes back unchanged, and 2147483647 must count on past the
// 32-bit range.
TEST(Completion, FixedValuesAndCountersFitTheWindow) {
    struct Case {
        QString value;
        int width;
        QString fixed, counter, next;
    } cases[] = {
        {u"AB"_qs, 4, u"AB  "_qs, u"00AB"_qs, u"AB"_qs},
        {u"7"_qs, 4, u"7   "_qs, u"0007"_qs, u"8"_qs},
        {u"0099"_qs, 4, u"0099"_qs, u"0099"_qs, u"100"_qs},
        {u"123456"_qs, 4, u"1234"_qs, u"1234"_qs, u"123457"_qs},
        {u""_qs, 3, u"   "_qs, u"000"_qs, u""_qs},
        {u"-1"_qs, 3, u"-1 "_qs, u"0-1"_qs, u"0"_qs},
        {u" 12 "_qs, 5, u" 12  "_qs, u"0 12 "_qs, u"13"_qs},
        {u"2.5"_qs, 3, u"2.5"_qs, u"2.5"_qs, u"3.5"_qs},
        {u"12x"_qs, 3, u"12x"_qs, u"12x"_qs, u"12x"_qs},
        {u"2147483647"_qs, 10, u"2147483647"_qs, u"2147483647"_qs, u"2147483648"_qs},
        // "&H" and hexadecimal digits are a number too
        {u"&H0A"_qs, 4, u"&H0A"_qs, u"&H0A"_qs, u"11"_qs},
        {u" &hff "_qs, 6, u" &hff "_qs, u" &hff "_qs, u"256"_qs},
        {u"&H"_qs, 2, u"&H"_qs, u"&H"_qs, u"&H"_qs},
        {u"&H0G"_qs, 4, u"&H0G"_qs, u"&H0G"_qs, u"&H0G"_qs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(s(c.value));
        EXPECT_EQ(s(fixedValueText(c.value, c.width)), s(c.fixed));
        EXPECT_EQ(s(counterText(c.value, c.width)), s(c.counter));
        EXPECT_EQ(s(nextCounterValue(c.value)), s(c.next));
    }
}

// A letter picks the label at its place in the alphabet, and the result is padded to the longest
// label: "C" takes the third, "Boş", filled to the five characters of "Hayır". A space or "*"
// fills the same width. With the last pair of symbols the roles move: "-" gives two blanks and a
// space gives "##".
TEST(Completion, LabelListsMapEachCharacter) {
    const LabelSymbols plain;
    struct Case {
        QString text, Cozx;
        LabelSymbols symbols;
        QString mapped;
    } cases[] = {
        {u"C"_qs, u"Evet~Hayır~Boş~"_qs, plain, u"Boş  "_qs},
        {u" "_qs, u"Evet~Hayır~Boş~"_qs, plain, u"     "_qs},
        {u"*"_qs, u"Evet~Hayır~Boş~"_qs, plain, u"*****"_qs},
        {u"AB"_qs, u"Evet~Hayır~Boş~"_qs, plain, u"Evet Hayır"_qs},
        // the text after the last "~" is no label: "D" has none
        {u"D"_qs, u"E~H~B~rest"_qs, plain, u" "_qs},
        // Turkish letters number labels by their place in the letter list
        {u"Ç"_qs, u"a~b~c~ç~"_qs, plain, u"ç"_qs},
        {u"x"_qs, u"a~bb~"_qs, LabelSymbols{u"#"_qs, u"-"_qs}, u"##"_qs},
        {u"- "_qs, u"a~bb~"_qs, LabelSymbols{u"#"_qs, u"-"_qs}, u"  ##"_qs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(s(c.text + u'|' + c.Cozx));
        EXPECT_EQ(s(mapLabels(c.text, c.Cozx, c.symbols)), s(c.mapped));
    }
}

TEST(Completion, NanhaoLabelsFollowTheBubblePlace) {
    const LabelSymbols plain;
    // one character a bubble: a mark in the third bubble selects the third label
    EXPECT_EQ(s(mapLabelsNanhao(u"  1"_qs, u"a~b~c~"_qs, plain)), s(u"  c"_qs));
    // the first character is looked up as it stands
    EXPECT_EQ(s(mapLabelsNanhao(u"B 1"_qs, u"a~b~c~"_qs, plain)), s(u"b c"_qs));
    // Every character widens to the longest label, here 2: "*" gives "**", the mark in the second
    // bubble "bb" and the space two blanks.
    EXPECT_EQ(s(mapLabelsNanhao(u"*1 "_qs, u"aa~bb~c~"_qs, plain)), s(u"**bb  "_qs));
    EXPECT_EQ(s(mapLabelsNanhao(QString(), u"a~"_qs, plain)), "");
}

// The first character is the lowest bit: "1101" is 1 + 2 + 8 = 11, written "011". A blank or a
// letter counts as 0 but keeps its place, so "x1" is 2. The 71-character case is beyond any 64-bit
// integer, so the sum cannot be held in one.
TEST(Completion, BinaryWindowsBecomeThreeDigits) {
    struct Case {
        QString text, value;
    } cases[] = {
        {u"1101"_qs, u"011"_qs},
        {u"    "_qs, u"000"_qs},
        {u""_qs, u"000"_qs},
        {u"1"_qs, u"001"_qs},
        {u"0000001"_qs, u"064"_qs},
        {u"00000011"_qs, u"192"_qs},
        {u"1111111111"_qs, u"023"_qs},  // 1023: its last three digits
        {u"2"_qs, u"002"_qs},
        {u"x1"_qs, u"002"_qs},
        {QString(70, u'0') + u'1', u"424"_qs},  // 2^70 = ...1180591620717411303424
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(s(c.text));
        EXPECT_EQ(s(binaryWindowText(c.text)), s(c.value));
    }
}

// The first character does not matter. A digit after it gives its value, a letter the code of its
// capital ("Ka" gives 65, for 'A'), and anything else, a missing character or a non-English letter
// included, gives 0.
TEST(Completion, ConditionCodes) {
    struct Case {
        QString FieldCode;
        int n;
    } cases[] = {{u"K"_qs, 0},   {u"K3"_qs, 3}, {u"v9"_qs, 9}, {u"Ka"_qs, 65},
                 {u"SZ"_qs, 90}, {u"K-"_qs, 0}, {u"KÇ"_qs, 0}, {u""_qs, 0}};
    for (const Case& c : cases) EXPECT_EQ(conditionCode(c.FieldCode), c.n) << s(c.FieldCode);
}

// Only a dot after the last slash or backslash counts, and the last such dot is taken. A dot that
// begins the file name is part of the name, so ".gizli" stays whole.
TEST(DataNames, TheNameIsCutAtTheFileNamesOwnDot) {
    struct Case {
        QString chosen, cut;
    } cases[] = {
        {u"C:\\veri\\sinav1.txt"_qs, u"C:\\veri\\sinav1"_qs},
        {u"C:\\veri\\sinav1"_qs, u"C:\\veri\\sinav1"_qs},
        {u"C:\\veri.2024\\liste"_qs, u"C:\\veri.2024\\liste"_qs},
        {u"/home/a.b/liste.x.dat"_qs, u"/home/a.b/liste.x"_qs},
        {u".gizli"_qs, u".gizli"_qs},
        {u"/veri/.gizli"_qs, u"/veri/.gizli"_qs},
        {u"liste."_qs, u"liste"_qs},
    };
    for (const Case& c : cases) EXPECT_EQ(s(cutDataName(c.chosen)), s(c.cut));
}

TEST(DataNames, LongNamesAreShortenedForTheLabel) {
    const QString sixty(60, u'a');
    EXPECT_EQ(s(shortDataName(sixty)), s(sixty));
    QString eighty;
    // The letters run through the alphabet, so a cut at the wrong place shows up as a different
    // letter. The shown length is 25 + 3 + 26 = 54.
    for (int i = 0; i < 80; ++i) eighty += QChar(u'A' + i % 26);
    const QString shown = shortDataName(eighty);
    EXPECT_EQ(shown.size(), 54);
    EXPECT_EQ(s(shown), s(eighty.left(25) + u"..."_qs + eighty.right(26)));
}

TEST(DataNames, BatchStartArithmetic) {
    // With true the limit is the number itself, with false 4.5 times it; halves are rounded to
    // even.
    EXPECT_EQ(idlePollLimit(1000, true), 1000);
    EXPECT_EQ(idlePollLimit(1000, false), 4500);
    EXPECT_EQ(idlePollLimit(7, false), 32);  // 31.5 goes to the even neighbour
    EXPECT_EQ(idlePollLimit(5, false), 22);  // 22.5 likewise
    EXPECT_EQ(s(valuePrompt(u"Okul"_qs, 3)), s(u"Okul alanını giriniz"_qs));
    // A blank name is replaced by the number in the prompt.
    EXPECT_EQ(s(valuePrompt(u" "_qs, 3)), s(u" 3. değeri giriniz"_qs));
    EXPECT_EQ(s(dataFileFilters(u"dat"_qs).join(u'|')),
              s(u"Veri Dosyaları (*.dat)|Metin Dosyaları (*.txt)|Tüm Dosyalar (*.*)"_qs));
    // The filter for the given extension comes first; for "txt" that is the text filter itself.
    EXPECT_EQ(s(dataFileFilters(u"txt"_qs).first()), s(u"Metin Dosyaları (*.txt)"_qs));
}

TEST(Display, PlainWindowsUnderTheRuler) {
    FormDefinition form;
    for (const char16_t* code : {u"E", u"Y", u"", u"e", u"x"}) {
        WindowDef w;
        w.FieldCode = QString::fromUtf16(code);
        form.windows.push_back(w);
    }
    form.WindowCount = 5;
    // Texts are keyed from 1 while form.windows starts at 0, so texts[1] belongs to the "E"
    // window. Windows 1, 3 and 4 are shown, each ended by a CR; "Y" and "x" are left out.
    WindowTexts texts;
    texts[1] = u"AB   "_qs;
    texts[2] = u"C"_qs;
    texts[3] = u"Z"_qs;
    texts[4] = u"q"_qs;
    texts[5] = u"0001"_qs;
    const QString ruler =
        u"         1         2         3         4         5\r"
        u"12345678901234567890123456789012345678901234567890\r"_qs;
    EXPECT_EQ(s(displayText(form, texts)), s(ruler + u"AB   \rZ\rq\r"_qs));
    // Blanks become underscores so that they can be seen; the CR stays.
    EXPECT_EQ(s(panelText(u"AB   \r"_qs)), s(u"AB___\r"_qs));
}

// The choices switch on the count, the word and the time, in that order. Each chosen part brings
// its own leading space, a chosen count of 0 is still printed, and the line is filled to 42
// characters.
TEST(Imprint, LineOneFromTheChoices) {
    struct Case {
        qint64 count;
        std::array<int, 3> choices;
        QString start;
    } cases[] = {
        {0, {0, 0, 0}, u""_qs},
        {0, {1, 0, 0}, u" 0"_qs},
        {12, {1, 1, 0}, u" 12 Okundu"_qs},
        {3, {0, 1, 0}, u" Okundu"_qs},
        {3, {0, 0, 1}, u" 1.2.2026 10:00"_qs},
        {5, {1, 1, 1}, u" 5 Okundu 1.2.2026 10:00"_qs},
    };
    for (const Case& c : cases) {
        const QString line = imprintLine(c.count, c.choices, u"1.2.2026 10:00"_qs);
        EXPECT_EQ(s(line), s(c.start.leftJustified(42))) << s(c.start);
    }
}
