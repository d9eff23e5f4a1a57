// The decoders of the per-window lines of the serial reader: position and level pairs,
// rows ended by "/".
//
// Levels travel as one hexadecimal digit each, so comparing them as texts is comparing
// numbers 0 to 15; they are compared as numbers here. A level character below "0" reads as
// 0 (no mark), one above "?" as 15. A threshold of more than one digit (above 15) leaves
// every level unmarked. An unpaired last character of a row is dropped.

#include <algorithm>
#include <vector>

#include "decode/charset.h"
#include "decode/decoders.h"
#include "decode/reversal.h"
#include "text/number.h"

namespace varnel {
namespace {

struct SerialDecoder {
    DefaultSet blankSet;
    bool keepsBlankSet;  // a set of one blank stays one blank
    Reversal set;
    Reversal text;
};

using enum DefaultSet;

// clang-format off
//                                  blank set  kept   set reversed     text reversed
constexpr SerialDecoder kTs        {Choices,   false, {"1", "2", ""}, {"2", "2", ""}};
constexpr SerialDecoder kTsCoklu   {Choices,   false, {"1", "2", ""}, {"2", "2", ""}};
constexpr SerialDecoder kKr        {Choices,   true,  {"1", "2", ""}, {"3", "2", ""}};
constexpr SerialDecoder kHr        {Letters,   false, {"1", "2", ""}, {"3", "2", ""}};
// clang-format on

QString serialSet(const SerialDecoder& d, const DecodeOptions& o, const QString& Cozx,
                  const QString& D) {
    const bool reverse = reverses(d.set, o, D);
    if (d.keepsBlankSet && Cozx == u" ") return Cozx;
    return prepareSet(Cozx, d.blankSet, reverse);
}

void finish(const SerialDecoder& d, const DecodeOptions& o, const QString& D, QString& text) {
    if (reverses(d.text, o, D)) std::reverse(text.begin(), text.end());
}

struct Pair {
    int position;
    int level;
};

int levelOf(QChar c) {
    return std::clamp(c.unicode() - 48, 0, 15);
}

// The threshold's hexadecimal value, at most 16 (above every level).
int thresholdOf(const QString& ThresholdHex) {
    const double value = textNumber(QString(QStringLiteral("&H") + ThresholdHex));
    return value > 16 ? 16 : static_cast<int>(value);
}

std::vector<Pair> pairsOf(QStringView group) {
    std::vector<Pair> pairs;
    pairs.reserve(static_cast<std::size_t>(group.size() / 2));
    for (qsizetype i = 0; i + 1 < group.size(); i += 2)
        pairs.push_back({group[i].unicode() - 48, levelOf(group[i + 1])});
    return pairs;
}

// The groups of a line, each ended by "/"; what follows the last "/" is no group.
std::vector<QStringView> groupsOf(QStringView gelen) {
    std::vector<QStringView> groups;
    qsizetype start = 0;
    for (qsizetype end = gelen.indexOf(u'/'); end >= 0; end = gelen.indexOf(u'/', start)) {
        groups.push_back(gelen.mid(start, end - start));
        start = end + 1;
    }
    return groups;
}

struct Limits {
    int threshold;
    bool on;
    int limit;
    int limited(int v) const { return v >= limit ? limit : v; }
};

Limits limitsOf(const DecodeOptions& o, const QString& ThresholdHex) {
    return {thresholdOf(ThresholdHex), o.UpperLimitOn == 1, o.UpperLimit};
}

// One box or slot: the mark rule shared by the box and the per-position decoder. Returns
// whether the mark was taken, made the slot multiple, or left it alone.
enum class Outcome { None, Char, Multi };
Outcome boxRule(const Limits& l, int& best, int v) {
    if (!l.on) {
        if (best < v) {
            best = v;
            return Outcome::Char;
        }
        return v == best ? Outcome::Multi : Outcome::None;
    }
    v = l.limited(v);
    if (v > l.threshold && best >= v) return Outcome::Multi;
    if (best < v) {
        best = v;
        return Outcome::Char;
    }
    return Outcome::None;
}

int outputWidth(const QString& Uz1) {
    return std::max<int>(0, textInt16(Uz1));
}

}  // namespace

QString Ts_Coz(const DecodeOptions& o, const QString& ThresholdHex, const QString& gelen,
               const QString& SIK, const QString& Tersmi) {
    const QString set = serialSet(kTs, o, SIK, Tersmi);
    const Limits l = limitsOf(o, ThresholdHex);
    QString text;
    for (QStringView group : groupsOf(gelen)) {
        QStringView row = o.BlankSymbol;
        int best = l.threshold;
        for (Pair p : pairsOf(group)) {
            int v = p.level;
            if (!l.on) {
                if (best > l.threshold && v == best) row = o.MultiMarkSymbol;
            } else {
                v = l.limited(v);
                if (v > l.threshold && best > l.threshold) row = o.MultiMarkSymbol;
            }
            if (v > best) {
                row = setChar(set, p.position);
                best = v;
            }
        }
        text += row;
    }
    finish(kTs, o, Tersmi, text);
    return text;
}

QString Ts_Coz_Coklu(const DecodeOptions& o, const QString& ThresholdHex, const QString& gelen,
                     const QString& SIK, const QString& Tersmi) {
    const QString set = serialSet(kTsCoklu, o, SIK, Tersmi);
    const int threshold = thresholdOf(ThresholdHex);
    QString text;
    for (QStringView group : groupsOf(gelen))
        for (Pair p : pairsOf(group)) {
            if (p.level > threshold)
                text += setChar(set, p.position);
            else
                text += u' ';
        }
    finish(kTsCoklu, o, Tersmi, text);
    return text;
}

QString Kr_Coz(const DecodeOptions& o, const QString& ThresholdHex, const QString& Uz1,
               const QString& /*Tip*/, const QString& gelen, const QString& Harf,
               const QString& Tersmi) {
    const QString set = serialSet(kKr, o, Harf, Tersmi);
    const Limits l = limitsOf(o, ThresholdHex);
    QString text = o.BlankSymbol.left(1).repeated(outputWidth(Uz1));
    int best = l.threshold;
    for (Pair p : pairsOf(gelen)) {
        if (p.position <= 0 || p.level <= l.threshold) continue;
        switch (boxRule(l, best, p.level)) {
            case Outcome::Char:
                text = setChar(set, p.position).toString();
                break;
            case Outcome::Multi:
                text = o.MultiMarkSymbol;
                break;
            case Outcome::None:
                break;
        }
    }
    finish(kKr, o, Tersmi, text);
    if (text.isEmpty()) text = QStringLiteral(" ");
    return text;
}

QString Hr_Coz(const DecodeOptions& o, const QString& ThresholdHex, const QString& Uz1,
               const QString& /*Tip*/, const QString& gelen, const QString& Harf,
               const QString& Tersmi) {
    const QString set = serialSet(kHr, o, Harf, Tersmi);
    const Limits l = limitsOf(o, ThresholdHex);
    const int width = outputWidth(Uz1);
    const QString blank = o.BlankSymbol.left(1);
    // One text and one best level per output position; a position beyond them adds its
    // character at the end.
    std::vector<QStringView> slots(static_cast<std::size_t>(width), blank);
    std::vector<int> bests(static_cast<std::size_t>(width), l.threshold);
    QString beyond;
    long long g = 1;
    for (QStringView group : groupsOf(gelen)) {
        const QStringView c = setChar(set, g);
        for (Pair p : pairsOf(group)) {
            if (p.position <= 0 || p.level <= l.threshold) continue;
            if (p.position > width) {
                int fresh = l.threshold;
                if (boxRule(l, fresh, p.level) == Outcome::Char) beyond += c;
                continue;
            }
            const auto n = static_cast<std::size_t>(p.position - 1);
            switch (boxRule(l, bests[n], p.level)) {
                case Outcome::Char:
                    slots[n] = c;
                    break;
                case Outcome::Multi:
                    slots[n] = o.MultiMarkSymbol;
                    break;
                case Outcome::None:
                    break;
            }
        }
        ++g;
    }
    QString text;
    for (QStringView slot : slots) text += slot;
    text += beyond;
    finish(kHr, o, Tersmi, text);
    return text;
}

}  // namespace varnel
