/*
 * Computes the group's figures from plain numbers, with no state kept between calls. kr20 and
 * pointBiserial take the spread of the raw scores, which summarize yields as variance() and sd.
 */
#include "report/statistics.h"

#include <algorithm>
#include <cmath>

namespace varnel::report {

Summary summarize(std::vector<double> values) {
    Summary s;
    if (values.empty()) return s;
    const auto n = values.size();
    s.count = static_cast<int>(n);
    std::sort(values.begin(), values.end());
    s.lowest = values.front();
    s.highest = values.back();
    // For 1, 2, 3, 4 this gives (2 + 3) / 2 = 2.5.
    s.median = n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    double sum = 0;
    for (double v : values) sum += v;
    s.mean = sum / static_cast<double>(n);
    double squares = 0;
    for (double v : values) squares += (v - s.mean) * (v - s.mean);
    s.sd = std::sqrt(squares / static_cast<double>(n));
    return s;
}

std::optional<double> kr20(const std::vector<double>& shareRight, double variance) {
    const auto k = static_cast<double>(shareRight.size());
    // Written as !(x > limit) so that NaN is refused too.
    if (k < 2 || !(variance > 1e-12)) return std::nullopt;
    double pq = 0;
    for (double p : shareRight) pq += p * (1 - p);
    return k / (k - 1) * (1 - pq / variance);
}

std::optional<double> pointBiserial(const ItemSums& sums, double sd) {
    // These bounds keep both divisors below, right and n - right, above zero.
    if (sums.right <= 0 || sums.right >= sums.count || !(sd > 1e-12)) return std::nullopt;
    const double n = sums.count;
    const double p = sums.right / n;
    const double meanRight = sums.rightSum / sums.right;
    const double meanOthers = (sums.scoreSum - sums.rightSum) / (n - sums.right);
    // Scores 4, 3, 2, 1 with the first two right: (3.5 - 1.5) / 1.118 * 0.5 = 0.894.
    return (meanRight - meanOthers) / sd * std::sqrt(p * (1 - p));
}

}  // namespace varnel::report
