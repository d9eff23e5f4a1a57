#pragma once
// The class list against the sheets: names and classes from the list, who has no sheet,
// which sheets are not on the list, and the figures of every class.

#include <QString>
#include <optional>
#include <vector>

#include "report/analysis.h"
#include "report/roster.h"

namespace varnel::report {

struct ClassList {
    std::optional<Roster> roster;
    std::vector<int> missing;    // entries of the list without a sheet, in list order
    std::vector<int> notOnList;  // students whose number the list does not have
};

// Matches every student's number (the key window) with the list's: a student on it takes
// the list's name (and its class, where the list gives one). Without a list nothing changes.
ClassList matchRoster(Analysis& a, std::optional<Roster> roster);

struct ClassFigures {
    QString name;     // empty: the students without a class
    int listed = 0;   // on the class list
    int sheets = 0;   // scored
    int missing = 0;  // on the list, without a sheet
    Summary score, net;
    std::vector<Summary> subjectRight, subjectNet;  // in the order of Analysis::subjects
};

// One entry a class, in natural order, those without a class last (when there are any);
// empty when no student and no list entry has a class.
std::vector<ClassFigures> classFigures(const Analysis& a, const ClassList& list);

}  // namespace varnel::report
