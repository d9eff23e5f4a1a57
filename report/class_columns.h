#pragma once
// The columns of the class figures, one list for the page's "Sınıflar" table and the
// workbook's sheet of that name.

#include <QString>
#include <functional>
#include <vector>

#include "report/class_list.h"
#include "report/student_columns.h"

namespace varnel::report {

struct ClassColumn {
    QString header;
    ColumnKind kind = ColumnKind::Text;
    std::function<Cell(const ClassFigures&)> value;
};

// Class, on the list, sheets, without a sheet (with a list), mean score, its standard
// deviation, lowest and highest, mean net (with a net divisor), each test's mean net (its
// mean rights without a net divisor).
std::vector<ClassColumn> classColumns(const Analysis& a, bool withList);

// The whole batch as one row of the same columns, named "Tümü".
ClassFigures wholeBatch(const Analysis& a, const ClassList& list);

}  // namespace varnel::report
