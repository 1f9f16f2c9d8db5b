#pragma once

#include "analysis.h"

#include "platform/clock.h"

#include <cstdint>
#include <string>

namespace analysis {

// What identifies a run, for the summary.
struct RunInfo {
    std::uint32_t seed = 0;
    std::int64_t frames = 0;
    platform::Micros simulated{0};
    std::uint64_t frameHash = 0;
};

// The summary as JSON text (two-space indent, keys in a fixed order, ends with a newline):
// seed, frames, simulated_seconds, cars_entered, trips_completed, movements ("1-2" ...: trips,
// mean_frames, max_frames, mean_s, max_s), lane_max, phase_changes, vehicles_per_hour (west,
// south, east, north: completed trips of the cars from that side per simulated hour),
// frame_hash.
std::string summaryJson(const RunInfo& run, const Analysis& analysis);

} // namespace analysis
