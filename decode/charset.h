#pragma once
// The character set a decoder indexes, and how an index picks one of its characters.

#include <QString>
#include <QStringView>

namespace varnel {

// What a set of one blank stands for.
enum class DefaultSet { Choices, Letters };  // "ABCDE" or the 29-letter alphabet

// A set of one blank becomes the default set; a set holding "~" is a label list and becomes
// the alphabet (the labels replace the letters later). The result is reversed on request.
QString prepareSet(const QString& Cozx, DefaultSet blankSet, bool reverse);

inline bool isLabelList(const QString& Cozx) {
    return Cozx.contains(u'~');
}

// The k-th character of the set (from 1); nothing for an index outside the set.
inline QStringView setChar(const QString& set, long long k) {
    if (k < 1 || k > set.size()) return {};
    return QStringView(set).mid(static_cast<qsizetype>(k - 1), 1);
}

// num / den (den > 0) rounded to the nearest whole number, halves to the even one.
inline long long roundHalfEven(long long num, long long den) {
    long long q = num / den;
    long long r = num % den;
    if (r < 0) {
        r += den;
        --q;
    }
    if (2 * r > den || (2 * r == den && (q % 2) != 0)) ++q;
    return q;
}

}  // namespace varnel
