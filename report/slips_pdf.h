#pragma once
// The students' result slips as a PDF (QPdfWriter): one slip a student, with name, number,
// class, each test's rights, wrongs, blanks and net, the key and the student's answer to
// every question with the wrong ones marked; as many slips on an A4 page as fit, with a
// dashed line to cut along between them.

#include <QIODevice>

#include "report/report_context.h"
#include "report/report_tables.h"

namespace varnel::report {

// Writes the slips of the students, in the order of the student tables, to `device`; false
// when the PDF could not be written. Needs a QGuiApplication (fonts).
bool writeSlips(QIODevice* device, const ReportTables& tables, const ReportContext& context);

}  // namespace varnel::report
