#pragma once
// The form and deck of the whole-batch benchmarks: a key of ten digits, then 99 answer
// windows of five choices, a line each.

#include <QString>
#include <QStringList>
#include <vector>

#include "formdef/form_reader.h"
#include "sim/deck_generator.h"

namespace varnel::bench {

inline QStringList pipelineFormLines() {
    QStringList lines = {QStringLiteral("155=48=5=D===")};
    lines.append(QStringLiteral("01=10=01=10=x=Y=0123456789=E1=Numara="));
    for (int i = 0; i < 99; ++i)
        lines.append(QStringLiteral("%1=%1=01=05=x=Y=ABCDE=Y1=S%2=")
                         .arg(12 + i, 2, 10, QChar(u'0'))
                         .arg(i + 1));
    return lines;
}

// `sheets` sheets with the keys `firstKey` on.
inline QString pipelineDeck(const QStringList& form, int sheets, qint64 firstKey = 0) {
    std::vector<sim::SheetAnswers> all;
    for (int s = 0; s < sheets; ++s) {
        sim::SheetAnswers a;
        a.answers.append(QStringLiteral("%1").arg(firstKey + s, 10, 10, QChar(u'0')));
        for (int i = 0; i < 99; ++i) a.answers.append(QString(QChar(u'A' + (s + i) % 5)));
        all.push_back(a);
    }
    return sim::writeDeck(sim::generateDeck(parseFormDefinition(form), all).deck);
}

}  // namespace varnel::bench
