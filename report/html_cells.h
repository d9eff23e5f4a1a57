#pragma once
// The cells of the report's tables: texts escaped, whole numbers to the right, decimal
// figures aligned on their comma.

#include <QString>
#include <QStringView>
#include <optional>

#include "report/student_columns.h"

namespace varnel::report {

void textCell(QString& out, QStringView text, const char* cls = nullptr);
void countCell(QString& out, QStringView text);
// A figure with a decimal comma ("12,75", "7", "—"): the part after the comma stands in a
// box of its own width, so that the commas of a column line up.
void decimalCell(QString& out, QStringView text);
void headerCell(QString& out, QStringView text, bool numeric = false);

// A cell of a column of that kind, as the page shows it: Turkish decimal comma, "—" for
// a figure that is not there.
void columnCell(QString& out, const Cell& cell, ColumnKind kind);

}  // namespace varnel::report
