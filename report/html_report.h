#pragma once
// The report as one HTML page (UTF-8, Turkish, no scripts, nothing loaded from elsewhere;
// it also parses as XML), laid out for the screen and for A4 paper.

#include <QByteArray>

#include "report/report_context.h"
#include "report/report_tables.h"

namespace varnel::report {

// The student table lists at most this many rows; a longer one goes to the CSV and the
// workbook only, and the page says so.
inline constexpr int kPageStudents = 2000;

QByteArray htmlReport(const ReportTables& tables, const ReportContext& context);

}  // namespace varnel::report
