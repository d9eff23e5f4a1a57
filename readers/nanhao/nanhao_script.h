#pragma once
// The format script that tells a Nanhao reader where the windows of a form lie
// ("Gecici.txt"): character sets, box lines and one field line per window.

#include <QString>
#include <QStringList>
#include <vector>

#include "formdef/form.h"

namespace varnel {

inline constexpr int kNanhaoMaxSets = 20;

// One distinct character set of the form, in the order of its first window.
struct NanhaoSet {
    QString Cozx;     // the windows' text, labels and all
    QString letters;  // what the set line gives the reader
    int firstWindow = 0;
};

// Distinct non-empty Cozx texts in first-use order; label lists ("~") become the first
// y2 - y1 + 1 letters of the letter list, taken from their first window.
std::vector<NanhaoSet> nanhaoSetList(const FormDefinition& form);

struct NanhaoScript {
    QStringList lines;  // without line ends
    QString error;      // the operator's message when the form cannot be described
    bool ok() const { return error.isEmpty(); }
};

// A box window: "K", or "YK" as the script writer leaves it.
bool isNanhaoBox(const WindowDef& w);

// Builds the script's lines and rewrites every box window ("K") to "YK" with a FieldSize of
// y2 - y1 + 1, the width its results field gets. A form that needs more sets than the reader
// holds is refused and left unchanged.
NanhaoScript buildNanhaoScript(FormDefinition& form, const QString& gCode = QStringLiteral("02"));

// The "G" line's threshold item: the value of the hexadecimal ThresholdHex in two digits.
QString nanhaoThresholdItem(const QString& thresholdHex);

}  // namespace varnel
