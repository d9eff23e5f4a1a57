/*
 * Checks how the settings are read from and written to a text file of 25 lines, where the position
 * of a line decides its meaning. Rules for single lines go through readSettingsLines and
 * settingsLines, which work on lists of strings; bytes, file names and failures go through
 * readSettingsFile, writeSettingsFile and appendFormName in a temporary folder. Settings holds
 * both what the controls show and the variables that follow from it, and reading as well as
 * writing brings the two into step. Line numbers in the cases count from 1, indexes into the lists
 * from 0.
 */
#include "settings/settings_file.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <random>

#include "text/cp1254.h"
#include "text/textfile.h"

using namespace varnel;

namespace {

QString u16(const char16_t* s) {
    return QString::fromUtf16(s);
}

// A settings file of 25 lines that are empty except the given ones.
QStringList fileWith(std::initializer_list<std::pair<int, const char16_t*>> lines) {
    // The numbers in the pairs count from 1 and must lie in 1 to 25, since n - 1 indexes the list
    // directly: {6, "abcd"} fills file[5]. With two pairs for one line the later one stays.
    QStringList file;
    for (int i = 0; i < 25; ++i) file << QString();
    for (const auto& [n, text] : lines) file[n - 1] = u16(text);
    return file;
}

// A file that cannot be opened gives the same empty array as an empty file, so callers compare
// with content that is not empty.
QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

const QByteArray kDefaultFile(
    " 0 \r\n 0 \r\n 0 \r\n 0 \r\n 0 \r\ndat\r\n00\r\n 0 \r\n\r\n 0 \r\n 1000 \r\n 0 \r\n 0 \r\n"
    "\r\n 0 \r\n 0 \r\n 0 \r\n 0 \r\n 0 \r\n02\r\n 0 \r\n 1 \r\n28\r\n 0 \r\n\r\n");

}  // namespace

TEST(SettingsRead, NoFileGivesTheDefaults) {
    QTemporaryDir dir;
    const Settings s = readSettingsFile(dir.path());
    EXPECT_EQ(s.connection, Connection::Com1);
    EXPECT_TRUE(s.baud38400);
    EXPECT_FALSE(s.secondTray);
    EXPECT_FALSE(s.duplexMachine);
    EXPECT_FALSE(s.duplexPaper);
    EXPECT_FALSE(s.TwoSidedReading);
    EXPECT_EQ(s.extensionText, u"dat");
    EXPECT_EQ(s.DataExtension, u"dat");
    EXPECT_EQ(s.FeedWaitSeconds, u"00");
    EXPECT_EQ(s.IdlePollSetting, 1000);
    EXPECT_EQ(s.check2, 0);
    EXPECT_EQ(s.StopOnError, 0);
    EXPECT_EQ(s.check3, 0);
    EXPECT_EQ(s.check4, 0);
    EXPECT_EQ(s.PrinterEnabled, 0);
    EXPECT_EQ(s.reader, ReaderKind::SekonicSerial);
    EXPECT_EQ(s.timer2IntervalMs(), 750);
    EXPECT_EQ(s.separatorText, u"");
    // Reading must not create the file; it comes into being with the first write.
    EXPECT_FALSE(QFile::exists(dir.filePath(settingsFileName())));
}

TEST(SettingsRead, EmptyLinesDifferFromMissingOnlyWhereTheyHaveADefault) {
    const Settings empty = readSettingsLines(fileWith({}));
    EXPECT_EQ(empty.extensionText, u"");
    EXPECT_EQ(empty.DataExtension, u"");
    EXPECT_EQ(empty.TickSpeed, 0);
    // TickSpeed 0 still gives an interval of 1 ms, not 0.
    EXPECT_EQ(empty.timer2IntervalMs(), 1);
    EXPECT_EQ(empty.IdlePollSetting, 1000);
    EXPECT_EQ(empty.connection, Connection::Com1);
    EXPECT_EQ(empty.FeedWaitSeconds, u"00");

    // A file that ends after line 5 takes the defaults of lines 6 and 22.
    const Settings shortFile =
        readSettingsLines(QStringList{u" 1 "_qs, u" 1 "_qs, u" 1 "_qs, u" 1 "_qs, u" 1 "_qs});
    // The five lines are all 1, which means different things: Com2, the lower baud rate (1
    // switches baud38400 off), a second tray, and a machine and paper that are both two-sided.
    EXPECT_EQ(shortFile.connection, Connection::Com2);
    EXPECT_FALSE(shortFile.baud38400);
    EXPECT_TRUE(shortFile.secondTray);
    EXPECT_TRUE(shortFile.TwoSidedReading);
    EXPECT_EQ(shortFile.DataExtension, u"dat");
    EXPECT_EQ(shortFile.TickSpeed, 1);
}

TEST(SettingsRead, LineRules) {
    struct Case {
        int line;
        const char16_t* text;
        std::function<bool(const Settings&)> holds;
        const char* what;
    } cases[] = {
        {1, u" 0 ", [](const Settings& s) { return s.connection == Connection::Com1; }, "Com1"},
        {1, u" 1 ", [](const Settings& s) { return s.connection == Connection::Com2; }, "Com2"},
        {1, u" 2 ",
         [](const Settings& s) {
             return s.connection == Connection::Usb && s.reader == ReaderKind::SekonicUsb;
         },
         "USB"},
        {1, u" 3 ", [](const Settings& s) { return s.connection == Connection::Usb731; },
         "USB 731"},
        // Nothing to select: the panel's own choice, "USB 731", stays.
        {1, u" 7 ", [](const Settings& s) { return s.connection == Connection::Usb731; }, "7"},
        {1, u"-1", [](const Settings& s) { return s.connection == Connection::Usb731; }, "-1"},
        {2, u" 1 ", [](const Settings& s) { return !s.baud38400; }, "19200"},
        {2, u" 8 ", [](const Settings& s) { return s.baud38400 && s.reader != ReaderKind::Nanhao; },
         "no 8"},
        {3, u" 1 ", [](const Settings& s) { return s.secondTray; }, "Var"},
        {5, u"-1",
         [](const Settings& s) { return s.reader != ReaderKind::Nanhao && !s.duplexPaper; },
         "paper -1"},
        {6, u"abcd",
         [](const Settings& s) { return s.extensionText == u"abcd" && s.DataExtension == u"abc"; },
         "four letters"},
        {6, u" txt ",
         [](const Settings& s) { return s.extensionText == u" txt " && s.DataExtension == u"txt"; },
         "blanks"},
        {7, u"5", [](const Settings& s) { return s.FeedWaitSeconds == u"05"; }, "05"},
        {7, u"12", [](const Settings& s) { return s.FeedWaitSeconds == u"12"; }, "12"},
        {7, u" 7 ", [](const Settings& s) { return s.FeedWaitSeconds == u"07"; }, "07"},
        {7, u"abc", [](const Settings& s) { return s.FeedWaitSeconds == u"00"; }, "00"},
        {8, u" 1 ", [](const Settings& s) { return s.check1 == 1 && s.UpperLimitOn == 1; },
         "limit on"},
        {8, u" 5 ", [](const Settings& s) { return s.check1 == 0 && s.UpperLimitOn == 5; },
         "check 5"},
        {9, u"8", [](const Settings& s) { return s.upperLimitText == u"8" && s.UpperLimit == 8; },
         "limit"},
        {10, u" 3 ", [](const Settings& s) { return s.check2 == 1 && s.StopOnError == 3; }, "stop"},
        {11, u"9000", [](const Settings& s) { return s.IdlePollSetting == 1000; }, "9000"},
        {11, u"-5", [](const Settings& s) { return s.IdlePollSetting == 1000; }, "-5"},
        {11, u"7200", [](const Settings& s) { return s.IdlePollSetting == 7200; }, "7200"},
        {11, u" 0 ", [](const Settings& s) { return s.IdlePollSetting == 0; }, "0"},
        {11, u" 500 ", [](const Settings& s) { return s.IdlePollSetting == 500; }, "500"},
        {11, u"12abc", [](const Settings& s) { return s.IdlePollSetting == 1000; }, "12abc"},
        {11, u"2.5", [](const Settings& s) { return s.IdlePollSetting == 2; }, "2.5"},
        {11, u"7200.6", [](const Settings& s) { return s.IdlePollSetting == 1000; }, "7200.6"},
        {11, u"&H10", [](const Settings& s) { return s.IdlePollSetting == 16; }, "&H10"},
        {12, u" 2 ", [](const Settings& s) { return s.check3 == 1 && s.barcode(); }, "barcode"},
        {13, u" 1 ", [](const Settings& s) { return s.check4 == 1 && s.PrinterEnabled == 1; },
         "printer"},
        {14, u"12",
         [](const Settings& s) { return s.printPositionText == u"12" && s.PrintPosition == 12; },
         "position"},
        {15, u" 2 ", [](const Settings& s) { return s.check5[0] == 2; }, "greyed"},
        {15, u" 3 ", [](const Settings& s) { return s.check5[0] == 0; }, "check 3"},
        {16, u"1.5", [](const Settings& s) { return s.check5[1] == 2; }, "1.5 rounds to 2"},
        {17, u"-1", [](const Settings& s) { return s.check5[2] == 0; }, "check -1"},
        {18, u" 1 ",
         [](const Settings& s) {
             return s.reader == ReaderKind::Nanhao && s.connection == Connection::Usb;
         },
         "Nanhao"},
        {18, u" 2 ", [](const Settings& s) { return s.reader == ReaderKind::SekonicSerial; },
         "family 2"},
        {19, u" 1 ", [](const Settings& s) { return s.sr410(); }, "SR-410"},
        {21, u" 1 ", [](const Settings& s) { return s.NanhaoScriptPause == 1; }, "pause"},
        {22, u" 1 ", [](const Settings& s) { return s.timer2IntervalMs() == 750; }, "750 ms"},
        {22, u" 5 ", [](const Settings& s) { return s.timer2IntervalMs() == 1000; }, "1000 ms"},
        {24, u" 1 ", [](const Settings& s) { return s.separatorOn(); }, "separator"},
        {25, u" | ", [](const Settings& s) { return s.separatorText == u" | "; }, "separator text"},
    };
    // The line number and the name of the case go into the message, because the failing expression
    // is the same c.holds for all of them. EXPECT lets the remaining cases run after a failure.
    for (const Case& c : cases) {
        EXPECT_TRUE(c.holds(readSettingsLines(fileWith({{c.line, c.text}}))))
            << "line " << c.line << ": " << c.what;
    }
}

// The two lines are independent in the file, but reading combines them: TwoSidedReading is true
// only when both are 1.
TEST(SettingsRead, TwoSidedReadingNeedsMachineAndPaper) {
    struct Case {
        const char16_t* machine;
        const char16_t* paper;
        bool twoSided;
    } cases[] = {{u" 1 ", u" 1 ", true},
                 {u" 1 ", u" 0 ", false},
                 {u" 0 ", u" 1 ", false},
                 {u" 0 ", u" 0 ", false}};
    for (const Case& c : cases) {
        const Settings s = readSettingsLines(fileWith({{4, c.machine}, {5, c.paper}}));
        EXPECT_EQ(s.TwoSidedReading, c.twoSided);
    }
}

TEST(SettingsRead, NanhaoIsReachedOverUsbWhateverTheConnection) {
    for (const char16_t* line1 : {u" 0 ", u" 1 ", u" 3 ", u" 9 "}) {
        Settings s = readSettingsLines(fileWith({{1, line1}, {18, u" 1 "}}));
        EXPECT_EQ(s.connection, Connection::Usb);
        // The rule holds after reading too. Asking for Com1 while the reader is Nanhao leaves both
        // the connection and the reader as they were.
        selectConnection(s, Connection::Com1);
        EXPECT_EQ(s.connection, Connection::Usb);
        EXPECT_EQ(s.reader, ReaderKind::Nanhao);
    }
    // With a Sekonic reader it is the other way round: the connection is taken as asked and the
    // reader follows it, serial for Com2 and USB for Usb.
    Settings sekonic;
    selectConnection(sekonic, Connection::Com2);
    EXPECT_EQ(sekonic.connection, Connection::Com2);
    EXPECT_EQ(sekonic.reader, ReaderKind::SekonicSerial);
    selectConnection(sekonic, Connection::Usb);
    EXPECT_EQ(sekonic.reader, ReaderKind::SekonicUsb);
}

TEST(SettingsWrite, DefaultsAreWrittenByteForByte) {
    QTemporaryDir dir;
    Settings s;
    ASSERT_TRUE(writeSettingsFile(dir.path(), s));
    // Compared as raw bytes, so that a lost blank, a bare LF or a missing last line end shows up,
    // which a comparison of parsed lines would hide.
    EXPECT_EQ(bytesOf(dir.filePath(settingsFileName())), kDefaultFile);
}

TEST(SettingsWrite, OneSidedMachineTurnsTheTwoSidedPaperOff) {
    struct Case {
        bool machine;
        bool paper;
        const char16_t* line4;
        const char16_t* line5;
        bool paperAfter;
        bool twoSided;
    } cases[] = {{false, true, u" 0 ", u" 0 ", false, false},
                 {false, false, u" 0 ", u" 0 ", false, false},
                 {true, true, u" 1 ", u" 1 ", true, true},
                 {true, false, u" 1 ", u" 0 ", false, false}};
    for (const Case& c : cases) {
        Settings s;
        s.duplexMachine = c.machine;
        s.duplexPaper = c.paper;
        // Starts as the opposite of the expected value, so the check below passes only if
        // settingsLines works it out again.
        s.TwoSidedReading = !c.twoSided;
        const QStringList lines = settingsLines(s);
        EXPECT_EQ(lines[3], u16(c.line4));
        EXPECT_EQ(lines[4], u16(c.line5));
        EXPECT_EQ(s.duplexPaper, c.paperAfter);
        EXPECT_EQ(s.TwoSidedReading, c.twoSided);
    }
}

TEST(SettingsWrite, WritingUpdatesTheVariablesFromTheControls) {
    Settings s;
    s.extensionText = QStringLiteral("abcd");
    s.FeedWaitSeconds = QStringLiteral("7");
    s.check1 = 1;
    s.upperLimitText = QStringLiteral("9");
    s.check2 = 1;
    s.check4 = 1;
    s.printPositionText = QStringLiteral("25");
    // The connection is set through selectConnection rather than by assignment, because the choice
    // of connection can also change the reader.
    selectConnection(s, Connection::Usb731);
    const QStringList lines = settingsLines(s);
    // ASSERT, since the indexes below would run past the end of a shorter list.
    ASSERT_EQ(lines.size(), 25);
    EXPECT_EQ(s.DataExtension, u"abc");
    EXPECT_EQ(s.FeedWaitSeconds, u"07");
    EXPECT_EQ(lines[6], u"07");
    EXPECT_EQ(s.UpperLimitOn, 1);
    EXPECT_EQ(s.UpperLimit, 9);
    EXPECT_EQ(s.StopOnError, 1);
    EXPECT_EQ(s.PrinterEnabled, 1);
    EXPECT_EQ(s.PrintPosition, 25);
    EXPECT_EQ(lines[0], u" 3 ");
    EXPECT_EQ(lines[5], u"abcd");
    EXPECT_EQ(lines[13], u"25");
    EXPECT_EQ(lines[19], u"02");
    EXPECT_EQ(lines[22], u"28");
}

// Nearly every value differs from its default, so a line that is dropped, swapped or reformatted
// on the way changes the second file. The separator has letters outside ASCII, which must survive
// the code page in both directions.
TEST(SettingsWrite, WrittenReadAndWrittenAgainIsByteIdentical) {
    QTemporaryDir dir;
    Settings s;
    s.connection = Connection::Com2;
    s.baud38400 = false;
    s.secondTray = true;
    s.duplexMachine = true;
    s.duplexPaper = true;
    s.extensionText = QStringLiteral("txt");
    s.FeedWaitSeconds = QStringLiteral("15");
    s.check1 = 1;
    s.upperLimitText = QStringLiteral("8");
    s.check2 = 1;
    s.IdlePollSetting = 7200;
    s.check3 = 1;
    s.check4 = 1;
    s.printPositionText = QStringLiteral("120");
    s.check5 = {1, 0, 1};
    s.check7 = 1;
    s.NanhaoScriptPause = 1;
    s.TickSpeed = -3;
    s.check9 = 1;
    s.separatorText = QStringLiteral("ş|ğ");
    ASSERT_TRUE(writeSettingsFile(dir.path(), s));
    const QByteArray first = bytesOf(dir.filePath(settingsFileName()));
    EXPECT_TRUE(first.contains("\xFE|\xF0\r\n"));  // 1254 bytes of the separator
    EXPECT_TRUE(first.contains("\r\n-3 \r\n"));    // a minus sign takes the blank's place

    Settings again = readSettingsFile(dir.path());
    // Never assigned above: it follows from duplexMachine and duplexPaper, both true.
    EXPECT_TRUE(again.TwoSidedReading);
    EXPECT_EQ(again.separatorText, s.separatorText);
    ASSERT_TRUE(writeSettingsFile(dir.path(), again));
    EXPECT_EQ(bytesOf(dir.filePath(settingsFileName())), first);

    // Defaults and every reader as well.
    for (ReaderKind reader :
         {ReaderKind::SekonicSerial, ReaderKind::SekonicUsb, ReaderKind::Nanhao}) {
        // Each reader is written over the file of the one before, so the write has to replace the
        // old content completely. selectReader is used so that the connection fits the reader.
        Settings d;
        selectReader(d, reader);
        ASSERT_TRUE(writeSettingsFile(dir.path(), d));
        const QByteArray written = bytesOf(dir.filePath(settingsFileName()));
        Settings back = readSettingsFile(dir.path());
        EXPECT_EQ(back.reader, reader);
        ASSERT_TRUE(writeSettingsFile(dir.path(), back));
        EXPECT_EQ(bytesOf(dir.filePath(settingsFileName())), written);
    }
}

TEST(SettingsFile, AppendedFormNamesFollowLine25AndAreNotRead) {
    QTemporaryDir dir;
    Settings s;
    s.separatorText = QStringLiteral(";");
    ASSERT_TRUE(writeSettingsFile(dir.path(), s));
    ASSERT_TRUE(appendFormName(dir.path(), QStringLiteral("SINAV")));
    // 25 setting lines and one name. The count also shows that the empty separator or other empty
    // lines were not dropped.
    EXPECT_EQ(readTextLines(dir.filePath(settingsFileName()))->size(), 26);
    ASSERT_TRUE(appendFormName(dir.path(), QStringLiteral("ANKET")));
    // An empty name is accepted but adds no line: 25 lines and two names make the 27 below.
    ASSERT_TRUE(appendFormName(dir.path(), QString()));
    const QStringList lines = *readTextLines(dir.filePath(settingsFileName()));
    ASSERT_EQ(lines.size(), 27);
    EXPECT_EQ(lines[25], u"SINAV");
    EXPECT_EQ(lines[26], u"ANKET");
    EXPECT_EQ(readSettingsFile(dir.path()).separatorText, u";");
    EXPECT_TRUE(bytesOf(dir.filePath(settingsFileName())).endsWith(";\r\nSINAV\r\nANKET\r\n"));
}

TEST(SettingsFile, AnAppendedNameDoesNotJoinALastLineWithoutLineEnd) {
    QTemporaryDir dir;
    const QString path = dir.filePath(settingsFileName());
    QStringList lines = fileWith({{25, u";"}});
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // join puts a line end between the lines only, 24 for 25 lines, so the file ends right after
    // ";". Appending without first closing that line would give ";SINAV" and so change the
    // separator.
    f.write(toCp1254(lines.join(u"\r\n")));  // no line end after line 25
    f.close();
    ASSERT_TRUE(appendFormName(dir.path(), QStringLiteral("SINAV")));
    EXPECT_EQ(readSettingsFile(dir.path()).separatorText, u";");
    EXPECT_TRUE(bytesOf(path).endsWith("\r\n;\r\nSINAV\r\n"));
}

// On a file system that tells case apart, a write under the usual name would put a second file
// beside SEKONIC.INI, and the two could then differ. Reading, writing and appending must all find
// the existing file.
TEST(SettingsFile, FoundAndRewrittenWhateverItsCase) {
    QTemporaryDir dir;
    const QString upper = dir.filePath(QStringLiteral("SEKONIC.INI"));
    ASSERT_TRUE(writeTextLines(upper, fileWith({{1, u" 1 "}})));
    Settings s = readSettingsFile(dir.path());
    EXPECT_EQ(s.connection, Connection::Com2);
    ASSERT_TRUE(writeSettingsFile(dir.path(), s));
    ASSERT_TRUE(appendFormName(dir.path(), QStringLiteral("SINAV")));
    // Exactly one file, still under its old name.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{u"SEKONIC.INI"_qs});
    EXPECT_EQ(readTextLines(upper)->size(), 26);
}

TEST(SettingsFile, MalformedFilesGiveSettingsWithoutBreaking) {
    QTemporaryDir dir;
    // A fixed seed, so that a failing round comes back with the same bytes on the next run.
    std::mt19937 random(1254);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int round = 0; round < 20; ++round) {
        QByteArray garbage;
        for (int i = 0; i < 4000; ++i) garbage.append(static_cast<char>(byte(random)));
        QFile f(dir.filePath(settingsFileName()));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(garbage);
        f.close();
        Settings s = readSettingsFile(dir.path());
        EXPECT_GE(s.IdlePollSetting, 0);
        EXPECT_LE(s.IdlePollSetting, 7200);
        for (int box : {s.check1, s.check2, s.check3, s.check4, s.check5[0], s.check7, s.check9}) {
            EXPECT_GE(box, 0);
            EXPECT_LE(box, 2);
        }
        // Settings read from garbage can still be written out as a whole file.
        EXPECT_EQ(settingsLines(s).size(), 25);
    }
    const Settings huge = readSettingsLines(QStringList(25, QStringLiteral("1e400")));
    EXPECT_EQ(huge.IdlePollSetting, 1000);
    EXPECT_EQ(huge.StopOnError, 32767);
    EXPECT_EQ(huge.check2, 1);
    EXPECT_EQ(huge.check5[0], 0);
}

// A settings file that is there but cannot be read, or is no settings file, gives the defaults
// and says so, so that the operator does not learn it from a reader that does not answer.
TEST(SettingsFile, AFileThatIsNoSettingsFileIsToldAndTheDefaultsUsed) {
    const QString head =
        u"Ayar dosyası (sekonic.ini) okunamadı; varsayılan ayarlar kullanılıyor.\r"_qs;
    // An empty first line is accepted; a first line of other text is not. The binary case gives
    // its length of 8, five bytes of " 2 \r\n" and three more, because the array would otherwise
    // end at the zero byte.
    struct Case {
        const char* what;
        QByteArray bytes;  // empty with `folder`: a folder stands where the file would
        QString why;       // empty: read as a settings file, nothing said
        bool folder = false;
    } cases[] = {
        {"the program's own file", kDefaultFile, {}},
        {"an empty first line", "\r\n 1 \r\n", {}},
        {"empty", "", u"Dosya boş."_qs},
        {"garbage text", "merhaba dünya\r\n 1 \r\n", u"İlk satırında bağlantı numarası yok."_qs},
        {"binary bytes", QByteArray(" 2 \r\n\x00\x01\x02", 8),
         u"Dosyada bir ayar dosyasında bulunmayan karakterler var."_qs},
        {"unreadable", {}, u"Dosya okunamadı."_qs, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString path = dir.filePath(settingsFileName());
        if (c.folder) {
            // Opening a folder for reading fails whatever rights the user has, so this case does
            // not depend on file permissions.
            ASSERT_TRUE(QDir().mkdir(path));
        } else {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.bytes);
        }
        QString problem;
        Settings s = readSettingsFile(dir.path(), &problem);
        if (c.why.isEmpty()) {
            EXPECT_EQ(problem, QString());
            continue;
        }
        // Three parts separated by CR: what happened, why, and the path in the form the system
        // shows it.
        EXPECT_EQ(problem, head + c.why + u'\r' + QDir::toNativeSeparators(path));
        Settings defaults = readSettingsLines({});
        // Compared through the lines they would write, which covers the whole file at once. Both
        // objects are non-const because settingsLines updates its argument.
        EXPECT_EQ(settingsLines(s), settingsLines(defaults));
    }
    QTemporaryDir none;
    // Starts with a text, so the check shows that the call clears it and does not just leave it
    // alone.
    QString problem = u"x"_qs;
    readSettingsFile(none.path(), &problem);
    EXPECT_EQ(problem, QString());  // no file at all: the first start, nothing to say
}
