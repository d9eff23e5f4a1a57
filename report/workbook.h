#pragma once
// The report as an Excel workbook (libxlsxwriter): the sheets "Öğrenciler", "Sorular" and
// "Sınıflar", numbers as numbers, each header row frozen, the columns sized to their texts.

#include <QString>

#include "report/report_tables.h"

namespace varnel::report {

// Writes the workbook to `path`; false when it could not be written whole.
bool writeWorkbook(const QString& path, const ReportTables& tables);

}  // namespace varnel::report
