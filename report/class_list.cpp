/*
 * Joins the scored sheets to a class list, then gathers figures class by class. matchRoster has to
 * run first: it writes the list's names and classes into the students, and classFigures groups by
 * those very fields, while it takes the listed and missing counts from the ClassList that
 * matchRoster returned. The indices in missing point into the roster kept in that same ClassList,
 * so the two must stay together.
 */
#include "report/class_list.h"

#include <QHash>
#include <QStringList>
#include <algorithm>

#include "report/ranking.h"

namespace varnel::report {

ClassList matchRoster(Analysis& a, std::optional<Roster> roster) {
    ClassList list;
    if (!roster) return list;
    QHash<QString, int> entryOf;
    for (std::size_t e = 0; e < roster->entries.size(); ++e)
        entryOf.insert(matchKey(roster->entries[e].number), static_cast<int>(e));
    std::vector<bool> seen(roster->entries.size(), false);
    for (std::size_t k = 0; k < a.students.size(); ++k) {
        StudentResult& st = a.students[k];
        const auto found = entryOf.constFind(matchKey(st.id));
        // An empty number is turned away before the lookup result counts, so a sheet without a
        // number never takes an entry of the list.
        if (st.id.isEmpty() || found == entryOf.constEnd()) {
            list.notOnList.push_back(static_cast<int>(k));
            continue;
        }
        const RosterEntry& e = roster->entries[static_cast<std::size_t>(*found)];
        st.rosterEntry = *found;
        seen[static_cast<std::size_t>(*found)] = true;
        if (!e.name.isEmpty()) st.name = e.name;
        if (!e.klass.isEmpty()) st.klass = e.klass;
    }
    for (std::size_t e = 0; e < seen.size(); ++e)
        if (!seen[e]) list.missing.push_back(static_cast<int>(e));
    // The roster is moved only now, since the loops above still read its entries.
    list.roster = std::move(roster);
    return list;
}

std::vector<ClassFigures> classFigures(const Analysis& a, const ClassList& list) {
    struct Gathered {
        ClassFigures figures;
        std::vector<double> score, net;
        std::vector<std::vector<double>> right, subjectNet;
    };
    const std::size_t subjects = a.subjects.size();
    QHash<QString, Gathered> classes;
    // The reference lasts only until the next insertion, which may move the hash's values, so it
    // has to be used up before this is called again.
    const auto of = [&](const QString& name) -> Gathered& {
        auto found = classes.find(name);
        if (found == classes.end()) {
            found = classes.insert(name, Gathered{});
            found->figures.name = name;
            found->right.resize(subjects);
            found->subjectNet.resize(subjects);
        }
        return *found;
    };
    bool anyClass = false;
    if (list.roster)
        for (const RosterEntry& e : list.roster->entries) {
            ++of(e.klass).figures.listed;
            anyClass = anyClass || !e.klass.isEmpty();
        }
    for (int e : list.missing)
        ++of(list.roster->entries[static_cast<std::size_t>(e)].klass).figures.missing;
    for (const StudentResult& st : a.students) {
        Gathered& g = of(st.klass);
        anyClass = anyClass || !st.klass.isEmpty();
        ++g.figures.sheets;
        g.score.push_back(st.score);
        g.net.push_back(st.net);
        for (std::size_t k = 0; k < subjects; ++k) {
            const Counts& c = st.subjects[k];
            g.right[k].push_back(c.right);
            g.subjectNet[k].push_back(netOf(c, a.netDivisor));
        }
    }
    std::vector<ClassFigures> out;
    if (!anyClass) return out;
    // In natural order, the students without a class last; the order is found once.
    QStringList names = classes.keys();
    std::sort(names.begin(), names.end(), [](const QString& x, const QString& y) {
        // The nameless class goes after the others, and two empty names compare as equal, which
        // std::sort needs: ("9A", "") is true, ("", "9A") and ("", "") are false.
        if (x.isEmpty() || y.isEmpty()) return y.isEmpty() && !x.isEmpty();
        return classBefore(x, y);
    });
    for (const QString& name : names) {
        Gathered& g = classes[name];
        g.figures.score = summarize(std::move(g.score));
        // Without a divisor the net summary stays at its defaults, while the subject nets below
        // are filled either way.
        if (a.netDivisor > 0) g.figures.net = summarize(std::move(g.net));
        for (std::size_t k = 0; k < subjects; ++k) {
            g.figures.subjectRight.push_back(summarize(std::move(g.right[k])));
            g.figures.subjectNet.push_back(summarize(std::move(g.subjectNet[k])));
        }
        out.push_back(std::move(g.figures));
    }
    return out;
}

}  // namespace varnel::report
