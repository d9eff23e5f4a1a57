#pragma once
// The code letters of a form in Turkish words: what a layout, a field kind, a decoder and the
// second letter of a field code mean to the reading program.

#include <QChar>
#include <QString>
#include <vector>

#include "formdef/form.h"

namespace varnel::dizgen {

struct Meaning {
    QChar letter;
    QString title;  // a few words, shown beside the letter
    QString text;   // one sentence: what the reading program does with it
};

// "D", "Y", "K" in that order.
const std::vector<Meaning>& layoutMeanings();
// Every kind letter the record check knows, in the order of its table.
const std::vector<Meaning>& kindMeanings();
// The meaning of any kind letter (upper case); a letter the check does not know reads as an
// unchecked field.
Meaning kindMeaning(QChar kind);
// The decoder kind `Tip` of a window.
QString tipMeaning(const QString& Tip);
// What the characters after the first of a field code do.
QString codeRestMeaning(const QString& FieldCode);
// The step between bubbles, for the list of pitch choices.
QString pitchMeaning(int Araligi, const QString& Layout);

}  // namespace varnel::dizgen
