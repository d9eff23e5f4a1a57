/*
 * Turns edited header and window fields back into form lines while changing as little of the old
 * text as possible. The old line is cut at its "=" signs, each value is kept if it still reads as
 * wanted, and only the others are written anew. The form reader itself is the judge: a window line
 * is parsed again and compared field by field before its old tail is reused. Only lines that
 * editableWindow accepts are meant to be edited this way.
 */
#include "formdef/form_lines.h"

#include "formdef/form_reader.h"
#include "text/cp1254.h"
#include "text/number.h"

namespace varnel {
namespace {

// The first `max` values of a line, each of which was followed by "=", and what follows them.
struct CutLine {
    QStringList values;
    QString rest;
};

// A last value without its "=" is not counted but left in `rest`: "3=48=5" with max 3 gives the
// values 3 and 48 and the rest "5". Joining values and rest with joinLine gives the line back
// unchanged.
CutLine cutLine(const QString& line, int max) {
    CutLine cut;
    qsizetype pos = 0;
    while (cut.values.size() < max) {
        const qsizetype end = line.indexOf(u'=', pos);
        if (end < 0) break;
        cut.values.append(line.mid(pos, end - pos));
        pos = end + 1;
    }
    cut.rest = line.mid(pos);
    return cut;
}

QString joinLine(const QStringList& values, const QString& rest) {
    QString line;
    for (const QString& v : values) line += v + u'=';
    return line + rest;
}

// The old value k when it is there and `same` says it reads as wanted, else `fresh`.
template <class Same>
QString keepOr(const CutLine& old, int k, Same same, const QString& fresh) {
    if (k < old.values.size() && same(old.values[k])) return old.values[k];
    return fresh;
}

int pitchOf(const QString& layoutValue) {
    return layoutValue.size() > 1 ? textInt16(layoutValue.mid(1, 1)) + 1 : 1;
}

bool readsAs(const QString& line, const WindowFields& fields) {
    bool back = false;
    const WindowDef w = parseWindowLine(line, &back);
    return windowFields(w, back) == fields;
}

// What follows the eighth value when the name and bounds must be written anew. A name that
// the ninth value cannot carry (it reads as a number, or is blank) follows the tenth value,
// behind a copy of it: the reading drops as many characters as the tenth value has, plus one.
QString composedTail(const WindowFields& f) {
    const QString name = f.FieldName.isEmpty() ? QStringLiteral(" ") : f.FieldName;
    const bool noName = name == u" ";
    // The reading takes a ninth value of zero as a name, not as a bound, so a minimum of zero
    // counts as not given.
    const bool hasMin = !f.MinValue.isEmpty() && textNumber(f.MinValue) != 0;
    const bool nameIn9 = !hasMin && !noName && !name.trimmed().isEmpty() && textNumber(name) == 0;
    const QString ninth = hasMin ? f.MinValue : nameIn9 ? name : QString();
    // Minimum 5, maximum 20 and the name CITY give "5=20=20=CITY": the reading takes 5 and 20,
    // then drops three characters, "20=", and finds CITY. Without a maximum it is "5===CITY", and
    // one character is dropped.
    if (!noName && !nameIn9) return ninth + u'=' + f.MaxValue + u'=' + f.MaxValue + u'=' + name;
    if (!f.MaxValue.isEmpty()) return ninth + u'=' + f.MaxValue + u'=';
    return ninth.isEmpty() ? QString() : ninth + u'=';
}

}  // namespace

HeaderFields headerFields(const QString& line) {
    const FormDefinition form = parseFormDefinition({line});
    HeaderFields f;
    f.ReadingLineCount = form.ReadingLineCount;
    f.ColumnCount = form.ColumnCount;
    const CutLine cut = cutLine(line, 3);
    // The parsed form holds the threshold only as hexadecimal text, so its number is taken from
    // the line again; it is 0 when the third value has no "=" after it.
    f.threshold = cut.values.size() == 3 ? textInt32(cut.values[2]) : 0;
    f.FormDirection = form.FormDirection;
    f.MultiMarkSymbol = form.MultiMarkSymbol;
    f.BlankSymbol = form.BlankSymbol;
    return f;
}

// With the old line "03=48=5=D===" and only ReadingLineCount changed to 4, the result is
// "4=48=5=D===". The two empty symbols stay empty because they already read as "*" and a blank.
QString writeHeaderLine(const HeaderFields& f, const QString& old) {
    if (f == headerFields(old)) return old;
    const CutLine cut = cutLine(old, 6);
    QStringList v;
    v << keepOr(
        cut, 0, [&](const QString& t) { return textInt16(t) == f.ReadingLineCount; },
        QString::number(f.ReadingLineCount));
    v << keepOr(
        cut, 1, [&](const QString& t) { return textInt32(t) == f.ColumnCount; },
        QString::number(f.ColumnCount));
    v << keepOr(
        cut, 2, [&](const QString& t) { return textInt32(t) == f.threshold; },
        QString::number(f.threshold));
    v << f.FormDirection;
    v << keepOr(
        cut, 4, [&](const QString& t) { return (t.isEmpty() ? u"*"_qs : t) == f.MultiMarkSymbol; },
        f.MultiMarkSymbol);
    v << keepOr(
        cut, 5, [&](const QString& t) { return (t.isEmpty() ? u" "_qs : t) == f.BlankSymbol; },
        f.BlankSymbol);
    // Whatever followed the sixth value is not read; it stays.
    return joinLine(v, cut.values.size() == 6 ? cut.rest : QString());
}

WindowFields windowFields(const WindowDef& w, bool back) {
    WindowFields f;
    f.back = back;
    f.x1 = w.x1;
    f.x2 = w.x2;
    f.y1 = w.y1;
    f.y2 = w.y2;
    f.Layout = w.Layout;
    f.Araligi = w.Araligi;
    f.Cozx = w.Cozx;
    f.FieldCode = w.FieldCode;
    f.FieldName = w.FieldName;
    f.MinValue = w.MinValue;
    f.MaxValue = w.MaxValue;
    return f;
}

std::optional<WindowFields> editableWindow(const QString& line) {
    const CutLine cut = cutLine(line, 6);
    if (cut.values.size() < 6) return std::nullopt;
    const QString& layout = cut.values[5];
    if (layout.isEmpty() || layout.size() > 2) return std::nullopt;
    if (!QStringLiteral("DYK").contains(layout[0].toUpper())) return std::nullopt;
    // The reading uses just one character after the letter as the pitch, so a longer or non-digit
    // ending is left to the person who wrote it.
    if (layout.size() == 2 && !(layout[1] >= u'0' && layout[1] <= u'9')) return std::nullopt;
    bool back = false;
    const WindowDef w = parseWindowLine(line, &back);
    if (w.x1 < 1 || w.x2 < w.x1 || w.y1 < 1 || w.y2 < w.y1) return std::nullopt;
    return windowFields(w, back);
}

bool fitsFormValue(const QString& text) {
    for (const QChar c : text) {
        if (c == u'=' || c == u'\r' || c == u'\n' || c.isNull()) return false;
        // cp1254Byte answers '?' for a character that 1254 lacks, so a question mark that was
        // really typed has to be let through.
        if (cp1254Byte(c) == '?' && c != u'?') return false;
    }
    return true;
}

QString writeWindowLine(const WindowFields& f, const QString& old) {
    if (!old.isEmpty() && readsAs(old, f)) return old;
    const CutLine cut = cutLine(old, 10);
    const bool oldBack = !cut.values.isEmpty() && cut.values[0].startsWith(u'/');
    auto number = [](int wanted) {
        return [wanted](const QString& t) { return textInt16(t) == wanted; };
    };
    QStringList v;
    v << keepOr(
        cut, 0,
        [&](const QString& t) {
            return oldBack == f.back && textInt16(t.mid(oldBack ? 1 : 0)) == f.x1;
        },
        (f.back ? u"/"_qs : QString()) + twoDigits(f.x1));
    v << keepOr(cut, 1, number(f.x2), twoDigits(f.x2));
    v << keepOr(cut, 2, number(f.y1), twoDigits(f.y1));
    v << keepOr(cut, 3, number(f.y2), twoDigits(f.y2));
    v << keepOr(
        cut, 4, [](const QString&) { return true; }, u"1"_qs);
    // The digit is the pitch less one: K with Araligi 4 is written "K3", and an old "k3" is kept
    // since it reads the same. Araligi must not exceed 10, as the reading would see only the first
    // of two digits.
    v << keepOr(
        cut, 5,
        [&](const QString& t) {
            return !t.isEmpty() && t.left(1).toUpper() == f.Layout && pitchOf(t) == f.Araligi;
        },
        f.Layout + (f.Araligi > 1 ? QString::number(f.Araligi - 1) : QString()));
    v << f.Cozx << f.FieldCode;
    const QString head = joinLine(v, QString());

    // The old name and bounds as written, when they still read as wanted.
    if (cut.values.size() >= 8) {
        const QString line = head + cutLine(old, 8).rest;
        if (readsAs(line, f)) return line;
    }
    // Next, only the ninth value is replaced and the text from the tenth on is kept. If the old
    // tail is "NAME=20=x" and the name becomes CITY, the old tail fails the comparison, but
    // "CITY=20=x" passes and "x" survives.
    if (cut.values.size() >= 9) {
        const QString line =
            head + composedTail(f).section(u'=', 0, 0) + u'=' + cutLine(old, 9).rest;
        if (readsAs(line, f)) return line;
    }
    return head + composedTail(f);
}

}  // namespace varnel
