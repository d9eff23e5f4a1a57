/*
 * Reads a form file into a FormDefinition: bytes are decoded from 1254, cut into lines, and the
 * first line becomes the header while those after it become windows until an empty line. Each
 * window line is consumed value by value from left to right, so the order of the next() calls is
 * the file format itself. Reading a window also updates the form, which remembers the first
 * back-side window and the first key window. The single-line parser uses the same code with a form
 * of its own, so both read a line alike.
 */
#include "formdef/form_reader.h"

#include <QFile>
#include <QFileInfo>
#include <cmath>

#include "formdef/form_values.h"
#include "text/cp1254.h"
#include "text/folder.h"
#include "text/number.h"
#include "text/textfile.h"

namespace varnel {
namespace {

void readHeader(const QString& line, FormDefinition& form) {
    FormLineValues values(line);
    if (auto v = values.next()) form.ReadingLineCount = textInt16(*v);
    if (auto v = values.next()) form.ColumnCount = textInt32(*v);
    if (auto v = values.next()) form.ThresholdHex = hexUpper(textInt32(*v));
    if (auto v = values.next()) form.FormDirection = *v;
    // An empty symbol leaves the form's default in place, while an empty direction above is stored
    // as it is.
    if (auto v = values.next(); v && !v->isEmpty()) form.MultiMarkSymbol = *v;
    if (auto v = values.next(); v && !v->isEmpty()) form.BlankSymbol = *v;
}

// Layout letter and pitch of the sixth value: "D", "y", "K3" ...
struct LayoutValue {
    QString letter;
    int pitch = 1;
    bool hasPitch = false;
};

LayoutValue layoutOf(const QString& value) {
    LayoutValue layout;
    if (!value.isEmpty()) layout.letter = value.left(1).toUpper();
    if (value.size() > 1) {
        layout.hasPitch = true;
        layout.pitch = textInt16(value.mid(1, 1)) + 1;
    }
    return layout;
}

WindowDef readWindow(const QString& line, int index, FormDefinition& form,
                     const WindowCallback& onWindow) {
    WindowDef w;
    FormLineValues values(line);

    QString first = values.nextOrEmpty();
    const bool back = first.startsWith(u'/');
    if (back) {
        if (form.FirstBackWindow == 0) form.FirstBackWindow = index;
        first.remove(0, 1);
    }
    w.x1 = textInt16(first);
    w.x2 = textInt16(values.nextOrEmpty());
    const QString third = values.nextOrEmpty();
    w.y1 = textInt16(third);
    w.y2 = textInt16(values.nextOrEmpty());

    const QString rows = twoDigits(w.x2 - w.x1 + 1);
    const QString columns = twoDigits(w.y2 - w.y1 + 1);

    // The fifth value still has to be taken, or the layout would be read from the wrong place.
    values.next();  // written by the form-preparation program, not used here
    const LayoutValue layout = layoutOf(values.nextOrEmpty());
    w.Layout = layout.letter;
    w.Araligi = layout.pitch;
    const QString pitchText = layout.hasPitch ? twoDigits(layout.pitch) : QString();
    const QString one = QStringLiteral("01");
    const bool down = w.Layout == u"D";
    const QString rowStep = down && layout.hasPitch ? pitchText : one;
    const QString columnStep = !down && layout.hasPitch ? pitchText : one;
    // The first and third values go in as written. For "/05=07=10=19=1=D2=" the rows are 03, the
    // pitch is 2 + 1 = 03 on the row side, and the columns are 10 with step 01, so Win is
    // "050303101001" and gets its slash back below.
    w.Win = first + rows + rowStep + third + columns + columnStep;

    if (down) {
        w.Tip = QStringLiteral("H");
        w.OutWidth = w.y2 - w.y1 + 1;
    } else if (w.Layout == u"Y") {
        w.Tip = QStringLiteral("T");
        w.OutWidth = w.x2 - w.x1 + 1;
    } else if (w.Layout == u"K") {
        w.Tip = QStringLiteral("K");
        w.OutWidth = 1;
    }
    if (back) w.Win.prepend(u'/');
    if (onWindow) onWindow(index, w.Win, w.Tip);
    // This must come before the field code is looked at: a code starting with C, N or M replaces
    // Tip, and a "D" window would then no longer be known by its "H" and would get its rows as
    // size.
    w.FieldSize = w.Layout == u"K" ? QStringLiteral("1") : w.Tip == u"H" ? columns : rows;

    w.Cozx = values.nextOrEmpty();
    if (w.Cozx.contains(u'~')) w.LabelColumns = columns;
    w.FieldCode = values.nextOrEmpty();
    if (w.FieldCode.startsWith(u'E') && form.KeyWindow == 0) form.KeyWindow = index;
    if (w.FieldCode.startsWith(u'C') || w.FieldCode.startsWith(u'N')) w.Tip = QStringLiteral("C");
    if (w.FieldCode.startsWith(u'M')) w.Tip = QStringLiteral("M");

    const QString ninth = values.nextOrEmpty();
    if (!ninth.isEmpty()) {
        const double n = textNumber(ninth);
        // A ninth value that is not a nonzero number is the name, so a "0" here ends up in
        // FieldName.
        if (n != 0)
            w.MinValue = numberText(n);
        else
            w.FieldName = ninth;
    }
    const std::optional<QString> tenth = values.next();
    if (tenth && !tenth->isEmpty()) w.MaxValue = numberText(textNumber(*tenth));
    // A missing tenth value drops nothing, an empty one drops one character. After "5=20=" the
    // rest "20=CITY" loses three characters and leaves CITY, which serves as the name only if the
    // ninth value gave none.
    const qsizetype dropped = tenth ? tenth->size() + 1 : 0;
    const QStringView rest = values.rest();
    QString defaultName = rest.size() > dropped ? rest.mid(dropped).toString() : QString();
    if (defaultName.isEmpty()) defaultName = QStringLiteral(" ");
    if (w.FieldName.trimmed().isEmpty()) w.FieldName = defaultName;
    return w;
}

// The bytes of a file up to the first read error. nullopt when it cannot be opened.
std::optional<QByteArray> readBytes(const QString& path, bool& failed) {
    failed = false;
    if (QFileInfo(path).isDir()) return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    QByteArray bytes;
    char buffer[65536];
    for (;;) {
        const qint64 got = file.read(buffer, sizeof buffer);
        // What arrived before the error is kept; `failed` tells the caller that the last line may
        // be incomplete.
        if (got < 0) {
            failed = true;
            break;
        }
        if (got == 0) break;
        bytes.append(buffer, got);
    }
    return bytes;
}

}  // namespace

QString numberText(double value) {
    if (!std::isfinite(value)) return QString();
    // Whole numbers below 1e15 fit a qlonglong and are written without exponent or decimal point.
    // Others get up to 15 significant digits: 1.5 stays "1.5", 1e15 becomes "1E+15".
    if (value == std::trunc(value) && std::fabs(value) < 1e15)
        return QString::number(static_cast<qlonglong>(value));
    return QString::number(value, 'g', 15).toUpper();
}

WindowDef parseWindowLine(const QString& line, bool* back) {
    FormDefinition form;
    WindowDef w = readWindow(line, 1, form, {});
    // The line is read as window 1 of an empty form, so FirstBackWindow becomes 1 exactly when the
    // line starts with a slash.
    if (back) *back = form.FirstBackWindow == 1;
    return w;
}

FormDefinition parseFormDefinition(const QStringList& lines, const WindowCallback& onWindow) {
    FormDefinition form;
    if (lines.isEmpty()) return form;
    readHeader(lines.front(), form);
    form.FirstBackWindow = 0;
    form.WindowCount = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString& line = lines[i];
        if (line.isEmpty()) break;
        // Reached only when a further non-empty line follows the last window allowed. That line is
        // neither parsed nor passed to onWindow, and the flag is its only trace.
        if (form.WindowCount == kMaxWindows) {
            form.tooManyWindows = true;
            break;
        }
        const int index = ++form.WindowCount;
        form.windows.push_back(readWindow(line, index, form, onWindow));
    }
    return form;
}

std::optional<FormDefinition> readFormDefinition(const QString& path,
                                                 const WindowCallback& onWindow) {
    bool failed = false;
    const std::optional<QByteArray> bytes = readBytes(path, failed);
    if (!bytes) return std::nullopt;
    QStringList lines = splitTextLines(fromCp1254(*bytes));
    // After a read error the last line may be cut short: keep whole lines only.
    if (failed && !lines.isEmpty() && !bytes->endsWith('\n') && !bytes->endsWith('\r'))
        lines.removeLast();
    return parseFormDefinition(lines, onWindow);
}

QString formFilePath(const QString& programDir, const QString& formName) {
    // Both kinds of slash are refused on every platform. The ending is added without a look at the
    // name, so a typed "a.fmt" searches for "a.fmt.fmt".
    if (formName.isEmpty() || formName.contains(u'/') || formName.contains(u'\\') ||
        formName.contains(QChar(0)))
        return QString();
    const QString fileName = formName + QStringLiteral(".fmt");
    if (!folderHasFile(programDir, fileName)) return QString();
    return folderEntry(programDir, fileName);
}

}  // namespace varnel
