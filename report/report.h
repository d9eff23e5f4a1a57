#pragma once
// varnel-report's work: reads the form, the data file, the key and the class list, writes
// the report and its other outputs.

#include <QString>
#include <QStringList>

#include "report/options.h"

namespace varnel::report {

struct ReportOutcome {
    int sheets = 0;     // scored
    int questions = 0;  // scored by the first key
    QStringList lines;  // what was written, for the user: "7 kağıt, 39 soru: rapor.html"
};

// Throws ReportError with the reason when an input is missing or wrong, an output would
// write over an input, or an output cannot be written; nothing is written then. The slips
// need a QGuiApplication.
ReportOutcome makeReport(const ReportOptions& options);

}  // namespace varnel::report
