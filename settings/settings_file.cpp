/*
 * Turns the lines of the settings file into Settings and back, and keeps reader and connection in
 * step. On reading, the lines are checked first, then each is taken by its position, and the image
 * settings are laid over the result. On writing, settingsLines first brings the variables into
 * line with the boxes and texts, then puts out the 25 lines in their fixed order. While the image
 * reader is chosen, lineReader holds the reader that the lines stand for, and both select
 * functions maintain it.
 */
#include "settings/settings_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <optional>

#include "settings/image_settings_file.h"
#include "text/folder.h"
#include "text/number.h"
#include "text/textfile.h"

namespace varnel {
namespace {

// A check box takes 0 (clear), 1 (ticked) and 2 (greyed); any other value leaves it as it was.
void setCheckBox(int& box, int value) {
    if (value >= 0 && value <= 2) box = value;
}

int lineNumber(const QString& line) {
    return textInt16(line);
}

// The line read as a whole number when all of it is one (blanks around it allowed).
std::optional<double> wholeLineNumber(const QString& line) {
    const QString t = line.trimmed();
    // Hexadecimal with the prefix &H: "&H1F" is 31. A sign after the prefix is refused, though
    // toLongLong would accept it.
    if (t.size() > 2 && t[0] == u'&' && (t[1] == u'H' || t[1] == u'h')) {
        bool ok = false;
        const qlonglong v = t.mid(2).toLongLong(&ok, 16);
        return ok && !t.mid(2).startsWith(u'-') && !t.mid(2).startsWith(u'+')
                   ? std::optional<double>(static_cast<double>(v))
                   : std::nullopt;
    }
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v)) return std::nullopt;
    return v;
}

// 0 to 7200 is kept; 7201, a negative number or a line that is no number gives 1000.
int idlePolls(const QString& line) {
    const std::optional<double> n = wholeLineNumber(line);
    if (!n) return 1000;
    const int v = toInt32(*n);
    return v < 0 || v > 7200 ? 1000 : v;
}

// The first three characters, without blanks at either end.
QString dataExtension(const QString& text) {
    // Leading blanks go before the cut, so they do not use up the three characters; the cut may
    // leave a blank at the end, so that side is trimmed last: " ab cd" becomes "ab".
    QString t = text;
    while (t.startsWith(u' ')) t.remove(0, 1);
    t = t.left(3);
    while (t.endsWith(u' ')) t.chop(1);
    return t;
}

QString feedWait(const QString& text) {
    return twoDigits(textInt16(text));
}

// A number is written with one blank before it (the place of a minus sign) and one after.
QString numberLine(int value) {
    return (value < 0 ? QString() : QStringLiteral(" ")) + QString::number(value) +
           QStringLiteral(" ");
}

}  // namespace

void selectConnection(Settings& s, Connection connection) {
    if (s.reader == ReaderKind::Image) {
        // The 25 lines keep choosing a reader of their own for when the image reader is left.
        Settings lines = s;
        // The copy stands for the lines' own reader, so the inner call takes one of the branches
        // below. This ends only because lineReader is never Image, which selectReader sees to.
        // s.reader itself stays Image.
        lines.reader = s.lineReader;
        selectConnection(lines, connection);
        s.connection = lines.connection;
        s.lineReader = lines.reader;
        return;
    }
    // The Nanhao reader is reached over USB only, so the connection asked for is ignored.
    if (s.reader == ReaderKind::Nanhao) {
        s.connection = Connection::Usb;
        return;
    }
    // Only Usb means the Sekonic USB reader; Usb731 counts as serial, like Com1 and Com2.
    s.connection = connection;
    s.reader = connection == Connection::Usb ? ReaderKind::SekonicUsb : ReaderKind::SekonicSerial;
}

void selectReader(Settings& s, ReaderKind reader) {
    if (reader == ReaderKind::Image) {
        // Choosing Image a second time must not store Image as the lines' reader: selectConnection
        // would then call itself without end.
        if (s.reader != ReaderKind::Image) s.lineReader = s.reader;
        s.reader = reader;
        return;
    }
    s.reader = reader;
    s.lineReader = reader;
    // Usb beside the serial reader would be read back as the USB reader, so it gives way to
    // Usb731. Com1, Com2 and Usb731 stay as they are.
    if (reader != ReaderKind::SekonicSerial)
        s.connection = Connection::Usb;
    else if (s.connection == Connection::Usb)
        s.connection = Connection::Usb731;
}

Settings readSettingsLines(const QStringList& file) {
    // The panel as it is before the file is read.
    Settings s;
    selectConnection(s, Connection::Usb731);

    const auto present = [&](int n) { return n <= file.size(); };
    // Lines count from 1. A missing one reads as empty text, so most fields below are set even
    // then; where the default must survive, present() is asked.
    const auto line = [&](int n) { return present(n) ? file[n - 1] : QString(); };

    if (const int n = lineNumber(line(1)); n >= 0 && n <= 3)
        selectConnection(s, static_cast<Connection>(n));
    if (const int n = lineNumber(line(2)); n == 0 || n == 1) s.baud38400 = n == 0;
    if (const int n = lineNumber(line(3)); n == 0 || n == 1) s.secondTray = n == 1;
    if (const int n = lineNumber(line(4)); n == 0 || n == 1) s.duplexMachine = n == 1;
    if (const int n = lineNumber(line(5)); n == 0 || n == 1) s.duplexPaper = n == 1;
    s.TwoSidedReading = s.duplexMachine && s.duplexPaper;

    if (present(6)) {
        s.extensionText = line(6);
        s.DataExtension = dataExtension(s.extensionText);
    }
    s.FeedWaitSeconds = feedWait(line(7));

    const int upperOn = lineNumber(line(8));
    s.UpperLimitOn = upperOn;
    // The variable takes the number as it is, the box only 0 to 2: a 5 gives UpperLimitOn 5 and
    // leaves the box clear.
    setCheckBox(s.check1, upperOn);
    s.upperLimitText = line(9);
    s.UpperLimit = lineNumber(line(9));

    // A missing line 10 leaves both the check box and the variable clear.
    s.StopOnError = lineNumber(line(10));
    // Here any number from 1 up ticks the box: 3 gives StopOnError 3 and check2 1, and the next
    // writing stores the 1.
    s.check2 = s.StopOnError >= 1 ? 1 : 0;
    s.IdlePollSetting = idlePolls(line(11));
    s.check3 = lineNumber(line(12)) > 0 ? 1 : 0;
    s.PrinterEnabled = lineNumber(line(13));
    s.check4 = s.PrinterEnabled >= 1 ? 1 : 0;
    s.printPositionText = line(14);
    s.PrintPosition = lineNumber(line(14));
    for (int k = 0; k < 3; ++k)
        setCheckBox(s.check5[static_cast<std::size_t>(k)], lineNumber(line(15 + k)));
    // Line 18 "Sekonic" keeps the reader that the connection chose.
    if (lineNumber(line(18)) == 1) selectReader(s, ReaderKind::Nanhao);
    setCheckBox(s.check7, lineNumber(line(19)));
    s.NanhaoScriptPause = lineNumber(line(21));
    s.TickSpeed = present(22) ? lineNumber(line(22)) : 1;
    setCheckBox(s.check9, lineNumber(line(24)));
    s.separatorText = line(25);
    return s;
}

namespace {

// Why the file's lines are no settings of this program; empty when they are. Its first line is
// the connection's number (an empty one reads as 0), and no line holds a control character.
QString notSettings(const QStringList& lines) {
    if (lines.isEmpty()) return QStringLiteral("Dosya boş.");
    for (const QString& line : lines)
        for (const QChar c : line)
            if (c.unicode() < 0x20 && c != u'\t')
                return QStringLiteral("Dosyada bir ayar dosyasında bulunmayan karakterler var.");
    // The stricter reading is used here, so that a first line of other text is refused instead of
    // passing as some number.
    const std::optional<double> connection = wholeLineNumber(lines.front());
    if (!lines.front().trimmed().isEmpty() && (!connection || *connection < 0 || *connection > 3))
        return QStringLiteral("İlk satırında bağlantı numarası yok.");
    return {};
}

}  // namespace

Settings readSettingsFile(const QString& programDir, QString* problem) {
    const QString path = folderEntry(programDir, settingsFileName());
    const std::optional<QStringList> lines = readTextLines(path);
    QString why;
    // A file that is there but gives no lines is a problem; a missing one is not, and leads to the
    // defaults without a message.
    if (!lines && QFileInfo::exists(path))
        why = QStringLiteral("Dosya okunamadı.");
    else if (lines)
        why = notSettings(*lines);
    // The caller's text is set in either case, and emptied when all went well.
    if (problem)
        *problem = why.isEmpty() ? QString()
                                 : QStringLiteral(
                                       "Ayar dosyası (sekonic.ini) okunamadı; "
                                       "varsayılan ayarlar kullanılıyor.") +
                                       u'\r' + why + u'\r' + QDir::toNativeSeparators(path);
    // A refused file is dropped whole: none of its lines is used, and the settings are those of an
    // empty list.
    Settings s = readSettingsLines(why.isEmpty() ? lines.value_or(QStringList()) : QStringList());
    // Must come before the image settings, which may set the reader to Image directly, without
    // selectReader to keep the lines' reader.
    s.lineReader = s.reader;
    readImageSettingsFile(programDir, s);
    return s;
}

// Changes `s` as well: the variables take over what the boxes and texts hold. The place in the
// list is the line number that readSettingsLines counts on, so no line may be left out.
QStringList settingsLines(Settings& s) {
    QStringList out;
    out << numberLine(static_cast<int>(s.connection));
    out << numberLine(s.baud38400 ? 0 : 1);
    out << numberLine(s.secondTray ? 1 : 0);
    if (!s.duplexMachine) {
        s.duplexPaper = false;
        s.TwoSidedReading = false;
        out << numberLine(0) << numberLine(0);
    } else {
        s.TwoSidedReading = s.duplexPaper;
        out << numberLine(1) << numberLine(s.duplexPaper ? 1 : 0);
    }
    // The line keeps the text as typed; only the variable is cut to three characters.
    s.DataExtension = dataExtension(s.extensionText);
    out << s.extensionText;
    s.FeedWaitSeconds = feedWait(s.FeedWaitSeconds);
    out << s.FeedWaitSeconds;
    s.UpperLimitOn = s.check1;
    out << numberLine(s.check1);
    s.UpperLimit = lineNumber(s.upperLimitText);
    out << s.upperLimitText;
    s.StopOnError = s.check2;
    out << numberLine(s.StopOnError);
    out << numberLine(s.IdlePollSetting);
    out << numberLine(s.check3);
    s.PrinterEnabled = s.check4;
    out << numberLine(s.PrinterEnabled);
    s.PrintPosition = lineNumber(s.printPositionText);
    out << s.printPositionText;
    for (int box : s.check5) out << numberLine(box);
    const ReaderKind lineReader = s.reader == ReaderKind::Image ? s.lineReader : s.reader;
    out << numberLine(lineReader == ReaderKind::Nanhao ? 1 : 0);
    out << numberLine(s.check7);
    out << QStringLiteral("02");
    out << numberLine(s.NanhaoScriptPause);
    out << numberLine(s.TickSpeed);
    out << QStringLiteral("28");
    out << numberLine(s.check9);
    out << s.separatorText;
    return out;
}

bool writeSettingsFile(const QString& programDir, Settings& settings) {
    const bool lines =
        writeTextLines(folderEntry(programDir, settingsFileName()), settingsLines(settings));
    // The call stands before `&& lines` so that the image settings are written even when the first
    // file failed.
    return writeImageSettingsFile(programDir, settings) && lines;
}

bool appendFormName(const QString& programDir, const QString& formName) {
    // No name is nothing to do, and counts as success.
    if (formName.isEmpty()) return true;
    const QString path = folderEntry(programDir, settingsFileName());
    // A file edited by hand may lack its last line end; the name must not join that line.
    bool openLine = false;
    {
        // The inner block closes this file before the writer opens the same path. A missing or
        // empty file has no open line.
        QFile file(path);
        if (file.open(QIODevice::ReadOnly) && file.size() > 0 && file.seek(file.size() - 1)) {
            char last = 0;
            openLine = file.getChar(&last) && last != '\n' && last != '\r';
        }
    }
    LineWriter writer(path, LineWriter::Mode::Append);
    // An empty line written here only supplies the missing line end.
    if (openLine) writer.writeLine(u"");
    writer.writeLine(formName);
    return writer.close();
}

}  // namespace varnel
