#pragma once
// The sections of the report's page, each appended to the page's text.

#include <QString>

#include "report/report_context.h"
#include "report/report_tables.h"

namespace varnel::report {

// "Sorular": one table a key, one row a question.
void questionSection(QString& out, const Analysis& a, const ReportContext& c);

// "Öğrenciler" (by class, with class averages, when asked), the list's students without a
// sheet, the sheets not on the list, the sheets whose booklet could not be read.
void studentSections(QString& out, const ReportTables& t, const ReportContext& c);

// "Sınıflar": the figures of every class and of the whole batch.
void classSection(QString& out, const ReportTables& t);

}  // namespace varnel::report
