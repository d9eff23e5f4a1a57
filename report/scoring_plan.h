#pragma once
// Which windows the report scores and which name a student, from the field names given.

#include "formdef/form.h"
#include "report/analysis.h"
#include "report/options.h"

namespace varnel::report {

// A window of multiple-choice answers: read one character a row or position by a
// single-mark decoder, its characters the first letters A, B, C... (two to ten of them), more
// than one question, and not a key, fixed, counter, bounded, binary or barcode field.
bool looksLikeAnswers(const WindowDef& window);

// The first window whose field name is `name` (blanks around it ignored); 0 when none.
int windowNamed(const FormDefinition& form, const QString& name);

// The booklet window a form has without --booklet: the first whose field name begins with
// "Kitapçık" (whatever its case, "Kitapcik" too); 0 when none does.
int bookletWindowOf(const FormDefinition& form);

// The plan of the options: throws ReportError for a field name the form does not have, a
// label window named for scoring, or no window to score.
ScoringPlan scoringPlan(const FormDefinition& form, const ReportOptions& options);

}  // namespace varnel::report
