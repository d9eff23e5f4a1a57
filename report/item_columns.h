#pragma once
// The columns of the question figures as data, one list for the items CSV and the
// workbook's "Sorular" sheet: one row a question of each key, every figure at full precision.

#include <QString>
#include <functional>
#include <vector>

#include "report/analysis.h"
#include "report/student_columns.h"

namespace varnel::report {

struct ItemColumn {
    QString header;
    ColumnKind kind = ColumnKind::Text;  // Text, Count or Full
    std::function<Cell(const GroupResult&, std::size_t question)> value;
};

// Booklet (with several keys), question, field, place, test (with tests), key, scored,
// sheets, rights, difficulty, item-total and item-rest point-biserial, the shares right of
// the upper and lower 27 % and their difference, each letter's count, blanks, multiples,
// other marks.
std::vector<ItemColumn> itemColumns(const Analysis& a, const FormDefinition& form);

}  // namespace varnel::report
