#pragma once
// Decks made from a form definition and the answers each sheet carries, together with what
// the program must make of every sheet: the window texts it records and the data-file line
// it exports. The marks are laid so that the USB mark-table decoders read the answers back.

#include <QString>
#include <QStringList>
#include <vector>

#include "formdef/form.h"
#include "sim/deck.h"

namespace varnel::sim {

struct GeneratorOptions {
    int markLevel = 15;             // level of a mark; must lie above the form's threshold
    bool doubleSidedPaper = false;  // "Evet" of "Çift Yüzlü Kağıt": back windows are read
};

// One sheet's answers: answers[i - 1] is what window i must decode to. For "T" and "H"
// windows one character per row (BlankSymbol: no mark, MultiMarkSymbol: two equal marks);
// for "C" and "M" windows one character per bubble (a blank: no mark); one character for a
// box. A short answer is filled with no-mark rows. Label windows ("~" in Cozx) take the
// letters the decoder yields (A = first label). Fixed ("D") and counter ("R") windows take
// no answer: their texts come from the form's FixedValue and CounterValue.
struct SheetAnswers {
    QStringList answers;
    QString barcode;
};

struct GeneratedDeck {
    Deck deck;
    std::vector<QStringList> windowTexts;  // per sheet, the texts recorded for windows 1..n
    QStringList dataLines;                 // per sheet, its data-file line (no separator)
    QString error;                         // empty when every answer could be laid

    bool ok() const { return error.isEmpty(); }
};

GeneratedDeck generateDeck(const FormDefinition& form, const std::vector<SheetAnswers>& sheets,
                           const GeneratorOptions& options = {});

// A window text's place in a data-file line: the text padded with blanks to the field's
// size; a longer text whole.
QString dataLineField(const QString& text, const QString& FieldSize);

// A few sheets of plausible answers (one mark in every group of five positions of every
// line), for a simulated reader that was given no deck.
Deck demoDeck(int sheetCount = 10);

}  // namespace varnel::sim
