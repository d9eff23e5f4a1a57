#pragma once
// Long decks of the pipeline's form (bench/pipeline_form.h) for the whole-batch benchmarks:
// sheet s has the key s and the answers of pipelineDeck, written sparse (only the rows that
// hold a mark, each cut after it), so that a million sheets are about a gigabyte rather than
// eight and are written in seconds rather than minutes. The first sheets are checked against
// the deck generator's before the file is written.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <vector>

#include "bench/pipeline_form.h"
#include "formdef/form_reader.h"
#include "sim/deck.h"
#include "sim/deck_generator.h"

namespace varnel::bench {

// One mark of level F at `position` (from 1) of `line`.
inline void sparseMark(QByteArray& out, int line, int position) {
    out += QByteArray::number(line) + ": " + QByteArray(position - 1, '.') + "F\n";
}

inline void sparsePipelineSheet(QByteArray& out, qint64 key) {
    out += "sheet\n";
    const QByteArray digits = QByteArray::number(key).rightJustified(10, '0');
    for (int d = 0; d < 10; ++d) sparseMark(out, d + 1, digits[d] - '0' + 1);
    for (int i = 0; i < 99; ++i) sparseMark(out, 12 + i, static_cast<int>((key + i) % 5) + 1);
}

inline bool writeSparsePipelineDeck(const QString& path, int sheets) {
    constexpr int kChecked = 20;
    QByteArray head;
    for (int s = 0; s < kChecked; ++s) sparsePipelineSheet(head, s);
    const sim::DeckParse written = sim::parseDeck(QString::fromLatin1(head));
    const sim::DeckParse generated = sim::parseDeck(pipelineDeck(pipelineFormLines(), kChecked));
    if (!written.deck || !generated.deck || written.deck->sheets != generated.deck->sheets)
        return false;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    QByteArray out;
    for (int s = 0; s < sheets; ++s) {
        sparsePipelineSheet(out, s);
        if (out.size() < (1 << 20) && s + 1 < sheets) continue;
        if (file.write(out) != out.size()) return false;
        out.clear();
    }
    return file.flush();
}

}  // namespace varnel::bench
