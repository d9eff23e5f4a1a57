#pragma once
// The report as one self-contained HTML page (XHTML-compatible, UTF-8, no scripts).

#include <QByteArray>

#include "report/analysis.h"
#include "report/report_context.h"

namespace varnel::report {

QByteArray htmlReport(const Analysis& analysis, const ReportContext& context);

}  // namespace varnel::report
