#pragma once
// The answers notation of varnel-deck: the sheets of a batch as lines of window answers,
// with what the reader does to each sheet and what the operator does about it, so that a
// deck and the data-file lines the program must write come out of one small text.
//
//   # comment
//   @value 3 2026            value typed at batch start for window 3 (fixed or counter)
//   1234567890|A|ABCDE...    one sheet: window answers in window order, split by "|"
//   + lines 62               the reader reports 62 reading lines: the sheet is put aside
//   + fault omr 40110001     any fault of the deck format, as in a deck
//   + barcode 0042           the barcode the reader finds
//   + name sheet-7           the sheet's label in the deck
//   + page upside-down       what the simulated scanner does with the page (front side:
//   + mark tick 44:2         + mark, + stray), in the deck's words
//   + typed 2 B              the operator types "B" into window 2 when asked
//   + lost                   the operator rejects the sheet: it reaches no data-file line

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "formdef/form.h"
#include "sim/deck.h"
#include "sim/deck_generator.h"

namespace varnel::sim {

struct TypedText {
    int window = 0;
    QString text;
};

struct AnswerSheet {
    SheetAnswers answers;
    QString name;
    std::optional<int> linesRead;
    SheetFault fault;
    std::vector<TypedText> typed;
    PageFaults page;
    std::vector<DeckMark> marks;  // of the front side
    std::vector<DeckStray> strays;
    bool lost = false;
    int sourceLine = 0;
};

struct AnswerBatch {
    std::vector<std::pair<int, QString>> values;  // window, value typed at batch start
    std::vector<AnswerSheet> sheets;
};

struct AnswerParse {
    std::optional<AnswerBatch> batch;
    QString error;  // "line 4: ..." when batch is empty
};

AnswerParse parseAnswerSheets(const QStringList& lines);

struct GeneratedBatch {
    Deck deck;
    QStringList dataLines;  // the lines the data file must hold, in reading order
    QString error;

    bool ok() const { return error.isEmpty(); }
};

// The deck of the batch and its data-file lines. A sheet whose line count differs from the
// form's is never decoded (its counter does not advance) and leaves no line; a lost sheet
// is decoded but leaves no line either.
GeneratedBatch generateBatch(FormDefinition form, const AnswerBatch& batch,
                             const GeneratorOptions& options = {});

}  // namespace varnel::sim
