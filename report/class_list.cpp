#include "report/class_list.h"

#include <QHash>
#include <algorithm>
#include <map>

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
    const auto byName = [](const QString& x, const QString& y) {
        if (x.isEmpty() || y.isEmpty()) return y.isEmpty() && !x.isEmpty();
        return classBefore(x, y);
    };
    std::map<QString, Gathered, decltype(byName)> classes(byName);
    const auto of = [&](const QString& name) -> Gathered& {
        Gathered& g = classes[name];
        g.figures.name = name;
        g.right.resize(subjects);
        g.subjectNet.resize(subjects);
        return g;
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
    for (auto& [name, g] : classes) {
        g.figures.score = summarize(std::move(g.score));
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
