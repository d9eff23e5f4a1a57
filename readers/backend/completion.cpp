/*
 * Turns decoded window characters and stored values into output text. Fixed values and counters
 * are fitted to a window's width; letters are exchanged for the labels of `Cozx`, with both
 * mapping functions sharing cutLabels and lookUp; rows of binary digits become a three-digit
 * number. The functions keep no state between calls, so a caller has to store the next counter
 * value itself.
 */
#include "backend/completion.h"

#include <QRegularExpression>
#include <QStringList>

#include "formdef/form.h"
#include "text/number.h"

namespace varnel {

QString fixedValueText(const QString& FixedValue, int OutWidth) {
    const int width = std::max(OutWidth, 0);
    if (FixedValue.size() > width) return FixedValue.left(width);
    return FixedValue.leftJustified(width, u' ');
}

// Short values are filled with zeros on the left, so "7" in width 3 becomes "007". A negative
// width counts as 0 and gives an empty text.
QString counterText(const QString& CounterValue, int OutWidth) {
    const int width = std::max(OutWidth, 0);
    if (CounterValue.size() > width) return CounterValue.left(width);
    return CounterValue.rightJustified(width, u'0');
}

namespace {
// A decimal number, or "&H" and hexadecimal digits, with nothing else but blanks around.
bool isNumber(const QString& text) {
    static const QRegularExpression number(QStringLiteral(
        "^\\s*([+-]?\\s*(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?|&[hH][0-9A-Fa-f]+)\\s*$"));
    return number.match(text).hasMatch();
}
}  // namespace

// Text that is no number comes back unchanged. Leading zeros are lost, "007" giving "8", and
// return only through counterText.
QString nextCounterValue(const QString& CounterValue) {
    if (!isNumber(CounterValue)) return CounterValue;
    const double next = textNumber(CounterValue) + 1;
    return QString::number(next, 'g', 15);
}

namespace {

struct Labels {
    QStringList padded;  // at most 29, each as wide as the widest
    qsizetype width = 0;
};

// "A~BB~" gives "A " and "BB" with width 2. Text without "~" gives no labels and width 0.
Labels cutLabels(const QString& Cozx) {
    Labels labels;
    QStringList pieces = Cozx.split(u'~');
    pieces.removeLast();  // the text after the last "~" is no label
    if (pieces.size() > letterList().size()) pieces.resize(letterList().size());
    for (const QString& label : pieces) labels.width = std::max(labels.width, label.size());
    for (const QString& label : pieces) labels.padded.append(label.leftJustified(labels.width));
    return labels;
}

// The blank symbol is tested first, so it wins even if it is also one of the letters. A character
// outside the letter list is shown as the multi-mark symbol repeated over the label width.
QString lookUp(QChar ch, const Labels& labels, const LabelSymbols& symbols) {
    if (QStringView(&ch, 1) == symbols.BlankSymbol) return QString(labels.width, u' ');
    const qsizetype place = letterList().indexOf(ch);
    if (place < 0) {
        if (symbols.MultiMarkSymbol.isEmpty()) return QString();
        return QString(labels.width, symbols.MultiMarkSymbol[0]);
    }
    // A letter with no label of its own keeps the window's width with blanks.
    if (place >= labels.padded.size()) return QString(labels.width, u' ');
    return labels.padded[place];
}

}  // namespace

QString mapLabels(const QString& text, const QString& Cozx, const LabelSymbols& symbols) {
    const Labels labels = cutLabels(Cozx);
    QString mapped;
    for (QChar ch : text) mapped += lookUp(ch, labels, symbols);
    return mapped;
}

QString mapLabelsNanhao(const QString& text, const QString& Cozx, const LabelSymbols& symbols) {
    if (text.isEmpty()) return text;
    const Labels labels = cutLabels(Cozx);
    QString bubbles = text;
    // From the second character on, a mark counts by its place and not by its own letter: any
    // non-blank third character picks the third label.
    for (qsizetype q = 0; q < bubbles.size() && q < letterList().size(); ++q)
        if (bubbles[q] != u' ') bubbles[q] = letterList()[q];
    QString mapped = lookUp(text[0], labels, symbols);
    for (qsizetype q = 1; q < bubbles.size(); ++q) mapped += lookUp(bubbles[q], labels, symbols);
    return mapped;
}

// The first character is the lowest bit, so "101" gives 1 + 4 and "005". Characters that are not
// digits add nothing but still move on to the next power.
QString binaryWindowText(const QString& text) {
    // The sum outgrows any integer on long windows; only whether it passes 999 and its last
    // three digits matter.
    long long sum = 0;
    long long power = 1;  // 2^(j-1), held only while below 1000
    int lastDigits = 0;
    int powerMod = 1;
    bool large = false;
    for (QChar ch : text) {
        const int digit = ch >= u'0' && ch <= u'9' ? ch.unicode() - u'0' : 0;
        lastDigits = (lastDigits + digit * powerMod) % 1000;
        if (digit > 0) {
            // A digit at a power of 1000 or more passes 999 by itself: ten zeros and a "1" make
            // 1024, returned as "024".
            if (power >= 1000)
                large = true;
            else if ((sum += digit * power) >= 1000)
                large = true;
        }
        powerMod = powerMod * 2 % 1000;
        if (power < 1000) power *= 2;
    }
    return QString::number(large ? lastDigits : sum).rightJustified(3, u'0');
}

// Looks at the second character: "B3" gives 3 and "Ea" gives 65, so digits and letters cannot
// collide. 0 stands for none as well as for the digit 0.
int conditionCode(const QString& FieldCode) {
    if (FieldCode.size() < 2) return 0;
    const QChar c = FieldCode[1].toUpper();
    if (c >= u'0' && c <= u'9') return c.unicode() - u'0';
    if (c >= u'A' && c <= u'Z') return c.unicode();
    return 0;
}

}  // namespace varnel
