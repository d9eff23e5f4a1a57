#pragma once
// The tests (subjects) of one exam, from --tests: named ranges of question numbers, or the
// scored windows named by their fields.

#include <QString>
#include <vector>

#include "formdef/form.h"

namespace varnel::report {

struct Question;

struct Subject {
    QString name;
    std::vector<int> questions;  // indexes into the exam's questions, in order
    QString span;                // the question numbers as the page shows them: "1–40"
};

// "Türkçe:1-40,Matematik:41-80" (ranges joined with "+": "Fen:81-90+101-110"), or
// "Cevaplar 1-20,Cevaplar 21-40" (each a scored window's field: its questions), or both
// kinds mixed ("Türkçe:Cevaplar 1-20"). A question may be in one test only; questions in
// none count in the total alone. Throws ReportError naming what it cannot take.
std::vector<Subject> subjectsOf(const QString& tests, const FormDefinition& form,
                                const std::vector<Question>& questions);

}  // namespace varnel::report
