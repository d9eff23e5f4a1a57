/*
 * Turns the column list into CSV text: a header line, then the cells each column computes,
 * converted to Windows-1254 once at the end.
 */
#include "report/items_csv.h"

#include "report/csv_text.h"
#include "text/cp1254.h"

namespace varnel::report {

QByteArray itemsCsv(const Analysis& a, const std::vector<ItemColumn>& columns) {
    QString out;
    QStringList fields;
    for (const ItemColumn& col : columns) fields << csvText(col.header);
    appendCsvLine(out, fields);
    // Questions run inside keys, so two keys of 40 questions give 80 lines.
    for (const GroupResult& g : a.groups)
        for (std::size_t i = 0; i < a.questions.size(); ++i) {
            fields.clear();
            for (const ItemColumn& col : columns) fields << csvCell(col.value(g, i), col.kind);
            appendCsvLine(out, fields);
        }
    return toCp1254(out);
}

}  // namespace varnel::report
