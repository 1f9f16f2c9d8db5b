// calcX and calcY against the long double evaluation they reproduce, one call per iteration.

#include "geometry/polar.h"
#include "geometry/polar_reference.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using Polar = geometry::PolarUse;

// Every (angle, radius) the system passes, cycled through in order.
const std::vector<Polar>& wholeDomain() {
    static const auto uses = geometry::polarUses();
    static const std::vector<Polar> points(uses.begin(), uses.end());
    return points;
}

// Body corners at the axis headings: half of these products lie on an edge of round, so the
// exact evaluation runs. This is what most cars cost in most frames.
const std::vector<Polar>& axisCorners() {
    static const std::vector<Polar> points = [] {
        std::vector<Polar> v;
        for (int heading : {0, 90, 180, 270, 360})
            for (int turn : {-30, 30, 150, 210})
                v.push_back({heading + turn, 14});
        return v;
    }();
    return points;
}

template <int (*calc)(int, int, int)>
void cycle(benchmark::State& state, const std::vector<Polar>& args) {
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(calc(100, args[i].angle, args[i].radius));
        if (++i == args.size()) i = 0;
    }
}

void BM_CalcX(benchmark::State& state) { cycle<calcX>(state, wholeDomain()); }
void BM_CalcY(benchmark::State& state) { cycle<calcY>(state, wholeDomain()); }
void BM_CalcXAxisCorners(benchmark::State& state) { cycle<calcX>(state, axisCorners()); }
void BM_CalcYAxisCorners(benchmark::State& state) { cycle<calcY>(state, axisCorners()); }
void BM_ReferenceCalcX(benchmark::State& state) {
    cycle<geometry::referenceCalcX>(state, wholeDomain());
}
void BM_ReferenceCalcY(benchmark::State& state) {
    cycle<geometry::referenceCalcY>(state, wholeDomain());
}

} // namespace

BENCHMARK(BM_CalcX);
BENCHMARK(BM_CalcY);
BENCHMARK(BM_CalcXAxisCorners);
BENCHMARK(BM_CalcYAxisCorners);
BENCHMARK(BM_ReferenceCalcX);
BENCHMARK(BM_ReferenceCalcY);
