/*
 * Turns plain numbers into the summary's statistics and gives an empty result where the input
 * supports none. Both percentile functions pick an existing value instead of interpolating: one by
 * rank in a list, the other by adding up the time spent at each value.
 */
#include "measures.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace analysis {

namespace {

// Nearest rank, 1-based, of `percent` % of n.
std::int64_t rankOf(std::int64_t n, int percent) {
    // Adding 99 rounds the division up: for n = 5, 50 % gives 349 / 100 = 3 and 95 % gives 574 /
    // 100 = 5.
    return std::max<std::int64_t>(1, (n * percent + 99) / 100);
}

} // namespace

std::optional<double> percentile(std::vector<double> values, int percent) {
    if (values.empty()) return std::nullopt;
    const auto n = static_cast<std::int64_t>(values.size());
    const auto at = values.begin() + (rankOf(n, percent) - 1);
    // Puts the wanted rank in place without a full sort; it reorders `values`, which is the
    // function's own copy.
    std::nth_element(values.begin(), at, values.end());
    return *at;
}

std::optional<int> weightedPercentile(std::span<const std::int64_t> weightAtValue, int percent) {
    const std::int64_t total =
        std::accumulate(weightAtValue.begin(), weightAtValue.end(), std::int64_t{0});
    if (total <= 0) return std::nullopt;
    std::int64_t below = 0;
    for (std::size_t value = 0; value < weightAtValue.size(); ++value) {
        // With weights 0, 30, 70 and 50 %, value 1 reaches 3000 of the 5000 needed and value 2
        // reaches 10000, so the result is 2. The test below > 0 keeps percent 0 from choosing a
        // value at which no time was spent.
        below += weightAtValue[value];
        // below / total >= percent / 100, in integers.
        if (below * 100 >= total * percent && below > 0) return static_cast<int>(value);
    }
    return static_cast<int>(weightAtValue.size()) - 1;
}

char levelOfService(double d) {
    if (d <= 10) return 'A';
    if (d <= 20) return 'B';
    if (d <= 35) return 'C';
    if (d <= 55) return 'D';
    if (d <= 80) return 'E';
    return 'F';
}

Estimate websterDelay(double c, double lambda, double x, double q) {
    // Both guards are written as negations so that a NaN is turned away too.
    if (!(q > 0)) return {std::nullopt, "no arrivals"};
    if (!(x < 1)) return {std::nullopt, "degree of saturation at or above 1"};
    const double uniform = c * (1 - lambda) * (1 - lambda) / (2 * (1 - lambda * x));
    const double random = x * x / (2 * q * (1 - x));
    const double correction = 0.65 * std::cbrt(c / (q * q)) * std::pow(x, 2 + 5 * lambda);
    return {uniform + random - correction, {}};
}

} // namespace analysis
