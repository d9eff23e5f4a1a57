#pragma once
// varnel-report's work: reads the form, the data file and the key, writes the report.

#include <QString>

#include "report/options.h"

namespace varnel::report {

struct ReportOutcome {
    int sheets = 0;
    int questions = 0;  // scored by the first key
};

// Throws ReportError with the reason when an input is missing or wrong, or an output cannot
// be written; nothing is written then.
ReportOutcome makeReport(const ReportOptions& options);

}  // namespace varnel::report
