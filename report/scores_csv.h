#pragma once
// The student rows as CSV (Windows-1254, CR LF, comma-separated, numbers with a point).

#include <QByteArray>
#include <vector>

#include "report/analysis.h"
#include "report/student_columns.h"

namespace varnel::report {

// One line a student, in `order`, under the columns' headers.
QByteArray scoresCsv(const Analysis& a, const std::vector<StudentColumn>& columns,
                     const std::vector<int>& order);

}  // namespace varnel::report
