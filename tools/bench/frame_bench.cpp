// One frame of the busy crossing: the program's own start-up and frame loop on a headless
// screen and a virtual clock, timed frame by frame once most cars are on the road.

#include "platform/headless_rig.h"
#include "platform/platform.h"
#include "shell/shell.h"

#include <benchmark/benchmark.h>

#include <ctime>

namespace {

constexpr std::time_t busySeed = 1; // the virtual clock's start, which seeds the random source
// After this many frames some 23 of the 30 cars are on the road, and stay so on average.
constexpr long warmUpFrames = 3000;

void BM_BusyFrame(benchmark::State& state) {
    resetSystemState();
    const platform::HeadlessRig rig = platform::installHeadless(busySeed);
    long boundaries = 0, timed = 0, carsOnRoad = 0;
    // Frame boundaries follow each frame: the time between two KeepRunning calls is a frame.
    platform::setFrameObserver([&] {
        if (++boundaries <= warmUpFrames) return;
        if (timed > 0) carsOnRoad += loopView().lkm;
        if (state.KeepRunning()) {
            ++timed;
            return;
        }
        rig.display.pressKey();
    });
    crossingMain();
    platform::setFrameObserver(nullptr);
    state.counters["cars"] =
        timed > 0 ? static_cast<double>(carsOnRoad) / static_cast<double>(timed) : 0.0;
}

} // namespace

BENCHMARK(BM_BusyFrame)->Unit(benchmark::kMicrosecond);
