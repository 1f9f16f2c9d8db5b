#include "soak_run.h"

#include "lane_check.h"
#include "screen_check.h"
#include "signal_check.h"

#include "platform/headless_rig.h"
#include "platform/platform.h"
#include "record/output.h"
#include "record/png_writer.h"
#include "record/trace_writer.h"
#include "shell/shell.h"
#include "signals/signals.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace soak {

namespace {

std::filesystem::path artefact(const SoakOptions& o, std::int64_t frame, const char* extension) {
    return o.outDir /
           ("soak-seed-" + std::to_string(o.seed) + "-frame-" + std::to_string(frame) + extension);
}

// The last frames, oldest first, ending with the failing one.
void writeTrace(const std::filesystem::path& path, const std::vector<analysis::FrameSample>& ring,
                std::int64_t lastFrame) {
    recording::Outputs outputs;
    recording::Output& out = outputs.add("", path.string());
    outputs.open();
    recording::TraceWriter trace(out);
    const auto size = static_cast<std::int64_t>(ring.size());
    const std::int64_t first = lastFrame - size + 1 > 0 ? lastFrame - size + 1 : 0;
    for (std::int64_t f = first; f <= lastFrame; ++f)
        trace.write(ring[static_cast<std::size_t>(f % size)]);
    outputs.commit();
}

} // namespace

// Signals: a car waits at its stop line through at most one red (44 s for the left-turn and
// straight groups, 30 s for right turns) and then its go window (12 s), which is more than
// enough for the at most 7 cars ahead of it in its lane (each starts 20 frames after the one
// ahead, 29 px behind it); an east left-turner's first arc step can round it back onto its
// stop line, good for one more red: at most two cycles, 112 s. Moving: at most 665 steps and
// one 20-frame restart for each car ahead and one at the stop line, 825 frames. A frame lasts
// at most 15 ms (30 cars on the road, 60 polygon fills, no delay): 12.4 s. In all 124.4 s.
platform::Micros defaultTripLimit() { return platform::Micros(125'000'000); }

SoakResult soakSeed(const SoakOptions& options) {
    SoakResult result;
    result.seed = options.seed;
    resetSystemState();
    platform::HeadlessRig rig = platform::installHeadless(static_cast<std::time_t>(options.seed));
    rig.display.pressKeyAfterFrames(options.frames);

    std::vector<analysis::FrameSample> ring(
        static_cast<std::size_t>(std::max(options.traceFrames, 1)));
    std::optional<ScreenCheck> screenCheck;
    SignalWatch signals(static_cast<std::time_t>(options.seed));
    TripWatch trips(options.limits);
    std::int64_t frame = 0;
    std::string failure;

    platform::setFrameObserver([&] {
        if (!failure.empty()) return;
        const analysis::FrameSample& sample = ring[static_cast<std::size_t>(frame) % ring.size()] =
            analysis::sampleFrame(frame, rig.clock.elapsed());
        const platform::Screen& screen = platform::screen();
        std::optional<std::string> problem;
        if (frame == 0) {
            screenCheck.emplace(screen, sample.signals);
            problem = screenCheck->startProblem();
        }
        if (!problem) problem = checkLanes(sample);
        if (!problem) problem = signals.observe(sample, time1);
        const bool screenFrame = frame % options.screenEvery == 0;
        if (!problem && screenFrame) problem = screenCheck->observe(sample, screen);
        if (!problem)
            problem = trips.observe(sample, screen, screenFrame ? &*screenCheck : nullptr);
        if (problem) {
            failure = *problem;
            result.failed = true;
            result.failedFrame = frame;
            rig.display.pressKey();
        }
        if (options.eachFrame) options.eachFrame(sample);
        ++frame;
    });
    crossingMain();
    platform::setFrameObserver(nullptr);

    result.framesRun = frame - 1;
    if (result.failed) {
        std::error_code ignored;
        std::filesystem::create_directories(options.outDir, ignored);
        const auto png = artefact(options, result.failedFrame, ".png");
        const auto csv = artefact(options, result.failedFrame, ".csv");
        std::string written;
        try {
            recording::savePng(png.string(), platform::screen());
            writeTrace(csv, ring, result.failedFrame);
            written = "; screen " + png.string() + ", trace " + csv.string();
        } catch (const recording::FileError& e) {
            written = "; could not write " + e.target() + ": " + e.reason();
        }
        const std::string text = "seed " + std::to_string(options.seed) + " frame " +
                                 std::to_string(result.failedFrame) + ": " + failure + written;
        std::snprintf(result.message, sizeof result.message, "%s", text.c_str());
    }
    result.trips = trips.tripsCompleted();
    result.entered = trips.carsEntered();
    result.longestTripFrames = trips.longestTripFrames();
    result.longestTrip = trips.longestTrip();
    result.longestStopFrames = trips.longestStopFrames();
    result.cycles = signals.cyclesCompleted();
    result.shortestCycle = signals.shortestCycle();
    result.longestCycle = signals.longestCycle();
    result.longestFrame = signals.longestFrame();
    result.simulated = rig.clock.elapsed();
    return result;
}

} // namespace soak
