#pragma once
// Where each student stands: rank and percentile, in the whole batch and in the class, and
// the order the student tables list them in.

#include <QString>
#include <vector>

#include "report/analysis.h"

namespace varnel::report {

// Ranks every student on the net score (with a net divisor) or on the score: rank 1 + the
// number of students ahead, so that ties share a rank ("1, 2, 2, 4"); percentile 100 x (the
// students behind + half of those level, the student included) / N. The same within each
// class for the students that have one.
void rankStudents(Analysis& a);

// The order of the student tables: by net score (ties by line) with a net divisor, else by
// line; grouped by class first when `byClass`, classes in natural order ("9-A" before
// "10-A"), students without a class last.
std::vector<int> studentOrder(const Analysis& a, bool byClass);

// True when class `a` comes before class `b`: numbers by value, letters whatever their case.
bool classBefore(const QString& a, const QString& b);

}  // namespace varnel::report
