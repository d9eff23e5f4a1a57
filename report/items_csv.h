#pragma once
// The figures of every question as CSV (Windows-1254, CR LF, comma-separated, full
// precision with a point), one row a question of each key.

#include <QByteArray>

#include "report/analysis.h"
#include "report/item_columns.h"

namespace varnel::report {

QByteArray itemsCsv(const Analysis& a, const std::vector<ItemColumn>& columns);

}  // namespace varnel::report
