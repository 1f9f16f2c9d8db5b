// crossing-bench: every benchmark in one run, then the ratios the targets are stated in.

#include "ratio_reporter.h"

#include <benchmark/benchmark.h>

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    bench::RatioReporter reporter({
        {"BM_BusyFrame", "BM_ClearScreen", "whole-screen clears per busy frame", 5.0},
        {"BM_ReferenceCalcX", "BM_CalcX", "calcX: long double time over ours", 0.0},
        {"BM_ReferenceCalcY", "BM_CalcY", "calcY: long double time over ours", 0.0},
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
