/*
 * Appends table cells to the page's string, escaping the text of each. columnCell is the way in
 * for typed columns: it picks the number format from the kind and hands the finished text to one
 * of the simpler cells.
 */
#include "report/html_cells.h"

#include "report/figures.h"
#include "report/markup.h"

namespace varnel::report {

// cls goes into the attribute unescaped, so it has to be a plain class name; null leaves the
// attribute out.
void textCell(QString& out, QStringView text, const char* cls) {
    out += cls ? QStringLiteral("<td class=\"%1\">").arg(QLatin1StringView(cls))
               : QStringLiteral("<td>");
    appendEscaped(out, text);
    out += QLatin1StringView("</td>");
}

void countCell(QString& out, QStringView text) {
    out += QLatin1StringView("<td class=\"n\">");
    appendEscaped(out, text);
    out += QLatin1StringView("</td>");
}

void decimalCell(QString& out, QStringView text) {
    const qsizetype comma = text.indexOf(u',');
    out += QLatin1StringView("<td class=\"d\">");
    appendEscaped(out, comma < 0 ? text : text.left(comma));
    // The span is written even when it is empty, so "7" keeps the same room on its right as
    // "12,75".
    out += QLatin1StringView("<span class=\"f\">");
    if (comma >= 0) appendEscaped(out, text.mid(comma));
    out += QLatin1StringView("</span></td>");
}

void headerCell(QString& out, QStringView text, bool numeric) {
    out += numeric ? QLatin1StringView("<th class=\"n\">") : QLatin1StringView("<th>");
    appendEscaped(out, text);
    out += QLatin1StringView("</th>");
}

void columnCell(QString& out, const Cell& cell, ColumnKind kind) {
    if (kind == ColumnKind::Text) return textCell(out, cell.text);
    if (!cell.number)
        return kind == ColumnKind::Count ? countCell(out, u"—") : decimalCell(out, u"—");
    const double v = *cell.number;
    switch (kind) {
        case ColumnKind::Count:
            return countCell(out, QString::number(static_cast<qint64>(v)));
        case ColumnKind::Score:
            return decimalCell(out, scoreTr(v));
        case ColumnKind::Fixed1:
            return decimalCell(out, decimalTr(v, 1));
        case ColumnKind::Fixed2:
            return decimalCell(out, decimalTr(v, 2));
        // Full goes on to the four decimals below; Text has already returned above.
        case ColumnKind::Full:
        case ColumnKind::Text:
            break;
    }
    decimalCell(out, decimalTr(v, 4));
}

}  // namespace varnel::report
