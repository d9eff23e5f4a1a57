/*
 * Defines the columns of the student table and how their cells are written as CSV. Each column
 * pairs a header and a kind with a function that reads its cell from a StudentResult; the kind
 * then decides rounding and text form. The captions, the roster and the net divisor decide which
 * columns exist, and the order of the add calls is the order in the table.
 */
#include "report/student_columns.h"

#include <QLocale>
#include <cmath>

#include "report/csv_text.h"
#include "report/figures.h"

namespace varnel::report {

namespace {

// Kinds other than Count and Fixed1 get two places. Text and Full are dealt with by the callers
// before they get here.
int placesOf(ColumnKind kind) {
    return kind == ColumnKind::Count ? 0 : kind == ColumnKind::Fixed1 ? 1 : 2;
}

Cell number(double v) {
    return Cell{{}, v};
}

Cell text(const QString& t) {
    return Cell{t, std::nullopt};
}

}  // namespace

double rounded(double value, ColumnKind kind) {
    if (kind == ColumnKind::Full) return value;
    const int places = placesOf(kind);
    const double scale = places == 0 ? 1 : places == 1 ? 10 : 100;
    const double r = std::round(value * scale) / scale;
    // A small negative such as -0.004 rounds to -0 at two places; this turns it into plain 0.
    return r == 0 ? 0 : r;  // no "-0"
}

QString csvNumber(double value, ColumnKind kind) {
    // The cast cuts off any fraction, so Count is meant for whole values.
    if (kind == ColumnKind::Count) return QString::number(static_cast<qint64>(value));
    if (kind == ColumnKind::Full)
        return QString::number(value, 'g', QLocale::FloatingPointShortest);
    // Trailing zeros go, then a bare point: "12.50" becomes "12.5" and "100.00" becomes "100". The
    // zeros of 100 survive because the loop ends at the point.
    QString t = QString::number(rounded(value, kind), 'f', placesOf(kind));
    while (t.contains(u'.') && t.endsWith(u'0')) t.chop(1);
    if (t.endsWith(u'.')) t.chop(1);
    return t;
}

// A cell without a number gives an empty field, which keeps "no value" distinct from 0.
QString csvCell(const Cell& cell, ColumnKind kind) {
    if (kind == ColumnKind::Text) return csvText(cell.text);
    return cell.number ? csvNumber(*cell.number, kind) : QString();
}

// The roster columns keep a reference to `list`, so it must outlive the columns returned. The
// other functions capture only copied values.
std::vector<StudentColumn> studentColumns(const Analysis& a, const ReportContext& c,
                                          const ClassList& list) {
    using K = ColumnKind;
    std::vector<StudentColumn> cols;
    const auto add = [&](const QString& header, K kind,
                         std::function<Cell(const StudentResult&)> f) {
        cols.push_back({header, kind, std::move(f), false});
    };
    // The figures from the score on are averaged, up to the ranks.
    std::size_t firstAveraged = 0;
    add(QStringLiteral("Sıra"), K::Count, [](const StudentResult& s) { return number(s.line); });
    if (!c.idCaption.isEmpty())
        add(c.idCaption, K::Text, [](const StudentResult& s) { return text(s.id); });
    if (!c.nameCaption.isEmpty())
        add(c.nameCaption, K::Text, [](const StudentResult& s) { return text(s.name); });
    if (!c.classCaption.isEmpty())
        add(c.classCaption, K::Text, [](const StudentResult& s) { return text(s.klass); });
    if (list.roster)
        for (qsizetype e = 0; e < list.roster->extraHeaders.size(); ++e)
            add(list.roster->extraHeaders[e], K::Text, [&list, e](const StudentResult& s) {
                // A student who is not on the roster gets empty cells in its extra columns.
                if (s.rosterEntry < 0) return text({});
                return text(
                    list.roster->entries[static_cast<std::size_t>(s.rosterEntry)].extras.value(e));
            });
    if (!c.bookletCaption.isEmpty())
        add(c.bookletCaption, K::Text, [](const StudentResult& s) { return text(s.booklet); });
    // Marks where the averaged columns start; the loop further down uses it.
    firstAveraged = cols.size();
    add(QStringLiteral("Puan"), K::Score, [](const StudentResult& s) { return number(s.score); });
    const int divisor = a.netDivisor;
    if (divisor > 0)
        add(QStringLiteral("Net"), K::Fixed2, [](const StudentResult& s) { return number(s.net); });
    add(QStringLiteral("Doğru"), K::Count, [](const StudentResult& s) { return number(s.right); });
    add(QStringLiteral("Yanlış"), K::Count, [](const StudentResult& s) { return number(s.wrong); });
    add(QStringLiteral("Boş"), K::Count, [](const StudentResult& s) { return number(s.blank); });
    add(QStringLiteral("Çoklu"), K::Count,
        [](const StudentResult& s) { return number(s.multiple); });
    // The index is captured by value and used on the student's subjects, which must be in the same
    // order as those of the analysis.
    for (std::size_t k = 0; k < a.subjects.size(); ++k) {
        const QString name = a.subjects[k].name;
        add(name + QStringLiteral(" D"), K::Count,
            [k](const StudentResult& s) { return number(s.subjects[k].right); });
        add(name + QStringLiteral(" Y"), K::Count, [k](const StudentResult& s) {
            // A test has no separate column for several marks, so they are added to its wrong
            // ones. For the whole exam the two have columns of their own.
            return number(s.subjects[k].wrong + s.subjects[k].multiple);
        });
        add(name + QStringLiteral(" B"), K::Count,
            [k](const StudentResult& s) { return number(s.subjects[k].blank); });
        if (divisor > 0)
            add(name + QStringLiteral(" Net"), K::Fixed2, [k, divisor](const StudentResult& s) {
                return number(netOf(s.subjects[k], divisor));
            });
    }
    // Has to run before the ranks and percentiles are added, so that those stay out of the
    // averages.
    for (std::size_t k = firstAveraged; k < cols.size(); ++k) cols[k].averaged = true;
    add(QStringLiteral("Genel sıra"), K::Count,
        [](const StudentResult& s) { return number(s.rank); });
    add(QStringLiteral("Yüzdelik"), K::Fixed1,
        [](const StudentResult& s) { return number(s.percentile); });
    if (!c.classCaption.isEmpty()) {
        // Without a class rank both class cells are left empty rather than showing 0.
        add(QStringLiteral("Sınıf sırası"), K::Count,
            [](const StudentResult& s) { return s.classRank > 0 ? number(s.classRank) : Cell{}; });
        add(QStringLiteral("Sınıf yüzdeliği"), K::Fixed1, [](const StudentResult& s) {
            return s.classRank > 0 ? number(s.classPercentile) : Cell{};
        });
    }
    return cols;
}

}  // namespace varnel::report
