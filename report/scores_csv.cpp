/*
 * Renders the given columns for the students that `order` indexes, the header line first, into one
 * string that is converted to bytes at the end.
 */
#include "report/scores_csv.h"

#include "report/csv_text.h"
#include "text/cp1254.h"

namespace varnel::report {

QByteArray scoresCsv(const Analysis& a, const std::vector<StudentColumn>& columns,
                     const std::vector<int>& order) {
    QString out;
    // Only a size hint: 10 students and 20 columns give 1656 characters.
    out.reserve(static_cast<qsizetype>(256 + a.students.size() * (columns.size() * 5 + 40)));
    QStringList fields;
    for (const StudentColumn& col : columns) fields << csvText(col.header);
    appendCsvLine(out, fields);
    for (int k : order) {
        const StudentResult& s = a.students[static_cast<std::size_t>(k)];
        fields.clear();
        for (const StudentColumn& col : columns) fields << csvCell(col.value(s), col.kind);
        appendCsvLine(out, fields);
    }
    return toCp1254(out);
}

}  // namespace varnel::report
