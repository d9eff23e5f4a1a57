/*
 * Writes CSV fields and lines, and splits CSV text back into records. On the way out a text passes
 * csvText before appendCsvLine joins it to the others; on the way in csvDelimiter picks the
 * separator from the first line and csvRecords takes it as an argument. The reader does not take
 * off the apostrophe that csvText puts in front of a formula-like text.
 */
#include "report/csv_text.h"

namespace varnel::report {

QString csvText(QStringView text) {
    QString field = text.toString();
    if (!field.isEmpty() && QStringView(u"=+-@\t\r").contains(field[0])) field.prepend(u'\'');
    if (!field.contains(u',') && !field.contains(u'"') && !field.contains(u'\r') &&
        !field.contains(u'\n') && field.trimmed() == field)
        return field;
    // Inner quotes are doubled before the outer pair is added: a"b becomes "a""b".
    field.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + field + u'"';
}

void appendCsvLine(QString& out, const QStringList& fields) {
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0) out += u',';
        out += fields[i];
    }
    out += QLatin1StringView("\r\n");
}

QChar csvDelimiter(QStringView firstLine) {
    int semicolons = 0, commas = 0, tabs = 0;
    bool quoted = false;
    for (QChar c : firstLine) {
        if (c == u'"') quoted = !quoted;
        if (quoted) continue;
        if (c == u';') ++semicolons;
        if (c == u',') ++commas;
        if (c == u'\t') ++tabs;
    }
    // On a tie ';' wins over both others and ',' wins over a tab: "a;b,c" has one of each and
    // gives ';'.
    if (semicolons >= commas && semicolons >= tabs && semicolons > 0) return u';';
    if (tabs > commas) return u'\t';
    return u',';
}

std::vector<CsvRecord> csvRecords(QStringView text, QChar delimiter) {
    std::vector<CsvRecord> records;
    CsvRecord record;
    QString field;
    bool quoted = false, any = false;
    int line = 1;
    record.line = 1;
    const auto endField = [&] {
        record.fields << field;
        field.clear();
    };
    const auto endRecord = [&] {
        endField();
        records.push_back(std::move(record));
        record = CsvRecord{};
        any = false;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"') {
                field += u'"';
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                // CR LF inside quotes counts as one line, at its LF.
                if (c == u'\n' || (c == u'\r' && (i + 1 >= text.size() || text[i + 1] != u'\n')))
                    ++line;
                field += c;
            }
            continue;
        }
        if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
            endRecord();
            ++line;
            record.line = line;
            continue;
        }
        any = true;
        if (c == u'"' && field.isEmpty())
            quoted = true;
        else if (c == delimiter)
            endField();
        else
            field += c;
    }
    // Text that ends in a line end leaves nothing pending and adds no empty record; a last line
    // without one is still closed here.
    if (any || !field.isEmpty() || !record.fields.isEmpty()) endRecord();
    return records;
}

}  // namespace varnel::report
