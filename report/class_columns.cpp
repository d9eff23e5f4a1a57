/*
 * Defines the class table as a list of columns, each with a header, a kind and a function that
 * takes its cell from a ClassFigures. classColumns decides once which columns exist, from the net
 * divisor, the tests and whether there is a class list. wholeBatch builds the row for all students
 * in the same form, with a subject entry for each test, so the same functions can read it.
 */
#include "report/class_columns.h"

namespace varnel::report {

namespace {

// Empty cell when nobody was counted, so that no figure is shown as 0. The member pointer picks
// the figure.
Cell of(const Summary& s, double Summary::*member) {
    if (s.count == 0) return {};
    return Cell{{}, s.*member};
}

}  // namespace

// The order of the add calls is the order of the columns.
std::vector<ClassColumn> classColumns(const Analysis& a, bool withList) {
    using K = ColumnKind;
    std::vector<ClassColumn> cols;
    const auto add = [&](const QString& header, K kind,
                         std::function<Cell(const ClassFigures&)> f) {
        cols.push_back({header, kind, std::move(f)});
    };
    add(QStringLiteral("Sınıf"), K::Text, [](const ClassFigures& c) {
        return Cell{c.name.isEmpty() ? QStringLiteral("Sınıfı yok") : c.name, std::nullopt};
    });
    if (withList)
        add(QStringLiteral("Listede"), K::Count, [](const ClassFigures& c) {
            return Cell{{}, double(c.listed)};
        });
    add(QStringLiteral("Kağıt"), K::Count, [](const ClassFigures& c) {
        return Cell{{}, double(c.sheets)};
    });
    if (withList)
        add(QStringLiteral("Kağıdı yok"), K::Count, [](const ClassFigures& c) {
            return Cell{{}, double(c.missing)};
        });
    add(QStringLiteral("Ortalama puan"), K::Fixed2,
        [](const ClassFigures& c) { return of(c.score, &Summary::mean); });
    add(QStringLiteral("Standart sapma"), K::Fixed2,
        [](const ClassFigures& c) { return of(c.score, &Summary::sd); });
    add(QStringLiteral("En düşük puan"), K::Score,
        [](const ClassFigures& c) { return of(c.score, &Summary::lowest); });
    add(QStringLiteral("En yüksek puan"), K::Score,
        [](const ClassFigures& c) { return of(c.score, &Summary::highest); });
    if (a.netDivisor > 0)
        add(QStringLiteral("Ortalama net"), K::Fixed2,
            [](const ClassFigures& c) { return of(c.net, &Summary::mean); });
    // k is captured by value because the functions are called after this loop has ended. They
    // index subjectNet or subjectRight, which must hold one entry per test.
    for (std::size_t k = 0; k < a.subjects.size(); ++k) {
        const QString& name = a.subjects[k].name;
        // A test's mean net, or its mean rights without a net divisor.
        if (a.netDivisor > 0)
            add(name + QStringLiteral(" ortalama net"), K::Fixed2,
                [k](const ClassFigures& c) { return of(c.subjectNet[k], &Summary::mean); });
        else
            add(name + QStringLiteral(" ortalama D"), K::Fixed2,
                [k](const ClassFigures& c) { return of(c.subjectRight[k], &Summary::mean); });
    }
    return cols;
}

// Overall score and net are taken from the analysis; the tests have no overall summary there, so
// they are summarized here.
ClassFigures wholeBatch(const Analysis& a, const ClassList& list) {
    ClassFigures all;
    all.name = QStringLiteral("Tümü");
    // Without a class list there is no roster to count, which gives 0.
    all.listed = list.roster ? static_cast<int>(list.roster->entries.size()) : 0;
    all.sheets = static_cast<int>(a.students.size());
    all.missing = static_cast<int>(list.missing.size());
    all.score = a.scores;
    all.net = a.net;
    for (std::size_t k = 0; k < a.subjects.size(); ++k) {
        std::vector<double> right, net;
        for (const StudentResult& s : a.students) {
            right.push_back(s.subjects[k].right);
            // Gives 0 for each student without a net divisor; the entries are still added so that
            // subjectNet keeps one per test.
            net.push_back(netOf(s.subjects[k], a.netDivisor));
        }
        all.subjectRight.push_back(summarize(std::move(right)));
        all.subjectNet.push_back(summarize(std::move(net)));
    }
    return all;
}

}  // namespace varnel::report
