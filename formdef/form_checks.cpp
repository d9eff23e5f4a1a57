/*
 * Checks a form definition against a table of rules and lists what they find as refusals or
 * warnings. formChecks() runs the rules in table order, and each appends to one shared list, so
 * the table also sets the order of the findings. Window numbers start at 1, and 0 in a finding
 * means the form as a whole. bubbleCount() and setSize() work out the two numbers that
 * fewerEntries() compares.
 */
#include "formdef/form_checks.h"

#include <algorithm>

#include "formdef/form_warnings.h"
#include "text/number.h"

namespace varnel {
namespace {

using Kind = FormCheck::Kind;
using Severity = FormCheck::Severity;
using Checks = std::vector<FormCheck>;

// Counts the windows held in the list, not the WindowCount field, so form.window(i) stays in range
// in every loop here.
int windows(const FormDefinition& form) {
    return static_cast<int>(form.windows.size());
}

// Both ends are inclusive and start at 1, so a window of one line or one position (x1 == x2)
// passes. Rules that do arithmetic on the rectangle skip windows that fail this.
bool drawable(const WindowDef& w) {
    return w.x1 >= 1 && w.x2 >= w.x1 && w.y1 >= 1 && w.y2 >= w.y1;
}

void refuse(Checks& out, Kind kind, int window, const QString& text) {
    out.push_back({Severity::Refusal, kind, window, 0, text});
}

void warn(Checks& out, Kind kind, int window, const QString& text) {
    out.push_back({Severity::Warning, kind, window, 0, text});
}

void tooManyWindows(const FormDefinition& form, Checks& out) {
    if (form.tooManyWindows) refuse(out, Kind::TooManyWindows, 0, tooManyWindowsMessage());
}

void threshold(const FormDefinition& form, Checks& out) {
    // The "&H" prefix makes textNumber() take the digits as hexadecimal: "10" means 16. Both
    // limits are themselves allowed.
    const double t = textNumber(QStringLiteral("&H") + form.ThresholdHex);
    if (t < 0 || t > kDarkestLevel)
        refuse(out, Kind::Threshold, 0,
               QStringLiteral("Formun eşik değeri (%1) 0 ile %2 arasında olmalı.")
                   .arg(form.ThresholdHex)
                   .arg(kDarkestLevel));
}

void notDrawable(const FormDefinition& form, Checks& out) {
    for (int i = 1; i <= windows(form); ++i) {
        const WindowDef& w = form.window(i);
        if (!drawable(w))
            warn(out, Kind::NotDrawable, i,
                 QStringLiteral("%1 nolu pencerenin satırları ya da pozisyonları geçersiz (satır "
                                "%2 - %3, pozisyon %4 - %5).")
                     .arg(i)
                     .arg(w.x1)
                     .arg(w.x2)
                     .arg(w.y1)
                     .arg(w.y2));
        // This is a substring test, so "YK" passes as well as the single letters. An empty layout
        // is contained in every string and needs its own test. A window can get this finding and
        // the one above.
        if (!QStringLiteral("DYK").contains(w.Layout) || w.Layout.isEmpty())
            warn(out, Kind::NotDrawable, i,
                 QStringLiteral("%1 nolu pencerenin düzen harfi (%2) D, Y ya da K değil%3")
                     .arg(i)
                     .arg(w.Layout)
                     .arg(w.Tip.isEmpty() ? QStringLiteral(": pencere okunmaz.") : u"."_qs));
    }
}

void sideOrder(const FormDefinition& form, Checks& out) {
    // FirstBackWindow 0 means there is no back side, and the loop does not run. With 3 and five
    // windows, 4 and 5 are looked at, and each without a leading "/" is reported.
    for (int i = form.FirstBackWindow + 1; form.FirstBackWindow > 0 && i <= windows(form); ++i)
        if (!form.window(i).Win.startsWith(u'/'))
            warn(out, Kind::SideOrder, i,
                 QStringLiteral("%1 nolu pencere ön yüz penceresi olarak yazılmış, ama arka yüz "
                                "pencerelerinden sonra geldiği için arka yüzden okunur.")
                     .arg(i));
}

void secondKey(const FormDefinition& form, Checks& out) {
    for (int i = 1; i <= windows(form); ++i) {
        // kind() upper-cases the code, so "e" counts as E here. With E windows 2 and 5 and
        // KeyWindow 2, only 5 is reported.
        if (form.window(i).kind() != u'E' || i == form.KeyWindow) continue;
        if (form.KeyWindow == 0)
            warn(out, Kind::SecondKey, i,
                 QStringLiteral("%1 nolu pencerenin kodu küçük harfli \"e\": anahtar alan "
                                "sayılmaz, tekrar okunan kağıtlar bulunamaz.")
                     .arg(i));
        else
            warn(out, Kind::SecondKey, i,
                 QStringLiteral("%1 nolu pencere ikinci bir anahtar alan: değeri %2 nolu "
                                "pencerenin değerleri arasında aranır.")
                     .arg(i)
                     .arg(form.KeyWindow));
    }
}

void rangeBounds(const FormDefinition& form, Checks& out) {
    for (int i = 1; i <= windows(form); ++i) {
        const WindowDef& w = form.window(i);
        if (w.kind() != u'B') continue;
        // An empty maximum is settled first, so the comparison below always has a maximum to work
        // with. Bounds are compared as numbers: 9 and 10 are in order, though as text "9" would
        // sort after "10". Equal bounds pass.
        if (w.MaxValue.isEmpty())
            warn(out, Kind::RangeBounds, i,
                 QStringLiteral("%1 nolu pencerenin (B) en büyük değeri yok: 0'dan büyük her "
                                "değer için sorulur.")
                     .arg(i));
        else if (textNumber(w.MinValue) > textNumber(w.MaxValue))
            warn(out, Kind::RangeBounds, i,
                 QStringLiteral("%1 nolu pencerenin (B) en küçük değeri (%2) en büyük değerinden "
                                "(%3) büyük: her değer için sorulur.")
                     .arg(i)
                     .arg(w.MinValue, w.MaxValue));
    }
}

void fewerEntries(const FormDefinition& form, Checks& out) {
    for (int i = 1; i <= windows(form); ++i) {
        const WindowDef& w = form.window(i);
        if (w.kind() == u'D' || !drawable(w)) continue;  // a fixed value is typed, never read
        const int bubbles = bubbleCount(w);
        const int entries = setSize(w);
        // Spare entries are no problem, only spare bubbles: 12 bubbles with the set "0123456789"
        // are reported, 8 are not.
        if (bubbles <= entries) continue;
        if (w.Cozx.contains(u'~'))
            warn(out, Kind::FewerLabels, i,
                 QStringLiteral("%1 nolu pencerenin %2 kabarcığı var, %3 etiketi: fazla "
                                "kabarcıklardaki işaretin etiketi yok.")
                     .arg(i)
                     .arg(bubbles)
                     .arg(entries));
        else
            warn(out, Kind::FewerCharacters, i,
                 QStringLiteral("%1 nolu pencerenin %2 kabarcığı var, %3 karakteri: fazla "
                                "kabarcıklardaki işaret okunmaz.")
                     .arg(i)
                     .arg(bubbles)
                     .arg(entries));
    }
}

bool overlap(const WindowDef& a, const WindowDef& b) {
    return a.x1 <= b.x2 && b.x1 <= a.x2 && a.y1 <= b.y2 && b.y1 <= a.y2;
}

void overlaps(const FormDefinition& form, Checks& out) {
    for (int i = 1; i <= windows(form); ++i) {
        if (!drawable(form.window(i))) continue;
        // Starting at i + 1 names each pair once, the lower number first. Windows on different
        // sides never collide, even with equal coordinates.
        for (int j = i + 1; j <= windows(form); ++j) {
            if (!drawable(form.window(j)) || readFromBack(form, i) != readFromBack(form, j))
                continue;
            if (!overlap(form.window(i), form.window(j))) continue;
            out.push_back(
                {Severity::Warning, Kind::Overlap, i, j,
                 QStringLiteral("%1 ve %2 nolu pencereler üst üste biniyor.").arg(i).arg(j)});
        }
    }
}

void outsideForm(const FormDefinition& form, Checks& out) {
    for (int i = 1; i <= windows(form); ++i) {
        const WindowDef& w = form.window(i);
        if (!drawable(w)) continue;
        // Only the far ends need a test, as drawable() has already put the near ends at 1 or more.
        // Lines and positions are tested apart, so one window can give two findings.
        if (w.x2 > form.ReadingLineCount)
            warn(out, Kind::OutsideForm, i,
                 QStringLiteral("%1 nolu pencere formun %2 okuma satırının dışına taşıyor (satır "
                                "%3 - %4).")
                     .arg(i)
                     .arg(form.ReadingLineCount)
                     .arg(w.x1)
                     .arg(w.x2));
        if (w.y2 > form.ColumnCount)
            warn(out, Kind::OutsideForm, i,
                 QStringLiteral("%1 nolu pencere formun %2 pozisyonunun dışına taşıyor (pozisyon "
                                "%3 - %4).")
                     .arg(i)
                     .arg(form.ColumnCount)
                     .arg(w.y1)
                     .arg(w.y2));
    }
}

void symbols(const FormDefinition& form, Checks& out) {
    const struct {
        const QString& symbol;
        const char16_t* name;
    } cases[] = {{form.MultiMarkSymbol, u"Çoklu işaret"}, {form.BlankSymbol, u"Boş işaret"}};
    // An empty symbol is reported too, since it would shorten the data line just as a longer one
    // stretches it.
    for (const auto& c : cases)
        if (c.symbol.size() != 1)
            warn(out, Kind::Symbol, 0,
                 QStringLiteral("%1 simgesi (\"%2\") tek karakter değil: veri satırındaki "
                                "alanların yeri kağıttan kağıda kayabilir.")
                     .arg(QString::fromUtf16(c.name), c.symbol));
}

void serialWindowString(const FormDefinition& form, Checks& out) {
    for (int i = 1; i <= windows(form); ++i) {
        QString win = form.window(i).Win;
        // The side mark is taken off a copy before counting, so "/" and twelve characters pass.
        if (win.startsWith(u'/')) win.remove(0, 1);
        if (win.size() != 12)
            warn(out, Kind::SerialWindowString, i,
                 QStringLiteral("%1 nolu pencerenin seri okuyucuya giden dizgisi (%2) 12 karakter "
                                "değil: seri okuyucu bu pencereyi yanlış yerde okur.")
                     .arg(i)
                     .arg(win));
    }
}

// The rules in the order their findings are listed, each with what it finds. A new check is
// one function and one line.
struct Rule {
    // Must match what the function appends: formChecks() skips a rule by this value without
    // looking at its findings.
    Severity severity;
    void (*run)(const FormDefinition&, Checks&);
};
constexpr Rule kRules[] = {
    {Severity::Refusal, tooManyWindows},     {Severity::Refusal, threshold},
    {Severity::Warning, notDrawable},        {Severity::Warning, sideOrder},
    {Severity::Warning, secondKey},          {Severity::Warning, rangeBounds},
    {Severity::Warning, fewerEntries},       {Severity::Warning, overlaps},
    {Severity::Warning, outsideForm},        {Severity::Warning, symbols},
    {Severity::Warning, serialWindowString},
};

}  // namespace

std::vector<FormCheck> formChecks(const FormDefinition& form, bool refusalsOnly) {
    Checks out;
    for (const Rule& rule : kRules)
        if (!refusalsOnly || rule.severity == Severity::Refusal) rule.run(form, out);
    return out;
}

QStringList refusalTexts(const std::vector<FormCheck>& checks) {
    QStringList texts;
    for (const FormCheck& c : checks)
        if (c.severity == Severity::Refusal) texts.append(c.text);
    return texts;
}

int bubbleCount(const WindowDef& w) {
    // A step of 0 or less is taken as 1, which keeps the divisions below from dividing by zero.
    const int A = std::max(1, w.Araligi);
    if (!drawable(w)) return 0;
    // Only the first character decides; an empty Tip becomes a null character and falls to the
    // default.
    const QChar tip = w.Tip.isEmpty() ? QChar() : w.Tip[0];
    switch (tip.unicode()) {
        case u'T':
            // The integer division drops a step that does not fit: positions 1 to 10 with step 2
            // give 9 / 2 + 1 = 5 bubbles, at 1, 3, 5, 7 and 9.
            return (w.y2 - w.y1) / A + 1;
        case u'H':
            return (w.x2 - w.x1) / A + 1;
        case u'C':
            // One position: the lines number the bubbles, a whole number halves to even.
            if (w.y1 == w.y2) return toInt16(double(w.x2 - w.x1) / A + 1);
            return (w.y2 - w.y1) / A + 1;
        case u'M':
            return w.x2 - w.x1 + 1;
        case u'K': {
            const int lastY = w.y1 + (w.y2 - w.y1) / A * A;
            return toInt16(double(w.y2 - w.y1 + 1) * (w.x2 - w.x1) / A + (lastY - w.y1) + 1);
        }
        default:
            // A kind not listed has no bubbles, so fewerEntries() has nothing to report for it.
            return 0;
    }
}

int setSize(const WindowDef& w) {
    if (w.Cozx.contains(u'~')) {
        // Each label ends in "~", so "A~B~C" counts as 2. The count stops at 29, the length of
        // letterList().
        const qsizetype labels = w.Cozx.count(u'~');  // the text after the last "~" is none
        return static_cast<int>(std::min<qsizetype>(labels, 29));
    }
    // A single space stands for a default set: the 29 letters for "H", five entries for other
    // kinds.
    if (w.Cozx == u" ") return w.Tip == u"H" ? static_cast<int>(letterList().size()) : 5;
    // An empty set gives 0, so any window with bubbles is then reported.
    return static_cast<int>(w.Cozx.size());
}

}  // namespace varnel
