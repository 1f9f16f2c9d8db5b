#pragma once

#include "frame_sample.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace recording {

// Traffic figures gathered from the frame samples of one run, every frame from 0 on in order.
// A car enters in the frame in which its countdown reaches 0 and completes its trip in the
// frame in which it is respawned; a trip's length is the difference, in frames.
class TrafficStats {
public:
    struct Movement {
        long trips = 0;
        std::int64_t totalFrames = 0;
        std::int64_t maxFrames = 0;
        std::optional<double> meanFrames() const;
    };

    void observe(const FrameSample& sample);

    long carsEntered() const { return entered_; }
    long tripsCompleted() const { return trips_; }
    // A frame in which any signal group changed counts as one phase change.
    long phaseChanges() const { return phaseChanges_; }
    // By entry side and exit side, 1 west, 2 south, 3 east, 4 north.
    const Movement& movement(int dir1, int dir2) const;
    // Trips completed by the cars that came in from each side (index dir1 - 1).
    const std::array<long, 4>& tripsFrom() const { return tripsFrom_; }
    // The largest value each lane counter queue[i][j] held in any frame.
    const std::array<std::array<int, 2>, 4>& laneMax() const { return laneMax_; }

private:
    struct Trip {
        std::int64_t entered = -1; // frame, or -1 while the car is not on the road
        int dir1 = 0;
        int dir2 = 0;
    };

    bool started_ = false;
    SignalGroups lastSignals_;
    std::array<std::int16_t, maxCars> lastEta_{};
    std::array<Trip, maxCars> tripByCar_{};
    std::array<std::array<Movement, 4>, 4> movements_{};
    std::array<long, 4> tripsFrom_{};
    std::array<std::array<int, 2>, 4> laneMax_{};
    long entered_ = 0;
    long trips_ = 0;
    long phaseChanges_ = 0;
};

// What identifies a run, for the summary.
struct RunInfo {
    std::uint32_t seed = 0;
    std::int64_t frames = 0;
    platform::Micros simulated{0};
    std::uint64_t frameHash = 0;
};

// The summary as JSON text (two-space indent, keys in a fixed order, ends with a newline):
// seed, frames, simulated_seconds, cars_entered, trips_completed, movements ("1-2" ...: trips,
// mean_frames, max_frames), lane_max, phase_changes, vehicles_per_hour (west, south, east,
// north: completed trips of the cars from that side per simulated hour), frame_hash.
std::string summaryJson(const RunInfo& run, const TrafficStats& stats);

} // namespace recording
