#pragma once
// What the serial sheet benchmarks share: a form of two windows and sheets that mark them.

#include "formdef/form.h"
#include "sim/deck.h"

namespace varnel::bench {

// 30 answers of five choices on lines 1-30 and a ten-digit number on lines 31-40.
inline FormDefinition serialForm() {
    FormDefinition form;
    form.ReadingLineCount = 40;
    form.ThresholdHex = QStringLiteral("5");
    WindowDef answers;
    answers.x1 = 1, answers.x2 = 30, answers.y1 = 1, answers.y2 = 5;
    answers.Tip = QStringLiteral("T");
    answers.OutWidth = 30;
    answers.Cozx = QStringLiteral("ABCDE");
    answers.FieldCode = QStringLiteral("G1");
    answers.Win = QStringLiteral("013001010501");
    WindowDef number;
    number.x1 = 31, number.x2 = 40, number.y1 = 1, number.y2 = 10;
    number.Tip = QStringLiteral("H");
    number.OutWidth = 10;
    number.Cozx = QStringLiteral("0123456789");
    number.FieldCode = QStringLiteral("E1");
    number.Win = QStringLiteral("311001011001");
    form.windows = {answers, number};
    form.WindowCount = 2;
    return form;
}

inline sim::Deck serialDeck(int sheets) {
    sim::DeckSheet sheet;
    for (int line = 0; line < 30; ++line) sheet.front.set(line % 5, line, 15);
    for (int p = 0; p < 10; ++p) sheet.front.set(p, 30 + (p * 3) % 10, 15);
    sim::Deck deck;
    deck.sheets.assign(static_cast<std::size_t>(sheets), sheet);
    return deck;
}

}  // namespace varnel::bench
