#pragma once

// Console output of Google Benchmark plus, at the end, the ratios between benchmarks of the
// same run that the targets are stated in (a busy frame against whole-screen clears, the
// long double polar helpers against ours). Ratios of one run hold on a noisy machine where
// absolute times do not.

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace bench {

struct Ratio {
    std::string numerator; // benchmark names
    std::string denominator;
    std::string meaning; // printed after the figure
    double limit = 0.0;  // the ratio must not exceed it; 0 for none
};

class RatioReporter final : public benchmark::ConsoleReporter {
public:
    // Colours only on a terminal, so that redirected output stays plain text.
    RatioReporter(std::vector<Ratio> ratios, bool colour)
        : ConsoleReporter(colour ? OO_ColorTabular : OO_Tabular), ratios_(std::move(ratios)) {}
    void ReportRuns(const std::vector<Run>& reports) override;
    void Finalize() override;
    // No measured ratio exceeded its limit.
    bool targetsMet() const { return targetsMet_; }

private:
    std::vector<Ratio> ratios_;
    std::map<std::string, double> cpuSeconds_; // per iteration, by benchmark name
    bool targetsMet_ = true;
};

} // namespace bench
