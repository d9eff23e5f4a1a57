/*
 * Computes the report's figures from plain numbers. Where a spread is divided by, it is checked
 * first and nothing is returned if it is too small. Both item correlations start from momentsOf,
 * so they share its conditions and need only the sums, not the single scores.
 */
#include "report/statistics.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace varnel::report {

// Takes its own copy because finding the median reorders the values.
Summary summarize(std::vector<double> values) {
    Summary s;
    if (values.empty()) return s;
    const auto n = values.size();
    s.count = static_cast<int>(n);
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    // Read before nth_element, which moves other values to where these iterators point.
    s.lowest = *low;
    s.highest = *high;
    // The middle value (the upper one of an even count), and below it the lower one.
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(n / 2);
    std::nth_element(values.begin(), middle, values.end());
    // Values before middle are now no larger than it, so their maximum is the lower middle one: 4,
    // 1, 3, 2 gives (2 + 3) / 2 = 2.5.
    s.median = n % 2 == 1 ? *middle : (*std::max_element(values.begin(), middle) + *middle) / 2;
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
    // Written as a negation so that a NaN variance is refused too.
    if (k < 2 || !(variance > 1e-12)) return std::nullopt;
    double pq = 0;
    for (double p : shareRight) pq += p * (1 - p);
    return k / (k - 1) * (1 - pq / variance);
}

namespace {

// Population moments of the question x and of T: var x, var T, cov(x, T).
struct Moments {
    double varX, varT, cov;
};

std::optional<Moments> momentsOf(const ItemSums& s) {
    if (s.right <= 0 || s.right >= s.count) return std::nullopt;
    const double n = s.count;
    const double p = s.right / n;
    // The deviations of T sum to 0, so those of the students who were right are enough for the
    // covariance.
    const Moments m{p * (1 - p), s.squares / n, s.rightDeviations / n};
    if (!(m.varT > 1e-12)) return std::nullopt;
    return m;
}

}  // namespace

std::optional<double> itemTotal(const ItemSums& sums) {
    const auto m = momentsOf(sums);
    if (!m) return std::nullopt;
    return m->cov / std::sqrt(m->varX * m->varT);
}

std::optional<double> itemRest(const ItemSums& sums) {
    const auto m = momentsOf(sums);
    if (!m) return std::nullopt;
    // With the rest being T - x, its variance is var T - 2 cov + var x, and its covariance with x
    // is cov - var x.
    const double varRest = m->varT - 2 * m->cov + m->varX;
    if (!(varRest > 1e-12)) return std::nullopt;
    return (m->cov - m->varX) / std::sqrt(m->varX * varRest);
}

ExtremeGroup extremeGroup(const std::vector<int>& scores, bool upper) {
    ExtremeGroup g;
    const auto count = static_cast<int>(scores.size());
    if (count < 2) return g;
    // Integer rounding: 50 scores give 1400 / 100 = 14, from 13.5.
    g.size = std::max(1, (27 * count + 50) / 100);
    std::vector<int> sorted = scores;
    if (upper)
        std::sort(sorted.begin(), sorted.end(), std::greater<>());
    else
        std::sort(sorted.begin(), sorted.end());
    const int cut = sorted[static_cast<std::size_t>(g.size - 1)];
    const auto inside = [&](int v) { return upper ? v > cut : v < cut; };
    int within = 0, tied = 0;
    for (int v : scores) {
        if (inside(v)) ++within;
        if (v == cut) ++tied;
    }
    // For a size of 3 with scores 9, 7, 7, 7 at the top, one is inside and three tie, so each tied
    // score weighs 2/3.
    const double share = double(g.size - within) / tied;
    g.weights.reserve(scores.size());
    for (int v : scores) g.weights.push_back(inside(v) ? 1.0 : v == cut ? share : 0.0);
    return g;
}

}  // namespace varnel::report
