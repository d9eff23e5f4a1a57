#pragma once
// The figures of the report. Variances and standard deviations are those of the whole
// group (divided by N, not N - 1), as classical item analysis takes them.

#include <optional>
#include <vector>

namespace varnel::report {

struct Summary {
    int count = 0;
    double mean = 0, median = 0, sd = 0, lowest = 0, highest = 0;
    double variance() const { return sd * sd; }
};

// Mean, median (the mean of the two middle values for an even count), the standard
// deviation with divisor N, lowest and highest value. All 0 for no values.
Summary summarize(std::vector<double> values);

// Kuder-Richardson 20: k / (k - 1) * (1 - sum p q / variance), p the share right of each of
// the k questions, q = 1 - p, `variance` that of the raw scores (divisor N). Nothing when
// k < 2 or the scores do not vary.
std::optional<double> kr20(const std::vector<double>& shareRight, double variance);

// What one question's correlations need, T being a student's raw score on the scale the
// question is part of and m its mean over the question's students.
struct ItemSums {
    int count = 0;               // students who took the question
    int right = 0;               // of them right
    double rightDeviations = 0;  // sum of T - m over those right
    double squares = 0;          // sum of (T - m)^2 over all of them
};

// The Pearson correlation of the question (1 right, 0 not) with T: the point-biserial,
// (mean of those right - mean of the others) / sd * sqrt(p q). Nothing when everyone or no
// one is right, or T does not vary.
std::optional<double> itemTotal(const ItemSums& sums);
// The same with T less the question itself (the corrected item-total correlation). Nothing
// also when that rest does not vary.
std::optional<double> itemRest(const ItemSums& sums);

// Kelley's upper or lower group: n = 27 % of the N scores, rounded (halves up); the n highest
// (or lowest) scores, the scores tied at the cut sharing the places left equally, so that
// the weights (1 inside, 0 outside, a share at the cut) add up to n. Empty weights and n = 0
// for fewer than two scores.
struct ExtremeGroup {
    int size = 0;
    std::vector<double> weights;  // one per score, in the order given
};
ExtremeGroup extremeGroup(const std::vector<int>& scores, bool upper);

}  // namespace varnel::report
