#pragma once
// The columns of the student table, one list for the page, the CSV and the workbook, so
// that the three show the same figures.

#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "report/analysis.h"
#include "report/class_list.h"
#include "report/report_context.h"

namespace varnel::report {

enum class ColumnKind {
    Text,
    Count,   // a whole number
    Score,   // at most two decimals, as many as it needs ("7,5")
    Fixed1,  // one decimal, always
    Fixed2,  // two decimals, always
    Full,    // every digit of the double: the shortest text that reads back as the same
};

// A figure of one student: a text, a number, or nothing (an empty cell, "—" on the page).
struct Cell {
    QString text;
    std::optional<double> number;
};

struct StudentColumn {
    QString header;
    ColumnKind kind = ColumnKind::Text;
    std::function<Cell(const StudentResult&)> value;
    bool averaged = false;  // a class's mean of it means something (a score, a count)
};

// Line, number, name, class, the list's other columns, booklet, score, net, rights,
// wrongs, blanks, multiples, each test's right / wrong (multiple marks included) / blank /
// net, then rank and percentile, overall and in the class.
std::vector<StudentColumn> studentColumns(const Analysis& a, const ReportContext& c,
                                          const ClassList& list);

// A number as the column's kind keeps it: rounded to its decimals.
double rounded(double value, ColumnKind kind);
// The CSV text of a number: a point, no more decimals than it needs.
QString csvNumber(double value, ColumnKind kind);
// A cell of a column of that kind as a CSV field: a text through csvText, a number through
// csvNumber, nothing for no figure.
QString csvCell(const Cell& cell, ColumnKind kind);

}  // namespace varnel::report
