#pragma once

// The textbook formulas and statistics behind the summary, on plain numbers.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace analysis {

// Percentiles by nearest rank: the smallest value with at least `percent` % of the values at
// or below it, that is the value of rank ceil(percent / 100 * n) in ascending order (rank 1
// for percent 0). Always one of the values; the median is percentile 50, the lower of the two
// middle values for an even count. Nothing for no values.
std::optional<double> percentile(std::vector<double> values, int percent);

// The same over a distribution given as the weight (time) spent at each value 0, 1, 2, ...:
// the smallest value at or below which at least `percent` % of the total weight lies.
std::optional<int> weightedPercentile(std::span<const std::int64_t> weightAtValue, int percent);

// Level of service of a signalised intersection by mean control delay per vehicle (HCM 6th
// edition): A up to 10 s, B up to 20, C up to 35, D up to 55, E up to 80, F above. A boundary
// belongs to the better letter.
char levelOfService(double meanDelaySeconds);

// An estimate, or the reason there is none.
struct Estimate {
    std::optional<double> value;
    std::string_view reason; // empty with a value
};

// Webster's mean delay per vehicle in seconds for a cycle of `cycleSeconds`, green ratio
// lambda = g/C, degree of saturation x and arrival flow q in vehicles per second:
// c(1 - lambda)^2 / (2(1 - lambda x)) + x^2 / (2q(1 - x)) - 0.65 (c / q^2)^(1/3) x^(2 + 5 lambda).
// None for x at or above 1 (oversaturated: the formula has no steady state) or q = 0.
Estimate websterDelay(double cycleSeconds, double greenRatio, double x, double q);

} // namespace analysis
