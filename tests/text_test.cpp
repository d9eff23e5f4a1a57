#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "text/cp1254.h"
#include "text/folder.h"
#include "text/line_reader.h"
#include "text/number.h"
#include "text/program_folder.h"
#include "text/textfile.h"

using namespace varnel;

// Blanks are skipped even inside a number, so " 1 2 " is 12 and "- 4" is -4. Reading stops at the
// first character that cannot continue the number: "3.2.5" gives 3.2, and an exponent without
// digits is dropped, so "2E+" gives 2. "&H" starts a hex number: "&H1F" is 1 * 16 + 15 = 31.
TEST(TextNumber, ReadsTheLongestNumberStart) {
    struct Case {
        const char16_t* text;
        double value;
    } cases[] = {
        {u"", 0},    {u"abc", 0},      {u"12", 12},     {u" 1 2 ", 12},  {u"\t-5\n", -5},
        {u"+7x", 7}, {u"3.25", 3.25},  {u"3.2.5", 3.2}, {u".5", 0.5},    {u"5.", 5},
        {u".", 0},   {u"-", 0},        {u"1E3", 1000},  {u"1e-2", 0.01}, {u"2E", 2},
        {u"2E+", 2}, {u"&H1F", 31},    {u"&hff", 255},  {u"&H", 0},      {u"&HG", 0},
        {u"05=", 5}, {u"1 000", 1000}, {u"- 4", -4},    {u"x12", 0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(textNumber(QStringView(c.text)), c.value)
            << QString::fromUtf16(c.text).toStdString();
}

// 1e999 and 5000 nines are beyond the range of a double as well, so the limit has to hold even
// where the value in between is not finite.
TEST(TextNumber, HugeNumbersSaturateInsteadOfOverflowing) {
    EXPECT_EQ(textInt16(u"99999999999999999999"), 32767);
    EXPECT_EQ(textInt16(u"-1e999"), -32768);
    EXPECT_EQ(textInt32(u"1e999"), 2147483647);
    EXPECT_EQ(textInt32(QString(5000, u'9')), 2147483647);
}

// Only exact ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4, while 2.6 goes to 3 as
// usual.
TEST(TextNumber, RoundsHalvesToEven) {
    struct Case {
        double in;
        int out;
    } cases[] = {{0.5, 0},   {1.5, 2},   {2.5, 2}, {3.5, 4}, {-0.5, 0},
                 {-1.5, -2}, {31.5, 32}, {2.4, 2}, {2.6, 3}};
    for (const Case& c : cases) {
        EXPECT_EQ(toInt16(c.in), c.out) << c.in;
        EXPECT_EQ(toInt32(c.in), c.out) << c.in;
    }
}

// twoDigits pads but does not cut, so 105 keeps its three digits. hexUpper writes a negative
// number as its 32-bit two's complement, which makes -1 eight Fs.
TEST(TextNumber, TwoDigitsAndHex) {
    EXPECT_EQ(twoDigits(7), u"07");
    EXPECT_EQ(twoDigits(0), u"00");
    EXPECT_EQ(twoDigits(12), u"12");
    EXPECT_EQ(twoDigits(105), u"105");
    EXPECT_EQ(hexUpper(std::int32_t{12}), u"C");
    EXPECT_EQ(hexUpper(std::int32_t{0}), u"0");
    EXPECT_EQ(hexUpper(std::int32_t{65536}), u"10000");
    EXPECT_EQ(hexUpper(std::int32_t{0x41120003}), u"41120003");
    EXPECT_EQ(hexUpper(std::int32_t{-1}), u"FFFFFFFF");
}

// Includes the codes that Windows-1254 leaves undefined: they too need a character of their own,
// or the way back would lose them.
TEST(Cp1254, EveryByteRoundTrips) {
    QByteArray all;
    for (int b = 0; b < 256; ++b) all.append(static_cast<char>(b));
    const QString text = fromCp1254(all);
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(toCp1254(text), all);
}

TEST(Cp1254, TurkishLettersAndUnmappableCharacters) {
    const QString letters = QStringLiteral("ABCÇDEFGĞHIİJKLMNOÖPRSŞTUÜVYZçğıöşü€");
    const QByteArray bytes = toCp1254(letters);
    // The literal is split after \xC7 because a hex escape takes in every hex digit that follows,
    // and D, E and F are hex digits.
    EXPECT_EQ(bytes, QByteArray("ABC\xC7"
                                "DEFG\xD0"
                                "HI\xDDJKLMNO\xD6PRS\xDETU\xDCVYZ\xE7\xF0\xFD\xF6\xFE\xFC\x80"));
    EXPECT_EQ(fromCp1254(bytes), letters);
    // Latin-1 letters that Turkish replaced, CJK and a character outside the basic plane.
    EXPECT_EQ(toCp1254(QStringLiteral("\u00D0\u00DD\u00FE\u4E2D\U0001F600")), QByteArray("?????"));
}

// CR LF is one line end, and an end at the very end of the text opens no further empty line.
TEST(TextFile, LinesEndAtCrLfCrOrLf) {
    EXPECT_EQ(splitTextLines(QStringLiteral("a\r\nb\rc\nd")),
              (QStringList{u"a"_qs, u"b"_qs, u"c"_qs, u"d"_qs}));
    EXPECT_EQ(splitTextLines(QStringLiteral("a\r\n\r\nb\r\n")),
              (QStringList{u"a"_qs, u""_qs, u"b"_qs}));
    EXPECT_TRUE(splitTextLines(QString()).isEmpty());
}

// Read line by line from a file, the same lines, also where a line end or a line is cut by
// the reader's 64 KiB chunks.
TEST(TextFile, LineReaderGivesTheLinesOfSplitTextLines) {
    // One byte short of 64 KiB. With "\r\nb" added, the CR is the last byte of the first chunk and
    // the LF the first byte of the next; with "a\r\nb" the cut falls just before the CR.
    const QByteArray chunk(65535, 'x');
    const QByteArray cases[] = {
        "",
        "a",
        "a\r\nb\rc\nd",
        "a\r\n\r\nb\r\n",
        "\n\r\r\n\x80\xfe",
        chunk + "\r\nb",
        chunk + "a\r\nb",
        chunk + "\n\rb\r",
        QByteArray(200000, 'y') + "\rz",
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("satirlar.txt"));
    for (const QByteArray& bytes : cases) {
        SCOPED_TRACE(bytes.left(20).toPercentEncoding().toStdString());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
        TextLineReader reader;
        ASSERT_TRUE(reader.open(path));
        QStringList lines;
        while (const auto line = reader.next()) lines << *line;
        EXPECT_FALSE(reader.failed());
        EXPECT_EQ(lines, splitTextLines(fromCp1254(bytes)));
    }
    TextLineReader missing;
    EXPECT_FALSE(missing.open(dir.filePath(QStringLiteral("yok.txt"))));
    EXPECT_FALSE(missing.next());
}

TEST(TextFile, WritesCp1254WithCrLfAndCountsDataLines) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("veri.dat"));
    {
        LineWriter w(path);
        w.writeLine(u"Şükrü");
        w.writeLine(u"");
        ASSERT_TRUE(w.close());
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("\xDE\xFCkr\xFC\r\n\r\n"));
    // The empty line counts as a data line too.
    EXPECT_EQ(countDataLines(path), 2);
    {
        // There is no close() here: leaving the scope has to finish the file before it is read
        // again.
        LineWriter w(path, LineWriter::Mode::Append);
        w.writeLine(u"x");
    }
    EXPECT_EQ(readTextLines(path)->size(), 3);
    QFile g(path);
    ASSERT_TRUE(g.open(QIODevice::Append));
    g.write("tail without end");
    g.close();
    // Three ended lines and the tail without an end make four.
    EXPECT_EQ(countDataLines(path), 4);
    // A missing file gives no value, which keeps it apart from an empty file with zero lines.
    EXPECT_FALSE(countDataLines(dir.filePath(QStringLiteral("missing"))).has_value());
}

TEST(Folder, FindsFilesWhateverTheirCase) {
    QTemporaryDir dir;
    QFile(dir.filePath(QStringLiteral("Sinav.FMT"))).open(QIODevice::WriteOnly);
    EXPECT_EQ(folderEntry(dir.path(), QStringLiteral("SINAV.fmt")),
              dir.filePath(QStringLiteral("Sinav.FMT")));
    EXPECT_TRUE(folderHasFile(dir.path(), QStringLiteral("sinav.fmt")));
    // Without a match the path carries the name as it was asked for; folderHasFile is what tells
    // whether the file is there.
    EXPECT_EQ(folderEntry(dir.path(), QStringLiteral("sekonic.ini")),
              dir.filePath(QStringLiteral("sekonic.ini")));
    EXPECT_FALSE(folderHasFile(dir.path(), QStringLiteral("sekonic.ini")));
}

// An executable under /usr is an installed program: its folder is never the program folder,
// even where it can be written (as /usr/bin can by root), so nothing is left there that the
// package manager does not know of.
TEST(ProgramFolder, AnInstalledProgramUsesTheUsersFolder) {
    QTemporaryDir tmp;
    const QString forms = tmp.filePath(QStringLiteral("forms"));
    QDir().mkpath(forms);
    QFile(forms + QStringLiteral("/sinav.fmt")).open(QIODevice::WriteOnly);
    const QString own = tmp.filePath(QStringLiteral("own"));
    QDir().mkpath(own);
    struct Case {
        QString exeDir;
        bool ownFolder;
    } cases[] = {
        {QStringLiteral("/usr/bin"), false},
        {QStringLiteral("/usr/local/bin"), false},
        {QStringLiteral("/usr/bin/../bin"), false},
        {QStringLiteral("/usr"), false},
        {tmp.filePath(QStringLiteral("missing")), false},
        {own, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exeDir.toStdString());
        const QString user = tmp.filePath(QStringLiteral("user-%1").arg(&c - cases));
        EXPECT_EQ(defaultProgramFolder(c.exeDir, user, forms), c.ownFolder ? c.exeDir : user);
        // The user's folder gets the installed forms; it is not made when it is not used.
        EXPECT_EQ(QFile::exists(user + QStringLiteral("/sinav.fmt")), !c.ownFolder);
        EXPECT_EQ(QFileInfo::exists(user), !c.ownFolder);
    }
}
