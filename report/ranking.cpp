/*
 * Gives students their rank and percentile, in the batch and in their class, and works out the
 * order of the student tables. Both rankings go through rankAmong, which compares whole-number
 * standings and hands the results to a callback that picks the fields to fill. studentOrder reads
 * the stored ranks when there is a net divisor, so rankStudents has to run before it.
 */
#include "report/ranking.h"

#include <QHash>
#include <QStringList>
#include <algorithm>
#include <numeric>

#include "report/folded_name.h"

namespace varnel::report {

namespace {

// A whole number that orders students exactly: the net score times its divisor, or the
// rights; no floating-point ties lost to rounding.
long long standing(const StudentResult& s, int divisor) {
    if (divisor == 0) return s.right;
    // A multiple mark costs as much as a wrong answer. With divisor 4, 20 right, 6 wrong and 1
    // multiple give 80 - 7 = 73, which stands for a net of 18.25.
    return static_cast<long long>(s.right) * divisor - s.wrong - s.multiple;
}

// Ranks and percentiles of the students `who`, written through `rank` and `percentile`.
template <typename Write>
void rankAmong(std::vector<int> who, const Analysis& a, Write write) {
    const auto key = [&](int k) {
        return standing(a.students[static_cast<std::size_t>(k)], a.netDivisor);
    };
    std::sort(who.begin(), who.end(), [&](int x, int y) { return key(x) > key(y); });
    const auto n = static_cast<double>(who.size());
    // Each round handles one run of level students, from i to k. Standings 9, 7, 7, 4 get ranks 1,
    // 2, 2, 4; the middle pair has 1 behind and 2 level, so its percentile is 100 x (1 + 1) / 4 =
    // 50, and the first gets 87.5. An empty list skips the loop and with it the division.
    for (std::size_t i = 0; i < who.size();) {
        std::size_t k = i;
        while (k + 1 < who.size() && key(who[k + 1]) == key(who[i])) ++k;
        const double level = static_cast<double>(k - i + 1);
        const double behind = n - static_cast<double>(k + 1);
        for (std::size_t j = i; j <= k; ++j)
            write(who[j], static_cast<int>(i + 1), 100 * (behind + level / 2) / n);
        i = k + 1;
    }
}

}  // namespace

void rankStudents(Analysis& a) {
    std::vector<int> everyone(a.students.size());
    std::iota(everyone.begin(), everyone.end(), 0);
    rankAmong(everyone, a, [&](int k, int rank, double percentile) {
        a.students[static_cast<std::size_t>(k)].rank = rank;
        a.students[static_cast<std::size_t>(k)].percentile = percentile;
    });
    // Students are grouped by the exact class text, so it must be final by now. The hash's order
    // is no matter, as each class is ranked by itself.
    QHash<QString, std::vector<int>> classes;
    for (std::size_t k = 0; k < a.students.size(); ++k)
        if (!a.students[k].klass.isEmpty())
            classes[a.students[k].klass].push_back(static_cast<int>(k));
    for (const std::vector<int>& members : classes)
        rankAmong(members, a, [&](int k, int rank, double percentile) {
            a.students[static_cast<std::size_t>(k)].classRank = rank;
            a.students[static_cast<std::size_t>(k)].classPercentile = percentile;
        });
}

bool classBefore(const QString& a, const QString& b) {
    const QString x = foldedName(a), y = foldedName(b);
    qsizetype i = 0, j = 0;
    while (i < x.size() && j < y.size()) {
        if (x[i].isDigit() && y[j].isDigit()) {
            qsizetype ei = i, ej = j;
            while (ei < x.size() && x[ei].isDigit()) ++ei;
            while (ej < y.size() && y[ej].isDigit()) ++ej;
            const qulonglong vx = x.mid(i, ei - i).toULongLong();
            const qulonglong vy = y.mid(j, ej - j).toULongLong();
            if (vx != vy) return vx < vy;
            // Equal numbers are passed as whole runs, so "09" and "9" stay in step despite their
            // lengths.
            i = ei;
            j = ej;
            continue;
        }
        if (x[i] != y[j]) return x[i] < y[j];
        ++i;
        ++j;
    }
    // One name has run out: the one with less left goes first, "9" before "9-A".
    if (x.size() - i != y.size() - j) return x.size() - i < y.size() - j;
    // Names equal so far, such as "09-A" and "9-A", are told apart by their raw text; otherwise
    // their order would hang on the hash's order of keys.
    return a < b;
}

std::vector<int> studentOrder(const Analysis& a, bool byClass) {
    const auto& s = a.students;
    // Each class's place in the natural order, found once; no class last.
    std::vector<int> place(s.size(), 0);
    if (byClass) {
        // First collects the distinct class names, then holds the place of each after sorting.
        QHash<QString, int> placeOf;
        for (const StudentResult& st : s) placeOf.insert(st.klass, 0);
        QStringList names = placeOf.keys();
        std::sort(names.begin(), names.end(), [](const QString& x, const QString& y) {
            if (x.isEmpty() || y.isEmpty()) return y.isEmpty() && !x.isEmpty();
            return classBefore(x, y);
        });
        for (qsizetype k = 0; k < names.size(); ++k) placeOf[names[k]] = static_cast<int>(k);
        for (std::size_t k = 0; k < s.size(); ++k) place[k] = placeOf.value(s[k].klass);
    }
    std::vector<int> order(s.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int x, int y) {
        const auto px = static_cast<std::size_t>(x), py = static_cast<std::size_t>(y);
        if (place[px] != place[py]) return place[px] < place[py];
        // A lower rank is a higher net score. Level students share a rank and fall through to the
        // line.
        if (a.netDivisor > 0 && s[px].rank != s[py].rank) return s[px].rank < s[py].rank;
        return s[px].line < s[py].line;
    });
    return order;
}

}  // namespace varnel::report
