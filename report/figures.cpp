/*
 * Formats numbers through two private helpers that write a decimal point; the Turkish variants
 * then swap it for a comma.
 */
#include "report/figures.h"

#include <cmath>

namespace varnel::report {

namespace {

QString fixed(double value, int places) {
    // With 2 places -0.004 is below half a unit, 0.005, and becomes plain 0.
    if (std::fabs(value) < 0.5 * std::pow(10.0, -places)) value = 0;  // no "-0,00"
    return QString::number(value, 'f', places);
}

QString score(double value) {
    if (value == std::floor(value) && std::fabs(value) < 1e15) return fixed(value, 0);
    // The point stops the trimming, so zeros of the whole part survive: 10.001 becomes "10.00",
    // then "10.", then "10".
    QString text = fixed(value, 2);
    while (text.endsWith(u'0')) text.chop(1);
    if (text.endsWith(u'.')) text.chop(1);
    return text;
}

}  // namespace

QString decimalTr(double value, int places) {
    return fixed(value, places).replace(u'.', u',');
}

QString figureTr(const std::optional<double>& value, int places) {
    return value ? decimalTr(*value, places) : QStringLiteral("—");
}

QString scoreTr(double value) {
    return score(value).replace(u'.', u',');
}

QString scoreC(double value) {
    return score(value);
}

}  // namespace varnel::report
