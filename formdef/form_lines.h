#pragma once
// Writing the lines of a form file from what a person edits: the header and one window line.
// A value whose meaning does not change keeps its text as written, so that a line that is
// edited in one place keeps every other byte.

#include <QString>
#include <optional>

#include "formdef/form.h"

namespace varnel {

// The header as the form designer edits it.
struct HeaderFields {
    int ReadingLineCount = 0;
    qint32 ColumnCount = 0;
    int threshold = 0;  // the third value's number; the reading keeps it as ThresholdHex
    QString FormDirection;
    QString MultiMarkSymbol = QStringLiteral("*");
    QString BlankSymbol = QStringLiteral(" ");

    bool operator==(const HeaderFields&) const = default;
};

HeaderFields headerFields(const QString& line);
QString writeHeaderLine(const HeaderFields& fields, const QString& old = {});

// A window as the form designer edits it: the values of its line as the reading sees them.
struct WindowFields {
    bool back = false;
    int x1 = 1;
    int x2 = 1;
    int y1 = 1;
    int y2 = 1;
    QString Layout = QStringLiteral("Y");  // "D", "Y" or "K"
    int Araligi = 1;                       // 1 to 10; above 1 the layout letter gets a digit
    QString Cozx;
    QString FieldCode;
    QString FieldName = QStringLiteral(" ");  // " " when the window has no name
    QString MinValue;                         // decimal texts, empty when not given
    QString MaxValue;

    bool operator==(const WindowFields&) const = default;
};

WindowFields windowFields(const WindowDef& w, bool back);

// The window of a line when the designer can draw and edit it: six values at least, a layout
// letter "D", "Y" or "K" with at most one digit after it, and 1 <= x1 <= x2, 1 <= y1 <= y2.
// Any other line is kept as it stands.
std::optional<WindowFields> editableWindow(const QString& line);

// True when `text` can stand as a value of a form line: no "=", no line end, no NUL, and
// only characters that Windows-1254 has.
bool fitsFormValue(const QString& text);

// The line that reads as `fields`. With `old`, every value of it that already reads the same
// is kept as written (the fifth value always), and what follows the window's values too
// when the name and bounds do not change. Texts must fit a form value.
QString writeWindowLine(const WindowFields& fields, const QString& old = {});

}  // namespace varnel
