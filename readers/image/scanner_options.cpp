/*
 * Picks values from what a scanner offers, and reads and writes its options by name. The free
 * functions only choose: they take a word list or a descriptor and return a value, touching no
 * device. ScannerOptions does the device calls, and its methods go through find(), which gives
 * both the option's number and the descriptor that tells its type and size. The setters read the
 * option back after writing, since a scanner may accept a request and still hold something else.
 */
#include "image/scanner_options.h"

#include <sane/saneopts.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace varnel::image {

namespace {

bool containsAny(const QString& text, std::initializer_list<const char16_t*> words) {
    for (const char16_t* w : words)
        if (text.contains(QStringView(w), Qt::CaseInsensitive)) return true;
    return false;
}

double asNumber(const SANE_Option_Descriptor& d, SANE_Word w) {
    return d.type == SANE_TYPE_FIXED ? SANE_UNFIX(w) : double(w);
}

}  // namespace

QString feederSource(const QStringList& sources, bool duplex) {
    for (const QString& s : sources) {
        if (!containsAny(s, {u"adf", u"feeder", u"duplex"})) continue;
        // "ADF Back" alone scans the wrong side; a transparency unit feeds no sheets.
        if (containsAny(s, {u"back", u"rear", u"transparen"})) continue;
        // The duplex test must match both ways: asked for one side, "ADF Duplex" is passed over
        // and a later "ADF Front" is taken. The first match in the scanner's own order wins.
        if (containsAny(s, {u"duplex"}) == duplex) return s;
    }
    return {};
}

QString greyMode(const QStringList& modes) {
    // The standard name goes first over the whole list, so that an entry such as "Gray 16"
    // standing earlier does not win over plain "Gray".
    for (const QString& m : modes)
        if (m.compare(QLatin1String(SANE_VALUE_SCAN_MODE_GRAY), Qt::CaseInsensitive) == 0) return m;
    for (const QString& m : modes)
        if (containsAny(m, {u"gray", u"grey"})) return m;
    return {};
}

std::optional<double> nearestResolution(const SANE_Option_Descriptor& d, double dpi) {
    constexpr double kLowest = 150;
    std::vector<double> offered;
    if (d.constraint_type == SANE_CONSTRAINT_WORD_LIST && d.constraint.word_list) {
        // Element 0 of a SANE word list is the number of values that follow, so they run from 1 to
        // that count inclusive.
        for (SANE_Int i = 1; i <= d.constraint.word_list[0]; ++i)
            offered.push_back(asNumber(d, d.constraint.word_list[i]));
    } else if (d.constraint_type == SANE_CONSTRAINT_RANGE && d.constraint.range) {
        const double lo = asNumber(d, d.constraint.range->min);
        const double hi = asNumber(d, d.constraint.range->max);
        const double quant = asNumber(d, d.constraint.range->quant);
        double v = std::clamp(dpi, lo, hi);
        if (quant > 0) {
            // Steps are counted from the range's lower end, not from zero. With 100 to 190 in
            // steps of 60 and 200 asked for, the clamp gives 190, rounding gives 220, and one step
            // back gives 160.
            v = lo + std::round((v - lo) / quant) * quant;
            if (v > hi) v -= quant;
        }
        offered.push_back(v);
    } else {
        // With no list or range to go by, the wanted value itself is tried.
        offered.push_back(dpi);
    }
    std::optional<double> best;
    // With 100, 150 and 250 offered and 200 wanted, 100 is dropped as too coarse, 150 is taken,
    // then 250 replaces it as equally near but finer.
    for (double v : offered) {
        if (v < kLowest) continue;
        // Nearer wins; of two as near, the finer.
        if (!best || std::abs(v - dpi) < std::abs(*best - dpi) ||
            (std::abs(v - dpi) == std::abs(*best - dpi) && v > *best))
            best = v;
    }
    return best;
}

std::optional<SANE_Int> ScannerOptions::find(const char* name,
                                             const SANE_Option_Descriptor** option) const {
    // Option 0 holds the number of options, itself included, hence the loop from 1 to below count.
    const SANE_Option_Descriptor* first = calls_.optionDescriptor(handle_, 0);
    SANE_Int count = 0;
    if (!first || calls_.controlOption(handle_, 0, SANE_ACTION_GET_VALUE, &count, nullptr) !=
                      SANE_STATUS_GOOD)
        return std::nullopt;
    for (SANE_Int i = 1; i < count; ++i) {
        const SANE_Option_Descriptor* d = calls_.optionDescriptor(handle_, i);
        if (!d || !d->name || std::strcmp(d->name, name) != 0) continue;
        // The first option of this name decides: if it cannot be set now, the search ends.
        if (!SANE_OPTION_IS_ACTIVE(d->cap) || !SANE_OPTION_IS_SETTABLE(d->cap)) return std::nullopt;
        if (option) *option = d;
        return i;
    }
    return std::nullopt;
}

QStringList ScannerOptions::words(const char* name) const {
    const SANE_Option_Descriptor* d = nullptr;
    QStringList out;
    // find() comes first in the test because d stays null when it fails.
    if (!find(name, &d) || d->type != SANE_TYPE_STRING ||
        d->constraint_type != SANE_CONSTRAINT_STRING_LIST || !d->constraint.string_list)
        return out;
    for (const SANE_String_Const* s = d->constraint.string_list; *s; ++s)
        out.append(QString::fromUtf8(*s));
    return out;
}

bool ScannerOptions::setString(const char* name, const QString& value) {
    const SANE_Option_Descriptor* d = nullptr;
    const std::optional<SANE_Int> i = find(name, &d);
    const QByteArray bytes = value.toUtf8();
    // The size counts the closing zero, so "ADF" needs at least 4 bytes.
    if (!i || d->type != SANE_TYPE_STRING || d->size <= bytes.size()) return false;
    // The buffer is the option's full size, not the text's, because the backend may use all of it;
    // the zero fill also ends the string.
    std::vector<char> buffer(std::size_t(d->size), 0);
    std::memcpy(buffer.data(), bytes.constData(), std::size_t(bytes.size()));
    SANE_Int info = 0;
    if (calls_.controlOption(handle_, *i, SANE_ACTION_SET_VALUE, buffer.data(), &info) !=
        SANE_STATUS_GOOD)
        return false;
    // One byte more than the option's size, so the text ends in a zero even if the backend fills
    // every byte.
    std::vector<char> now(std::size_t(d->size) + 1, 0);
    if (calls_.controlOption(handle_, *i, SANE_ACTION_GET_VALUE, now.data(), nullptr) !=
        SANE_STATUS_GOOD)
        return false;
    return QString::fromUtf8(now.data()) == value;
}

std::optional<double> ScannerOptions::setNumber(const char* name, double value) {
    const SANE_Option_Descriptor* d = nullptr;
    const std::optional<SANE_Int> i = find(name, &d);
    // An option larger than one word is an array, which the single word passed below could not
    // hold.
    if (!i || (d->type != SANE_TYPE_INT && d->type != SANE_TYPE_FIXED) ||
        d->size != SANE_Int(sizeof(SANE_Word)))
        return std::nullopt;
    SANE_Word w = d->type == SANE_TYPE_FIXED ? SANE_FIX(value) : SANE_Word(std::lround(value));
    SANE_Int info = 0;
    if (calls_.controlOption(handle_, *i, SANE_ACTION_SET_VALUE, &w, &info) != SANE_STATUS_GOOD)
        return std::nullopt;
    // Looked up again rather than returning w, so the caller sees the value after any rounding by
    // the scanner.
    return number(name);
}

bool ScannerOptions::setBool(const char* name, bool value) {
    const SANE_Option_Descriptor* d = nullptr;
    const std::optional<SANE_Int> i = find(name, &d);
    if (!i || d->type != SANE_TYPE_BOOL) return false;
    SANE_Word w = value ? SANE_TRUE : SANE_FALSE;
    SANE_Int info = 0;
    if (calls_.controlOption(handle_, *i, SANE_ACTION_SET_VALUE, &w, &info) != SANE_STATUS_GOOD)
        return false;
    SANE_Word now = 0;
    // Compared as truth values, so any nonzero word counts as true.
    return calls_.controlOption(handle_, *i, SANE_ACTION_GET_VALUE, &now, nullptr) ==
               SANE_STATUS_GOOD &&
           (now != SANE_FALSE) == value;
}

std::optional<double> ScannerOptions::number(const char* name) const {
    const SANE_Option_Descriptor* d = nullptr;
    const std::optional<SANE_Int> i = find(name, &d);
    if (!i || (d->type != SANE_TYPE_INT && d->type != SANE_TYPE_FIXED) ||
        d->size != SANE_Int(sizeof(SANE_Word)))
        return std::nullopt;
    SANE_Word w = 0;
    if (calls_.controlOption(handle_, *i, SANE_ACTION_GET_VALUE, &w, nullptr) != SANE_STATUS_GOOD)
        return std::nullopt;
    return asNumber(*d, w);
}

}  // namespace varnel::image
