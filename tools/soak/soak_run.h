#pragma once

#include "trip_watch.h"

#include "platform/clock.h"

#include <cstdint>
#include <filesystem>
#include <functional>

namespace soak {

// The longest trip a car may take, from entering the road to leaving it: 125 s of program
// time (derived in soak_run.cpp).
platform::Micros defaultTripLimit();

struct SoakOptions {
    std::uint32_t seed = 1; // the virtual clock's start, in seconds
    std::int64_t frames = 20'000;
    int screenEvery = 1;   // frames between screen checks
    int traceFrames = 300; // frames of trace kept for a failure report
    std::filesystem::path outDir = ".";
    TripWatch::Limits limits{defaultTripLimit()};
    // Called with every frame's sample after its checks, for tests that watch the run too.
    std::function<void(const analysis::FrameSample&)> eachFrame;
};

// What one seed's run found. Trivially copyable: a child process hands it to its parent.
struct SoakResult {
    std::uint32_t seed = 0;
    std::int64_t framesRun = 0;
    bool failed = false;
    std::int64_t failedFrame = 0;
    long trips = 0;
    long entered = 0;
    std::int64_t longestTripFrames = 0;
    platform::Micros longestTrip{0};
    std::int64_t longestStopFrames = 0;
    long cycles = 0;
    platform::Micros shortestCycle{0};
    platform::Micros longestCycle{0};
    platform::Micros longestFrame{0};
    platform::Micros simulated{0};
    char message[768] = {}; // the failure, and where its screen and trace were written
};

// Runs the program headless from `options.seed`, from the system's state of a fresh process,
// and checks every frame; stops at the first failure and writes its screen (PNG) and the last
// frames of its trace (CSV) into outDir.
SoakResult soakSeed(const SoakOptions& options);

} // namespace soak
