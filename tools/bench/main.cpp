// crossing-bench: every benchmark in one run, then the ratios the targets are stated in.
// Exit status 1 when a measured ratio misses its target.

#include "ratio_reporter.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    bench::RatioReporter reporter(
        {
            {"BM_BusyFrame", "BM_ClearScreen", "whole-screen clears per busy frame", 3.0},
            {"BM_ReferenceCalcX", "BM_CalcX", "calcX: long double time over ours", 0.0},
            {"BM_ReferenceCalcY", "BM_CalcY", "calcY: long double time over ours", 0.0},
        },
        isatty(STDOUT_FILENO) == 1);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return reporter.targetsMet() ? 0 : 1;
}
