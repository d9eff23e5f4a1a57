#pragma once
// The completion rules that turn a decoded window into its final text: fixed values,
// counters, "~" label lists, and the binary "N" windows. Pure functions.

#include <QString>

namespace varnel {

// Kind "D": the fixed value cut or padded with blanks to the window's width.
QString fixedValueText(const QString& FixedValue, int OutWidth);

// Kind "R": the counter cut or padded with leading zeros to the window's width, and the
// counter's next value (unchanged when it is not a number).
QString counterText(const QString& CounterValue, int OutWidth);
QString nextCounterValue(const QString& CounterValue);

struct LabelSymbols {
    QString MultiMarkSymbol = QStringLiteral("*");
    QString BlankSymbol = QStringLiteral(" ");
};

// Each character becomes the label its letter numbers; a blank becomes blanks and anything
// else multiple-mark symbols, all as wide as the longest label.
QString mapLabels(const QString& text, const QString& Cozx, const LabelSymbols& symbols);
// The Nanhao reader gives one character per bubble: from the second character on, a marked
// bubble at place q selects the q-th label.
QString mapLabelsNanhao(const QString& text, const QString& Cozx, const LabelSymbols& symbols);

// Kind "N": the digits, lowest bit first, as a three-digit decimal number.
QString binaryWindowText(const QString& text);

// The condition code of a window: its field code's second character as a digit, or the
// character code of a letter A-Z; 0 otherwise.
int conditionCode(const QString& FieldCode);

}  // namespace varnel
