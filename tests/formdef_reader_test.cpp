/*
 * Feeds small form definitions to the reader and compares the parsed fields with tables of exact
 * expected values. The first line of a definition is the header and the lines after it are
 * windows, counted from 1. Many cases go through parse(), which works on text in memory; those
 * about line ends, encoding, random bytes and missing files write a temporary file and call
 * readFormDefinition. Parsed forms also go on to formWarnings, and the last test looks up a form's
 * path by name.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <random>

#include "formdef/form_reader.h"
#include "formdef/form_warnings.h"
#include "text/cp1254.h"

using namespace varnel;

namespace {

QString u16(const char16_t* s) {
    return QString::fromUtf16(s);
}

// Splits on CRLF alone, so a bare line feed would stay inside a line. Text that ends with CRLF
// yields one last empty line, which the parser takes as the end of the definition.
FormDefinition parse(const QString& text, const WindowCallback& onWindow = {}) {
    return parseFormDefinition(text.split(QStringLiteral("\r\n")), onWindow);
}

// A form of one window line under a plain header.
WindowDef oneWindow(const QString& line) {
    const FormDefinition form = parse(QStringLiteral("40=48=5=D=\r\n") + line);
    // A non-fatal check, since ASSERT macros can only be used in functions that return void. On a
    // miss the caller gets a default WindowDef, so front() is not called on an empty vector.
    EXPECT_EQ(form.WindowCount, 1) << line.toStdString();
    return form.windows.empty() ? WindowDef{} : form.windows.front();
}

void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

}  // namespace

// A value counts only when "=" closes it, so "40=48=5=T" leaves the direction empty. The threshold
// is read as a number and kept as hexadecimal text: 13.5 rounds to 14 and gives "E", and -1 gives
// the 32-bit "FFFFFFFF". Blanks and tabs inside a number are skipped, "&H" starts a hexadecimal
// one, and text that is no number counts as 0. Too large values stop at the field's limit, 16 bits
// for the lines and 32 for the columns.
TEST(FormHeader, ValuesDefaultsAndHexThreshold) {
    struct Case {
        const char16_t* header;
        int lines;
        qint32 columns;
        const char16_t* threshold;
        const char16_t* direction;
        const char16_t* multi;
        const char16_t* blank;
    } cases[] = {
        {u"40=48=5=T==", 40, 48, u"5", u"T", u"*", u" "},
        {u"40=48=5=T", 40, 48, u"5", u"", u"*", u" "},  // last value without "=" is lost
        {u"40=48=8=D=", 40, 48, u"8", u"D", u"*", u" "},
        {u"40=48=12=D=", 40, 48, u"C", u"D", u"*", u" "},
        {u"40=48=16=D=", 40, 48, u"10", u"D", u"*", u" "},
        {u"40=48=12.5=D=", 40, 48, u"C", u"D", u"*", u" "},  // halves go to the even side
        {u"40=48=13.5=D=", 40, 48, u"E", u"D", u"*", u" "},
        {u" 4 0 =4\t8=&H1F=T=#=-=", 40, 48, u"1F", u"T", u"#", u"-"},
        {u"40=48=5=T=#=-=ignored=", 40, 48, u"5", u"T", u"#", u"-"},
        {u"40=48=5=T= =", 40, 48, u"5", u"T", u" ", u" "},
        {u"abc=x=y=dd=", 0, 0, u"0", u"dd", u"*", u" "},
        {u"", 0, 0, u"", u"", u"*", u" "},
        {u"no equals sign", 0, 0, u"", u"", u"*", u" "},
        {u"99999999=99999999999=-1=T=", 32767, 2147483647, u"FFFFFFFF", u"T", u"*", u" "},
    };
    for (const Case& c : cases) {
        const FormDefinition f = parse(u16(c.header));
        const std::string at = QString::fromUtf16(c.header).toStdString();
        EXPECT_EQ(f.ReadingLineCount, c.lines) << at;
        EXPECT_EQ(f.ColumnCount, c.columns) << at;
        EXPECT_EQ(f.ThresholdHex, u16(c.threshold)) << at;
        EXPECT_EQ(f.FormDirection, u16(c.direction)) << at;
        EXPECT_EQ(f.MultiMarkSymbol, u16(c.multi)) << at;
        EXPECT_EQ(f.BlankSymbol, u16(c.blank)) << at;
        EXPECT_EQ(f.WindowCount, 0) << at;
    }
}

// The window string joins six parts. For "05=14=03=06=x=D2=" they are 05, 10 (14 - 5 + 1), 03, 03,
// 04 (6 - 3 + 1) and 01, which gives "051003030401". The digit after the layout letter, plus one,
// is the pitch. Layout "D" puts it in the third part and "Y" and "K" put it in the last, with 01
// in the other place.
TEST(FormWindow, LayoutPitchWidthsAndWindowString) {
    // OutWidth follows the layout: "D" counts y1 to y2, "Y" counts x1 to x2, "K" is 1 and the
    // others give 0. FieldSize is that count in two digits for "D" and "Y" and a plain "1" for
    // "K"; other layouts take x1 to x2, so 10 to 12 gives "03".
    struct Case {
        const char16_t* line;
        int x1, x2, y1, y2;
        const char16_t* layout;
        int araligi;
        const char16_t* tip;
        int outWidth;
        const char16_t* fieldSize;
        const char16_t* win;
    } cases[] = {
        {u"05=14=03=06=x=D2=", 5, 14, 3, 6, u"D", 3, u"H", 4, u"04", u"051003030401"},
        {u"05=14=03=12=x=D=", 5, 14, 3, 12, u"D", 1, u"H", 10, u"10", u"051001031001"},
        {u"05=14=03=12=x=D9=", 5, 14, 3, 12, u"D", 10, u"H", 10, u"10", u"051010031001"},
        {u"05=14=03=12=x=d0=", 5, 14, 3, 12, u"D", 1, u"H", 10, u"10", u"051001031001"},
        {u"05=14=03=06=x=y=", 5, 14, 3, 6, u"Y", 1, u"T", 10, u"10", u"051001030401"},
        {u"05=05=03=06=x=Y0=", 5, 5, 3, 6, u"Y", 1, u"T", 1, u"01", u"050101030401"},
        {u"05=05=03=06=x=Y4=", 5, 5, 3, 6, u"Y", 5, u"T", 1, u"01", u"050101030405"},
        {u"10=12=01=04=x=K=", 10, 12, 1, 4, u"K", 1, u"K", 1, u"1", u"100301010401"},
        {u"10=12=01=04=x=k3=", 10, 12, 1, 4, u"K", 4, u"K", 1, u"1", u"100301010404"},
        {u"10=12=01=04=x=Q=", 10, 12, 1, 4, u"Q", 1, u"", 0, u"03", u"100301010401"},
        {u"10=12=01=04=x==", 10, 12, 1, 4, u"", 1, u"", 0, u"03", u"100301010401"},
        // A pitch character that is no digit counts as 0.
        {u"05=14=03=06=x=Dx=", 5, 14, 3, 6, u"D", 1, u"H", 4, u"04", u"051001030401"},
        // The window string takes the first and third values as written.
        {u"5=14=3=6=x=D=", 5, 14, 3, 6, u"D", 1, u"H", 4, u"04", u"5100130401"},
        {u"105=120=03=06=x=Y=", 105, 120, 3, 6, u"Y", 1, u"T", 16, u"16",
         u"105160103"
         u"0401"},
        // Missing values are empty and their numbers 0; the counts may go below zero.
        {u"05=14", 5, 0, 0, 0, u"", 1, u"", 0, u"-4", u"05-4010101"},
        {u"no equals sign", 0, 0, 0, 0, u"", 1, u"", 0, u"01", u"01010101"},
    };
    for (const Case& c : cases) {
        const WindowDef w = oneWindow(u16(c.line));
        const std::string at = QString::fromUtf16(c.line).toStdString();
        EXPECT_EQ(w.x1, c.x1) << at;
        EXPECT_EQ(w.x2, c.x2) << at;
        EXPECT_EQ(w.y1, c.y1) << at;
        EXPECT_EQ(w.y2, c.y2) << at;
        EXPECT_EQ(w.Layout, u16(c.layout)) << at;
        EXPECT_EQ(w.Araligi, c.araligi) << at;
        EXPECT_EQ(w.Tip, u16(c.tip)) << at;
        EXPECT_EQ(w.OutWidth, c.outWidth) << at;
        EXPECT_EQ(w.FieldSize, u16(c.fieldSize)) << at;
        EXPECT_EQ(w.Win, u16(c.win)) << at;
    }
}

// Layout "D" gives the kind "H" first. A code that begins with "C" or "N" turns it into "C" and
// one with "M" into "M"; the others, lower-case ones among them, leave it alone.
TEST(FormWindow, FieldCodeChangesTipCaseSensitively) {
    struct Case {
        const char16_t* code;
        const char16_t* tip;
    } cases[] = {{u"C1", u"C"}, {u"N", u"C"}, {u"M0", u"M"}, {u"E1", u"H"},
                 {u"c1", u"H"}, {u"n", u"H"}, {u"m", u"H"},  {u"", u"H"}};
    for (const Case& c : cases) {
        const WindowDef w = oneWindow(QStringLiteral("05=14=03=06=x=D=0123=") + u16(c.code) + u'=');
        EXPECT_EQ(w.Tip, u16(c.tip)) << QString::fromUtf16(c.code).toStdString();
        EXPECT_EQ(w.FieldCode, u16(c.code));
    }
}

// The ninth value is either a name or a minimum. A number other than 0 is the minimum, so "0" is
// still a name. The tenth value becomes the maximum even when the ninth was a name, as in "Yaş=5".
// Numbers are rewritten: "2e1" becomes "20", and the maximum "abc" becomes "0".
TEST(FormWindow, NamesBoundsAndTheDefaultName) {
    // After a minimum, the name is what follows the maximum, less as many characters as the
    // maximum has, plus one. For "1=50=xx=Total" the rest is "xx=Total" and three characters go;
    // for "1=5=x=Name" two go. No separator is looked for there, which is why "xxxName" also gives
    // "Name". If nothing is left, the name is a single blank.
    struct Case {
        const char16_t* tail;  // from the eighth value on
        const char16_t* name;
        const char16_t* min;
        const char16_t* max;
    } cases[] = {
        {u"E1=Ogrenci No=", u"Ogrenci No", u"", u""},
        {u"B1=1=50=xx=Total", u"Total", u"1", u"50"},
        {u"B1=Total", u"Total", u"", u""},
        {u"B1=0=", u"0", u"", u""},
        {u"B1=1=50=", u" ", u"1", u"50"},
        {u"B1=", u" ", u"", u""},
        {u"B1", u"B1", u"", u""},  // no code: the rest of the line is the name
        {u"B1==", u" ", u"", u""},
        {u"B1=   =", u" ", u"", u""},  // a blank name gives way to the default
        {u"B1=1.5=2e1=", u" ", u"1.5", u"20"},
        {u"B1=-3=abc=", u" ", u"-3", u"0"},
        {u"B1=1=50=xxxName", u"Name", u"1", u"50"},
        {u"B1=1=5=x=Name", u"Name", u"1", u"5"},
        {u"B1=1=50=x", u" ", u"1", u"50"},
        {u"B1=1===Puan", u"Puan", u"1", u""},  // an empty tenth value drops one character
        {u"B1=Yaş=5=xx=Diğer", u"Yaş", u"", u"5"},
        {u"D=Okul Kodu=", u"Okul Kodu", u"", u""},
        // A name that begins with a number is taken as a minimum.
        {u"B1=1.Soru=", u" ", u"1", u""},
    };
    for (const Case& c : cases) {
        const WindowDef w = oneWindow(QStringLiteral("05=14=03=06=x=D=0123456789=") + u16(c.tail));
        const std::string at = QString::fromUtf16(c.tail).toStdString();
        EXPECT_EQ(w.FieldName, u16(c.name)) << at;
        EXPECT_EQ(w.MinValue, u16(c.min)) << at;
        EXPECT_EQ(w.MaxValue, u16(c.max)) << at;
    }
}

// A leading "/" counts for its own line only: window 6 follows two such lines and has none. It
// stays at the head of the window string but is no part of the first number, so window 4 has x1
// 30. The key window is the first whose code begins with a capital "E".
TEST(FormDefinitionFile, BackSideKeyWindowLabelsAndTheCallback) {
    const FormDefinition f =
        parse(QStringLiteral("40=48=5=D=\r\n"
                             "05=14=01=10=x=D=0123456789=e1=Kucuk e=\r\n"
                             "05=05=12=12=x=K=AB=E1=Numara=\r\n"
                             "06=06=12=14=x=Y=Evet~Hay\u0131r~Bo\u015F=C=Anket=\r\n"
                             "/30=39=01=10=x=D=0123456789=E2=Arka=\r\n"
                             "/35=35=01=04=x=Y=ABCD=M1=Kitap=\r\n"
                             "40=40=01=04=x=Y=ABCD=N1=Son=\r\n"));
    std::vector<int> called;
    std::vector<QString> wins, tips;
    parse(QStringLiteral("40=48=5=D=\r\n/30=39=01=10=x=D=0123=C1=\r\n05=05=01=04=x=Y=ABCD=M="),
          [&](int i, const QString& win, const QString& tip) {
              called.push_back(i);
              wins.push_back(win);
              tips.push_back(tip);
          });

    EXPECT_EQ(f.WindowCount, 6);
    EXPECT_EQ(f.FirstBackWindow, 4);
    EXPECT_EQ(f.KeyWindow, 2);  // "e1" does not count, the second "E" does not either
    EXPECT_TRUE(f.window(4).Win.startsWith(u'/'));
    EXPECT_TRUE(f.window(5).Win.startsWith(u'/'));
    EXPECT_FALSE(f.window(6).Win.startsWith(u'/'));
    EXPECT_EQ(f.window(4).x1, 30);
    EXPECT_EQ(f.window(4).Win, u"/301001011001");
    EXPECT_EQ(f.window(3).LabelColumns, u"03");
    EXPECT_EQ(f.window(3).Cozx, u"Evet~Hay\u0131r~Bo\u015F");
    EXPECT_EQ(f.window(1).LabelColumns, u"");
    EXPECT_EQ(f.window(3).Tip, u"C");
    EXPECT_EQ(f.window(3).FieldSize, u"01");  // set from the layout, before the code is seen

    // The caller sees the layout's decoder kind, before the field code changes it.
    EXPECT_EQ(called, (std::vector<int>{1, 2}));
    EXPECT_EQ(wins, (std::vector<QString>{u"/301001011001"_qs, u"050101010401"_qs}));
    EXPECT_EQ(tips, (std::vector<QString>{u"H"_qs, u"T"_qs}));
}

// The header is exempt from the rule, so an empty first line still lets windows follow. After it,
// the first empty line ends the reading and the windows behind it are lost. An empty file is a
// valid result with no windows, not a failure.
TEST(FormDefinitionFile, StopsAtTheFirstEmptyLine) {
    struct Case {
        const char* text;
        int windows;
    } cases[] = {
        {"40=48=5=D=\r\n", 0},
        {"40=48=5=D=\r\n\r\n05=14=01=10=x=D=0123=E=\r\n", 0},
        {"40=48=5=D=\r\n05=14=01=10=x=D=0123=E=\r\n\r\n05=14=01=10=x=D=0123=E=\r\n", 1},
        {"40=48=5=D=\n05=14=01=10=x=D=0123=E=\n05=14=01=10=x=D=0123=E=", 2},
        {"\r\n05=14=01=10=x=D=0123=E=\r\n", 1},  // an empty header still lets windows follow
        {"", 0},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("f.fmt"));
        writeBytes(path, QByteArray(c.text));
        const std::optional<FormDefinition> f = readFormDefinition(path);
        ASSERT_TRUE(f.has_value()) << c.text;
        EXPECT_EQ(f->WindowCount, c.windows) << c.text;
        EXPECT_EQ(static_cast<int>(f->windows.size()), c.windows) << c.text;
    }
}

// Exactly 500 lines must not warn, hence the tries on both sides of the limit. Lines past it add
// no window and cause no callback; only tooManyWindows tells of them, and formWarnings turns that
// into a message.
TEST(FormDefinitionFile, MoreThan500WindowLinesKeepTheFirst500AndSaySo) {
    for (const int lines : {499, 500, 501, 10000}) {
        QString text = QStringLiteral("40=48=5=D=\r\n");
        for (int i = 1; i <= lines; ++i)
            text += QStringLiteral("%1=%1=01=04=x=Y=ABCD=B=Alan%1=\r\n").arg(i);
        int calls = 0;
        const FormDefinition f = parse(text, [&](int, const QString&, const QString&) { ++calls; });
        const int kept = std::min(lines, kMaxWindows);
        EXPECT_EQ(f.WindowCount, kept) << lines;
        EXPECT_EQ(calls, kept) << lines;
        EXPECT_EQ(f.tooManyWindows, lines > kMaxWindows) << lines;
        EXPECT_EQ(f.window(kept).FieldName, QStringLiteral("Alan%1").arg(kept));
        const std::vector<FormWarning> warnings = formWarnings(f);
        const bool warned = std::any_of(warnings.begin(), warnings.end(), [](const FormWarning& w) {
            return w.kind == FormWarning::Kind::TooManyWindows && w.text == tooManyWindowsMessage();
        });
        EXPECT_EQ(warned, lines > kMaxWindows) << lines;
    }
}

TEST(FormWarnings, LinesBeyond155AndPositionsBeyond48) {
    struct Case {
        const char16_t* line;
        bool lineWarning;
        bool positionWarning;
    } cases[] = {
        {u"150=155=45=48=x=D=0123=E=", false, false}, {u"150=156=45=48=x=D=0123=E=", true, false},
        {u"156=150=45=48=x=D=0123=E=", true, false},  {u"150=155=45=49=x=D=0123=E=", false, true},
        {u"150=160=49=50=x=D=0123=E=", true, true},
    };
    for (const Case& c : cases) {
        const FormDefinition f = parse(QStringLiteral("40=48=5=D=\r\n") + u16(c.line));
        bool lineWarning = false, positionWarning = false;
        for (const FormWarning& w : formWarnings(f)) {
            EXPECT_EQ(w.window, 1);
            EXPECT_FALSE(w.text.isEmpty());
            lineWarning |= w.kind == FormWarning::Kind::LineBeyondSheet;
            positionWarning |= w.kind == FormWarning::Kind::PositionBeyondSheet;
        }
        EXPECT_EQ(lineWarning, c.lineWarning) << QString::fromUtf16(c.line).toStdString();
        EXPECT_EQ(positionWarning, c.positionWarning) << QString::fromUtf16(c.line).toStdString();
    }
    const std::vector<FormWarning> header = formWarnings(parse(QStringLiteral("160=48=5=D=")));
    ASSERT_EQ(header.size(), 1u);
    EXPECT_EQ(header[0].window, 0);
}

// In code page 1254 the letters Ğ, ğ, İ, ı, Ş and ş take places that hold other letters in
// Latin-1, so reading with the wrong code page would fail here.
TEST(FormDefinitionFile, TurkishLettersAreRead1254) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("turkce.fmt"));
    const QString name = QStringLiteral("Öğrencinin Adı Soyadı");
    writeBytes(path, QByteArray("40=48=5=D=\r\n05=14=01=29=x=D=") + toCp1254(letterList()) +
                         "=A=" + toCp1254(name) + "=\r\n");
    const std::optional<FormDefinition> f = readFormDefinition(path);
    ASSERT_TRUE(f.has_value());
    EXPECT_EQ(f->window(1).Cozx, letterList());
    EXPECT_EQ(f->window(1).FieldName, name);
}

// Random bytes have no expected form, so only the limits and the match of count and vector are
// checked. The fixed seed lets a failure be repeated.
TEST(FormDefinitionFile, MalformedInputNeverBreaksTheReader) {
    QTemporaryDir dir;
    std::mt19937 random(1254);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int round = 0; round < 20; ++round) {
        QByteArray garbage;
        for (int i = 0; i < 20000; ++i) garbage.append(static_cast<char>(byte(random)));
        if (round % 2) garbage.replace('\0', '=');  // more values to cut
        const QString path = dir.filePath(QStringLiteral("g%1.fmt").arg(round));
        writeBytes(path, garbage);
        const std::optional<FormDefinition> f = readFormDefinition(path);
        ASSERT_TRUE(f.has_value());
        EXPECT_LE(f->WindowCount, kMaxWindows);
        EXPECT_EQ(static_cast<int>(f->windows.size()), f->WindowCount);
        formWarnings(*f);
    }
    const FormDefinition huge =
        parse(QStringLiteral("1e400=-1e400=1e400=T=\r\n"
                             "99999999999=-99999999999=1e308=-1e308=x=D9=0=B=1e400=-1e400=\r\n"
                             "-32768=32767=-32768=32767=x=Y=0=B=1=2="));
    EXPECT_EQ(huge.ReadingLineCount, 32767);
    EXPECT_EQ(huge.ColumnCount, -2147483647 - 1);
    EXPECT_EQ(huge.window(1).x1, 32767);
    EXPECT_EQ(huge.window(1).x2, -32768);
    // 32767 - (-32768) + 1 is 65536; the same count stands twice in the window string below.
    EXPECT_EQ(huge.window(2).OutWidth, 65536);  // computed without 16-bit overflow
    EXPECT_EQ(huge.window(2).Win, u"-327686553601-327686553601");
}

TEST(FormDefinitionFile, MissingFileOrFolderGivesNothing) {
    QTemporaryDir dir;
    EXPECT_FALSE(readFormDefinition(dir.filePath(QStringLiteral("yok.fmt"))).has_value());
    EXPECT_FALSE(readFormDefinition(dir.path()).has_value());
}

// Case is ignored in the name and the extension, and the path comes back in the spelling found on
// disk, which a case-sensitive file system needs to open it. "SINAV" must match too, so the
// letters cannot be folded by Turkish rules, where "I" pairs with the dotless "ı".
TEST(FormFilePath, FindsTheFormWhateverItsCaseAndStaysInTheFolder) {
    QTemporaryDir dir;
    writeBytes(dir.filePath(QStringLiteral("Sinav.FMT")), "40=48=5=D=\r\n");
    QDir(dir.path()).mkdir(QStringLiteral("alt"));
    // This file exists, so "alt/gizli" gives an empty path because of its separator and not
    // because nothing is there.
    writeBytes(dir.filePath(QStringLiteral("alt/gizli.fmt")), "40=48=5=D=\r\n");
    struct Case {
        const char16_t* name;
        bool found;
    } cases[] = {{u"SINAV", true},       {u"sinav", true}, {u"Sinav", true},
                 {u"DENEME", false},     {u"", false},     {u"alt/gizli", false},
                 {u"alt\\gizli", false}, {u"../x", false}};
    for (const Case& c : cases) {
        const QString path = formFilePath(dir.path(), u16(c.name));
        EXPECT_EQ(!path.isEmpty(), c.found) << QString::fromUtf16(c.name).toStdString();
        if (c.found) {
            EXPECT_EQ(path, dir.filePath(QStringLiteral("Sinav.FMT")));
        }
    }
}
