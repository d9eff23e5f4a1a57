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

// Point-biserial correlation of one question with the raw score, the question counted in the
// score: (mean of those right - mean of the others) / sd * sqrt(p q). Nothing when everyone
// or no one is right, or the scores do not vary.
struct ItemSums {
    int count = 0;        // students who took the question
    int right = 0;        // of them right
    double scoreSum = 0;  // sum of the raw scores of all of them
    double rightSum = 0;  // sum of the raw scores of those right
};
std::optional<double> pointBiserial(const ItemSums& sums, double sd);

}  // namespace varnel::report
