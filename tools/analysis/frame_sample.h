#pragma once

#include "platform/clock.h"
#include "shell/shell.h"

#include <array>
#include <cstdint>

namespace analysis {

// One car's state at a frame boundary.
struct CarSample {
    std::int16_t eta = 0;
    std::int16_t dir1 = 0;
    std::int16_t dir2 = 0;
    std::int16_t vari = 0;
    std::int16_t origoX = 0;
    std::int16_t origoY = 0;
    std::int16_t angle = 0;
    std::int16_t stage = 0;
    std::int16_t rad = 0;
    std::int16_t moveAgain = 0;
    std::int16_t sCounter = 0;
    bool signal_r = false;
    bool signal_l = false;
};

// The six signal groups (-1 red, 1 red and amber, 2 green, 3 amber).
struct SignalGroups {
    int west_to_north = 0;
    int west_to_east = 0;
    int west_to_south = 0;
    int south_to_west = 0;
    int south_to_north = 0;
    int south_to_east = 0;
    bool operator==(const SignalGroups&) const = default;
};

// The whole simulation state at a frame boundary: frame 0 is the state after the cars are
// created, frame k the state at the end of the k-th frame. A plain value, so that callers
// can keep the last few in a ring.
struct FrameSample {
    std::int64_t frame = 0;
    platform::Micros clock{0}; // virtual time since the start
    int lkm = 0;               // cars on the road in that frame; 0 in frame 0
    int qWait = 0;
    SignalGroups signals;
    std::array<std::array<std::int16_t, 2>, 4> queue{}; // the lane counters queue[i][j]
    std::array<CarSample, maxCars> cars{};
    int carCount = 0; // cars held in `cars`: maxCars inside the frame loop, 0 outside it
};

// Reads the running system (globals and loopView()). Call from a frame observer.
FrameSample sampleFrame(std::int64_t frame, platform::Micros clock);

} // namespace analysis
