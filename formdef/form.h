#pragma once
// A form definition: where the windows of one kind of answer sheet lie and how their marks
// become characters.

#include <QChar>
#include <QString>
#include <QStringList>
#include <vector>

namespace varnel {

inline constexpr int kMaxWindows = 500;

// The default letter set and the numbering of "~"-separated label lists.
inline const QString& letterList() {
    static const QString letters = QStringLiteral("ABCÇDEFGĞHIİJKLMNOÖPRSŞTUÜVYZ");
    return letters;
}

struct WindowDef {
    // Numbers are read by the text number rule and stored as 16-bit values.
    int x1 = 0;            // first reading line
    int x2 = 0;            // last reading line
    int y1 = 0;            // first mark position
    int y2 = 0;            // last mark position
    QString Layout;        // "D", "Y", "K" ("YK" for a Nanhao box after the script set-up)
    int Araligi = 1;       // step between two bubbles
    QString Tip;           // decoder kind: "H", "T", "K", "C", "M" or empty
    int OutWidth = 0;      // characters the window yields
    QString FieldSize;     // width of the window's field, decimal digits
    QString Cozx;          // character set or "~"-separated labels
    QString LabelColumns;  // y2 - y1 + 1 for label windows
    QString FieldCode;
    QString FieldName;
    QString MinValue;
    QString MaxValue;
    QString Win;           // twelve-character window string, "/" in front for the back side
    QString FixedValue;    // typed at batch start for "D" fields
    QString CounterValue;  // typed at batch start for "R" fields, advanced per sheet

    // First character of FieldCode in upper case, or a null QChar.
    QChar kind() const {
        if (FieldCode.isEmpty()) return QChar();
        // Every sheet asks every window: the usual ASCII code without the Unicode tables.
        const char16_t c = FieldCode.front().unicode();
        if (c >= u'a' && c <= u'z') return QChar(static_cast<char16_t>(c - u'a' + u'A'));
        return c < 0x80 ? QChar(c) : FieldCode.front().toUpper();
    }
    // Second character of FieldCode in its own case; empty when there is none.
    QString YonuX() const { return FieldCode.mid(1, 1); }

    bool operator==(const WindowDef&) const = default;
};

struct FormDefinition {
    int ReadingLineCount = 0;
    qint32 ColumnCount = 0;
    QString ThresholdHex;
    QString FormDirection;
    QString MultiMarkSymbol = QStringLiteral("*");
    QString BlankSymbol = QStringLiteral(" ");
    int WindowCount = 0;
    int FirstBackWindow = 0;
    int KeyWindow = 0;
    std::vector<WindowDef> windows;  // windows[i - 1] is window i

    // True when the file held more than kMaxWindows window lines; only the first
    // kMaxWindows were read.
    bool tooManyWindows = false;

    WindowDef& window(int i) { return windows.at(static_cast<std::size_t>(i - 1)); }
    const WindowDef& window(int i) const { return windows.at(static_cast<std::size_t>(i - 1)); }
    bool reversed() const { return FormDirection == u"T"; }

    bool operator==(const FormDefinition&) const = default;
};

}  // namespace varnel
