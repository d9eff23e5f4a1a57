/*
 * Builds reader scripts from forms made in memory and checks them line by line. A script is "B/",
 * a "G" line with the threshold, one "D" line per character set, "T A/" and then the "F" lines,
 * which place the fields and name their set by number. Some tests compare the exact bytes of the
 * written file, others pick single lines by position. The form is passed as a variable because the
 * build changes box windows in it, and some tests look at those changes afterwards.
 */
#include "nanhao/nanhao_script.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "tests/support/window_builder.h"
#include "text/cp1254.h"
#include "text/textfile.h"

using namespace varnel;

namespace {

using varnel::testing::win;

FormDefinition form(const QString& direction, std::vector<WindowDef> windows,
                    const QString& threshold = QStringLiteral("8")) {
    FormDefinition f;
    f.ThresholdHex = threshold;
    f.FormDirection = direction;
    f.windows = std::move(windows);
    f.WindowCount = static_cast<int>(f.windows.size());
    return f;
}

// The file exactly as the reader gets it.
QByteArray fileBytes(const QStringList& lines) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Gecici.txt"));
    EXPECT_TRUE(writeTextLines(path, lines));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

QByteArray crlf(std::initializer_list<const char16_t*> lines) {
    QByteArray out;
    for (const char16_t* line : lines) out += toCp1254(QStringView(line)) + "\r\n";
    return out;
}

// Bytes shown as text, so that a failure prints a readable difference.
std::string shown(const QByteArray& bytes) {
    return fromCp1254(bytes).toStdString();
}

}  // namespace

TEST(NanhaoScript, ReversedDownFieldStartsAtTheFarCorner) {
    FormDefinition f =
        form(QStringLiteral("T"), {win(5, 14, 3, 7, QStringLiteral("D"),
                                       QStringLiteral("0123456789"), QStringLiteral("E0"))});
    const NanhaoScript s = buildNanhaoScript(f);
    ASSERT_TRUE(s.ok());
    EXPECT_EQ(shown(fileBytes(s.lines)), shown(crlf({u"B/", u"G 03 08 02 05/", u"D 01 0123456789/",
                                                     u"T A/", u"F 014 07 L S 01 05 D/"})));
}

TEST(NanhaoScript, SetsAreNumberedInFirstUseOrder) {
    std::vector<WindowDef> ws;
    for (int q = 0; q < 5; ++q)
        ws.push_back(win(10 + q, 10 + q, 1, 5, QStringLiteral("Y"), QStringLiteral("ABCDE"),
                         QStringLiteral("U0")));
    // Placed third, between windows that use "ABCDE", so that the ones after it must go back to
    // set 01 instead of getting a new number.
    ws.insert(ws.begin() + 2,
              win(2, 6, 10, 38, QStringLiteral("D"), letterList(), QStringLiteral("W0")));
    FormDefinition f = form(QStringLiteral("D"), ws);
    const NanhaoScript s = buildNanhaoScript(f);
    ASSERT_TRUE(s.ok());
    EXPECT_EQ(
        shown(fileBytes(s.lines)),
        shown(crlf({u"B/", u"G 03 08 02 05/", u"D 01 ABCDE/",
                    u"D 02 ABCÇDEFGĞHIİJKLMNOÖPRSŞTUÜVYZ/", u"T A/", u"F 010 01 U S 01 01 R/",
                    u"F 011 01 U S 01 01 R/", u"F 002 10 R S 02 29 U/", u"F 012 01 U S 01 01 R/",
                    u"F 013 01 U S 01 01 R/", u"F 014 01 U S 01 01 R/"})));
}

// A set with "~" holds labels, and the script gets one letter for each: two labels give "AB". The
// last case has 30 labels but the letter list only 29 letters, so the set ends at Z.
TEST(NanhaoScript, LabelSetsGiveTheFirstLettersOfTheLetterList) {
    struct Case {
        const char16_t* cozx;
        int y1, y2;
        const char16_t* setLine;
    } cases[] = {
        {u"Evet~Hayır~", 3, 4, u"D 01 AB/"},
        {u"Evet~Hayır~Boş~", 1, 3, u"D 01 ABC/"},
        {u"a~b~c~d~e~f~g~h~i~j~k~l~m~n~o~p~q~r~s~t~u~v~w~x~y~z~1~2~3~4~", 1, 31,
         u"D 01 ABCÇDEFGĞHIİJKLMNOÖPRSŞTUÜVYZ/"},
    };
    for (const Case& c : cases) {
        FormDefinition f =
            form(QStringLiteral("D"), {win(4, 4, c.y1, c.y2, QStringLiteral("Y"),
                                           QString::fromUtf16(c.cozx), QStringLiteral("Y0"))});
        const NanhaoScript s = buildNanhaoScript(f);
        ASSERT_TRUE(s.ok());
        EXPECT_EQ(s.lines.at(2), QString::fromUtf16(c.setLine));
    }
}

TEST(NanhaoScript, BoxWindowGetsOneSetAndOneFieldLinePerReadingLine) {
    FormDefinition f = form(
        QStringLiteral("D"),
        {win(3, 3, 1, 5, QStringLiteral("Y"), QStringLiteral("ABCDE"), QStringLiteral("Y0")),
         win(10, 12, 1, 4, QStringLiteral("K"), QStringLiteral("abcdefghijkl"),
             QStringLiteral("K1")),
         win(20, 21, 6, 7, QStringLiteral("K"), QStringLiteral("wxyz"), QStringLiteral("Y0"))});
    const NanhaoScript s = buildNanhaoScript(f);
    ASSERT_TRUE(s.ok());
    EXPECT_EQ(
        shown(fileBytes(s.lines)),
        shown(crlf({u"B/", u"G 03 08 02 05/", u"D 01 ABCDE/", u"D 02 abcdefghijkl/", u"D 03 wxyz/",
                    u"D 04 abcd/", u"D 05 efgh/", u"D 06 ijkl/", u"D 07 wx/", u"D 08 yz/", u"T A/",
                    u"F 003 01 U S 01 01 R/",
                    // code K1: a box line counts as a set of no characters, so the "1" rule
                    // moves L on by one; the count 01 keeps P
                    u"F 011 01 R S 04 01 U/", u"F 012 01 R S 05 01 U/", u"F 013 01 R S 06 01 U/",
                    u"F 020 06 U S 07 01 R/", u"F 021 06 U S 08 01 R/"})));
    // The build writes back into the form: the layout becomes "YK" and the field size the number
    // of characters per line, 4 here and 2 for window 3.
    EXPECT_EQ(f.window(2).Layout, u"YK");
    EXPECT_EQ(f.window(2).FieldSize, u"4");
    EXPECT_EQ(f.window(3).Layout, u"YK");
    EXPECT_EQ(f.window(3).FieldSize, u"2");
    EXPECT_EQ(f.window(1).Layout, u"Y");
}

TEST(NanhaoScript, ReversedBoxReadsItsFirstLineAtTheFarEnd) {
    FormDefinition f = form(
        QStringLiteral("T"),
        {win(10, 11, 1, 2, QStringLiteral("K"), QStringLiteral("abcd"), QStringLiteral("K0"))});
    const NanhaoScript s = buildNanhaoScript(f);
    ASSERT_TRUE(s.ok());
    EXPECT_EQ(s.lines.mid(5),
              (QStringList{QStringLiteral("T A/"), QStringLiteral("F 011 02 D S 02 01 L/"),
                           QStringLiteral("F 010 02 D S 03 01 L/")}));
}

// The code's letter picks the mode: "C" and "M" give M, the others here S. The digit 1 moves the
// start back by the set length for the line and by the field length for the position, and reads R
// and U in both layouts. For "T", "D" and "E1" that is 14 - 10 + 1 = 5 and 7 - 5 + 1 = 3. Negative
// results are kept and padded as text, so -4 prints as "0-4".
TEST(NanhaoScript, FieldLineDirectionsByLayoutAndFormDirection) {
    struct Case {
        const char16_t* direction;
        const char16_t* layout;
        const char16_t* code;
        const char16_t* line;
    } cases[] = {
        // x1 = 5, x2 = 14, y1 = 3, y2 = 7, set "0123456789" (ten characters)
        {u"D", u"Y", u"Y0", u"F 005 03 U S 01 10 R/"},
        {u"D", u"D", u"E0", u"F 005 03 R S 01 05 U/"},
        {u"T", u"Y", u"Y0", u"F 014 07 D S 01 10 L/"},
        {u"T", u"D", u"E0", u"F 014 07 L S 01 05 D/"},
        {u"", u"D", u"E0", u"F 014 07 L S 01 05 D/"},   // anything but "D" is reversed
        {u"d", u"Y", u"Y0", u"F 014 07 D S 01 10 L/"},  // and the test is case-exact
        {u"T", u"D", u"E1", u"F 005 03 R S 01 05 U/"},  // 14 - 10 + 1, 7 - 5 + 1
        {u"T", u"Y", u"Y1", u"F 005 -2 R S 01 10 U/"},  // 7 - 10 + 1
        {u"D", u"D", u"E1", u"F 0-4 -1 R S 01 05 U/"},  // 5 - 10 + 1, 3 - 5 + 1
        {u"D", u"D", u"C0", u"F 005 03 R M 01 05 U/"},
        {u"D", u"Y", u"M2", u"F 005 03 U M 01 10 R/"},
        {u"D", u"Y", u"c0", u"F 005 03 U S 01 10 R/"},  // the mode test is case-exact
        {u"D", u"X", u"Y0", u"F 005 03 U S 01 10 R/"},  // other layouts go as "Y"
    };
    for (const Case& c : cases) {
        FormDefinition f = form(QString::fromUtf16(c.direction),
                                {win(5, 14, 3, 7, QString::fromUtf16(c.layout),
                                     QStringLiteral("0123456789"), QString::fromUtf16(c.code))});
        const NanhaoScript s = buildNanhaoScript(f);
        ASSERT_TRUE(s.ok());
        EXPECT_EQ(s.lines.last(), QString::fromUtf16(c.line))
            << QString::fromUtf16(c.direction).toStdString() << " "
            << QString::fromUtf16(c.layout).toStdString() << " "
            << QString::fromUtf16(c.code).toStdString();
    }
}

TEST(NanhaoScript, DirectionOneCountsTheBubblesOfALabelSetNotItsText) {
    // The label text has 15 characters but stands for three bubbles. The line must come from the
    // three, 7 - 3 + 1 = 5; the text length would give -7.
    FormDefinition f =
        form(QStringLiteral("T"), {win(5, 7, 3, 5, QStringLiteral("D"),
                                       QStringLiteral("Evet~Hayır~Boş~"), QStringLiteral("W1"))});
    const NanhaoScript s = buildNanhaoScript(f);
    ASSERT_TRUE(s.ok());
    EXPECT_EQ(s.lines.at(2), u"D 01 ABC/");
    EXPECT_EQ(s.lines.last(), u"F 005 03 R S 01 03 U/");
}

// An empty set adds no "D" line, and the window repeats the set number used last. That is 00
// before any set and 01 after window 2.
TEST(NanhaoScript, WindowWithoutASetReadsWithTheSetBeforeIt) {
    FormDefinition f =
        form(QStringLiteral("D"),
             {win(1, 1, 1, 4, QStringLiteral("D"), QString(), QStringLiteral("D0")),
              win(2, 2, 1, 5, QStringLiteral("Y"), QStringLiteral("ABCDE"), QStringLiteral("Y0")),
              win(3, 3, 1, 4, QStringLiteral("D"), QString(), QStringLiteral("R0"))});
    const NanhaoScript s = buildNanhaoScript(f);
    ASSERT_TRUE(s.ok());
    EXPECT_EQ(s.lines.mid(3),
              (QStringList{QStringLiteral("T A/"), QStringLiteral("F 001 01 R S 00 04 U/"),
                           QStringLiteral("F 002 01 U S 01 01 R/"),
                           QStringLiteral("F 003 01 R S 01 04 U/")}));
}

TEST(NanhaoScript, FormWithoutWindowsWritesTheFrameOnly) {
    FormDefinition f = form(QStringLiteral("D"), {});
    const NanhaoScript s = buildNanhaoScript(f);
    ASSERT_TRUE(s.ok());
    EXPECT_EQ(shown(fileBytes(s.lines)), shown(crlf({u"B/", u"G 03 08 02 05/", u"T A/"})));
}

// The form holds hexadecimal text and the script gets decimal, padded to two digits but not cut:
// "64" gives "100". Empty text counts as 0.
TEST(NanhaoScript, ThresholdIsTheHexadecimalValueInTwoDigits) {
    struct Case {
        const char16_t* hex;
        const char16_t* item;
    } cases[] = {{u"8", u"08"}, {u"0", u"00"}, {u"", u"00"},   {u"9", u"09"},  {u"A", u"10"},
                 {u"C", u"12"}, {u"F", u"15"}, {u"10", u"16"}, {u"64", u"100"}};
    for (const Case& c : cases) {
        FormDefinition f = form(QStringLiteral("D"), {}, QString::fromUtf16(c.hex));
        EXPECT_EQ(buildNanhaoScript(f).lines.at(1),
                  QStringLiteral("G 03 ") + QString::fromUtf16(c.item) + QStringLiteral(" 02 05/"))
            << QString::fromUtf16(c.hex).toStdString();
    }
}

TEST(NanhaoScript, MoreThanTwentySetsIsRefusedAndTheFormKept) {
    for (int count : {20, 21}) {
        std::vector<WindowDef> ws;
        // The number makes each set different; equal sets would share one entry and the total
        // would stay under the limit.
        for (int k = 0; k < count - 1; ++k)  // the box window brings a set of its own
            ws.push_back(win(k + 1, k + 1, 1, 2, QStringLiteral("Y"),
                             QStringLiteral("A") + QString::number(k), QStringLiteral("Y0")));
        ws.push_back(
            win(30, 31, 1, 2, QStringLiteral("K"), QStringLiteral("abcd"), QStringLiteral("K0")));
        FormDefinition f = form(QStringLiteral("D"), ws);
        const NanhaoScript s = buildNanhaoScript(f);
        // Twenty sets pass although the box window adds "ab" and "cd" for its lines, so the limit
        // applies to the windows' own sets.
        if (count == 20) {
            EXPECT_TRUE(s.ok());
            EXPECT_EQ(f.windows.back().Layout, u"YK");
            continue;
        }
        EXPECT_FALSE(s.ok());
        EXPECT_TRUE(s.error.contains(u"21")) << s.error.toStdString();
        EXPECT_TRUE(s.lines.isEmpty());
        // A refusal leaves the form unchanged, while in the accepted case the box window has
        // already become "YK".
        EXPECT_EQ(f.windows.back().Layout, u"K");
        EXPECT_EQ(f.windows.back().FieldSize, u"1");
    }
}
