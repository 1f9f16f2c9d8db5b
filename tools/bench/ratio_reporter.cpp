/*
 * Keeps one CPU time per benchmark name while runs are reported, then prints quotients of those
 * times at the end. ReportRuns fills cpuSeconds_ and Finalize reads it, so a ratio can pair
 * benchmarks whatever order they ran in. targetsMet_ starts true and turns false once a ratio
 * exceeds its limit.
 */
#include "ratio_reporter.h"

#include <cstdio>
#include <ostream>

namespace bench {

void RatioReporter::ReportRuns(const std::vector<Run>& reports) {
    ConsoleReporter::ReportRuns(reports);
    for (const Run& run : reports) {
        if (run.error_occurred) continue;
        // With repetitions, the median stands for the benchmark; otherwise its one run.
        const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
        if (run.run_type == Run::RT_Aggregate && !median) continue;
        const std::string name = run.run_name.str();
        if (!median && run.repetitions > 1) continue;
        // Dividing by the unit's multiplier gives seconds, so benchmarks with different units
        // compare: 250 microseconds become 250 / 1e6 = 0.00025.
        cpuSeconds_[name] =
            run.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
    }
}

void RatioReporter::Finalize() {
    std::ostream& out = GetOutputStream();
    out << "\nRatios of CPU time per iteration in this run:\n";
    for (const Ratio& r : ratios_) {
        const auto num = cpuSeconds_.find(r.numerator);
        const auto den = cpuSeconds_.find(r.denominator);
        // A benchmark that did not run has no entry; its ratio then leaves targetsMet_ as it was.
        if (num == cpuSeconds_.end() || den == cpuSeconds_.end() || den->second <= 0.0) {
            out << "  " << r.numerator << " / " << r.denominator << ": not measured\n";
            continue;
        }
        const double ratio = num->second / den->second;
        char figure[32];
        std::snprintf(figure, sizeof figure, "%.2f", ratio);
        out << "  " << r.numerator << " / " << r.denominator << " = " << figure << "  "
            << r.meaning;
        if (r.limit > 0.0) {
            const bool met = ratio <= r.limit;
            targetsMet_ = targetsMet_ && met;
            out << " (target <= " << r.limit << ": " << (met ? "met" : "MISSED") << ")";
        }
        out << "\n";
    }
    out.flush();
}

} // namespace bench
