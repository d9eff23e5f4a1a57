#pragma once
// The student rows as CSV: Windows-1254, CR LF, comma-separated, quoted where needed.

#include <QByteArray>

#include "report/analysis.h"
#include "report/report_context.h"

namespace varnel::report {

QByteArray scoresCsv(const Analysis& analysis, const ReportContext& context);

}  // namespace varnel::report
