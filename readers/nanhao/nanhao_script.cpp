/*
 * Translates a form's windows into the reader's script: a header, the character sets, the box
 * lines, then the field lines. Field lines name their characters by set number, so the distinct
 * sets are numbered first and the box lines carry the count on. The box pass also rewrites the
 * caller's form, and the field pass relies on the layout it leaves there.
 */
#include "nanhao/nanhao_script.h"

#include <algorithm>

#include "text/number.h"

namespace varnel {
namespace {

// Set numbers are list positions counted from 1; 0 means that the text has no set.
int setNumberOf(const std::vector<NanhaoSet>& sets, const QString& cozx) {
    for (std::size_t k = 0; k < sets.size(); ++k)
        if (sets[k].Cozx == cozx) return static_cast<int>(k) + 1;
    return 0;
}

struct FieldLine {
    int L = 0, P = 0, S = 0, N = 0;
    QString D1, D2, mode;
};

// L=12, P=10, D1="R", mode="S", S=11, N=15, D2="U" gives "F 012 10 R S 11 15 U/".
QString fieldLineText(const FieldLine& f) {
    return QStringLiteral("F 0") + twoDigits(f.L) + u' ' + twoDigits(f.P) + u' ' + f.D1 + u' ' +
           f.mode + u' ' + twoDigits(f.S) + u' ' + twoDigits(f.N) + u' ' + f.D2 + u'/';
}

// The "1" rule: the field is given from its other corner and read straight.
void applyDirectionOne(FieldLine& f, int setLength) {
    // With L=12, P=10, N=8 and a set of 5 letters, the field moves to L=8, P=3; N stays 8.
    f.L = f.L - setLength + 1;
    f.P = f.P - f.N + 1;
    f.D1 = QStringLiteral("R");
    f.D2 = QStringLiteral("U");
}

}  // namespace

bool isNanhaoBox(const WindowDef& w) {
    return w.Layout == u"K" || w.Layout == u"YK";
}

QString nanhaoThresholdItem(const QString& thresholdHex) {
    const double value = textNumber(QString(QStringLiteral("&H") + thresholdHex));
    return twoDigits(toInt32(value));
}

std::vector<NanhaoSet> nanhaoSetList(const FormDefinition& form) {
    std::vector<NanhaoSet> sets;
    for (int i = 1; i <= static_cast<int>(form.windows.size()); ++i) {
        const WindowDef& w = form.window(i);
        // Windows with equal text share the set of the first one, so the y span of a later window
        // has no effect on the letters.
        if (w.Cozx.isEmpty() || setNumberOf(sets, w.Cozx) != 0) continue;
        NanhaoSet set{w.Cozx, w.Cozx, i};
        // y1=3 and y2=7 give the first 5 letters. The clamp matters because left() returns the
        // whole string for a negative length.
        if (w.Cozx.contains(u'~')) set.letters = letterList().left(std::max(0, w.y2 - w.y1 + 1));
        sets.push_back(set);
    }
    return sets;
}

NanhaoScript buildNanhaoScript(FormDefinition& form, const QString& gCode) {
    NanhaoScript script;
    const std::vector<NanhaoSet> sets = nanhaoSetList(form);
    if (sets.size() > static_cast<std::size_t>(kNanhaoMaxSets)) {
        script.error = QStringLiteral("Formda ") + QString::number(sets.size()) +
                       QStringLiteral(" farklı karakter dizisi var. Nanhao optik okuyucu en çok ") +
                       QString::number(kNanhaoMaxSets) +
                       QStringLiteral(" tanesini tanıyabilir; bu form okutulamaz.");
        return script;
    }
    const int windowCount = static_cast<int>(form.windows.size());

    QStringList& out = script.lines;
    out << QStringLiteral("B/");
    out << QStringLiteral("G 03 ") + nanhaoThresholdItem(form.ThresholdHex) + u' ' + gCode +
               QStringLiteral(" 05/");
    for (std::size_t k = 0; k < sets.size(); ++k)
        out << QStringLiteral("D ") + twoDigits(static_cast<long long>(k) + 1) + u' ' +
                   sets[k].letters + u'/';

    // Box lines: one set per reading line of every box, numbered on after the sets.
    std::vector<int> firstBoxSet(static_cast<std::size_t>(windowCount) + 1, 0);
    int next = static_cast<int>(sets.size()) + 1;
    for (int i = 1; i <= windowCount; ++i) {
        WindowDef& w = form.window(i);
        if (!isNanhaoBox(w)) continue;
        firstBoxSet[static_cast<std::size_t>(i)] = next;
        const int C = w.y2 - w.y1 + 1;
        for (int j = 0; j <= w.x2 - w.x1; ++j)
            out << QStringLiteral("D ") + twoDigits(next++) + u' ' +
                       w.Cozx.mid(j * C, std::max(C, 0)) + u'/';
        // The field pass below recognises a box by "YK" alone, so this has to be set before it
        // runs.
        w.Layout = QStringLiteral("YK");
        w.FieldSize = QString::number(C);
    }

    out << QStringLiteral("T A/");

    // When the form is not straight, fields start from the x2, y2 corner and every direction
    // letter is reversed.
    const bool straight = form.FormDirection == u"D";
    int lastSet = 0;  // a window without a set of its own reads with the one before it
    for (int i = 1; i <= windowCount; ++i) {
        const WindowDef& w = form.window(i);
        const QString mode = w.FieldCode.startsWith(u'C') || w.FieldCode.startsWith(u'M')
                                 ? QStringLiteral("M")
                                 : QStringLiteral("S");
        const bool directionOne = w.FieldCode.mid(1, 1) == u"1";
        if (w.Layout == u"YK") {
            for (int b = 0; b <= w.x2 - w.x1; ++b) {
                FieldLine f{straight ? w.x1 + b : w.x2 - b,
                            straight ? w.y1 : w.y2,
                            firstBoxSet[static_cast<std::size_t>(i)] + b,
                            1,
                            straight ? QStringLiteral("U") : QStringLiteral("D"),
                            straight ? QStringLiteral("R") : QStringLiteral("L"),
                            mode};
                lastSet = f.S;
                if (directionOne) applyDirectionOne(f, 0);
                out << fieldLineText(f);
            }
            continue;
        }
        const int own = setNumberOf(sets, w.Cozx);
        // Only an empty Cozx has no number here, since every other text was collected above. If no
        // earlier window had a set, lastSet is still 0.
        if (own != 0) lastSet = own;
        // Layouts other than "D" are cut one character per reading line, as "Y" is.
        const bool alongLines = w.Layout == u"D";
        FieldLine f{straight ? w.x1 : w.x2,
                    straight ? w.y1 : w.y2,
                    lastSet,
                    textInt16(w.FieldSize),
                    QString(),
                    QString(),
                    mode};
        if (alongLines) {
            f.D1 = straight ? QStringLiteral("R") : QStringLiteral("L");
            f.D2 = straight ? QStringLiteral("U") : QStringLiteral("D");
        } else {
            f.D1 = straight ? QStringLiteral("U") : QStringLiteral("D");
            f.D2 = straight ? QStringLiteral("R") : QStringLiteral("L");
        }
        if (directionOne) {
            // lastSet may be 0, or a box line's number beyond the end of `sets`; neither can index
            // the vector, so the length is then taken as 0.
            const bool isSet = lastSet >= 1 && lastSet <= static_cast<int>(sets.size());
            applyDirectionOne(
                f,
                isSet ? static_cast<int>(sets[static_cast<std::size_t>(lastSet - 1)].letters.size())
                      : 0);
        }
        out << fieldLineText(f);
    }
    return script;
}

}  // namespace varnel
