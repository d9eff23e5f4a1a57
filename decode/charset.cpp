/*
 * Builds the character string from which the decoders pick by 1-based index through setChar.
 */
#include "decode/charset.h"

#include <algorithm>

#include "formdef/form.h"

namespace varnel {

QString prepareSet(const QString& Cozx, DefaultSet blankSet, bool reverse) {
    QString set = Cozx;
    if (Cozx.size() == 1 && Cozx.front() == u' ')
        set = blankSet == DefaultSet::Letters ? letterList() : QStringLiteral("ABCDE");
    else if (isLabelList(Cozx))
        set = letterList();
    // Runs last so substituted sets are flipped too: a blank with Choices gives "EDCBA".
    if (reverse) std::reverse(set.begin(), set.end());
    return set;
}

}  // namespace varnel
