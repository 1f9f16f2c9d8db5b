#pragma once

#include "crossing.h"

#include "platform/clock.h"

#include <array>
#include <cstdint>
#include <optional>

namespace analysis {

// What a car did in a frame, judged from the boundaries before and after it.
enum class Motion {
    offRoad,      // waiting to enter, or entering in this frame: not a frame of a trip
    moved,        // took its step: position, heading, stage or rad changed, or it respawned
    heldBySignal, // stood on its stop line position while its group showed red or red and amber
    heldByProbe,  // stood because the pixel ahead of it was not black (its wait set anew)
    waiting,      // stood out the wait that follows a hold
};

constexpr bool standing(Motion m) {
    return m == Motion::heldBySignal || m == Motion::heldByProbe || m == Motion::waiting;
}

// Indexes of Trip::standingBy.
constexpr int bySignal = 0, byProbe = 1, byWait = 2;

// One trip of one car: from the frame after the one in which its countdown reaches 0 to the
// frame in which it is respawned, both included. Times are since the start of the run.
struct Trip {
    int car = 0;
    const Movement* movement = nullptr;
    std::int64_t enterFrame = 0; // the first frame of the trip
    std::int64_t exitFrame = 0;  // the frame in which it is respawned; the last one so far
    platform::Micros enter{0};   // the start of the first frame
    platform::Micros exit{0};    // the end of the last frame
    std::int64_t movingFrames = 0;
    std::int64_t standingFrames = 0;
    // Control delay: the summed durations of the standing frames, and its split by reason.
    platform::Micros delay{0};
    std::array<platform::Micros, 3> standingBy{}; // bySignal, byProbe, byWait
    int stops = 0;                                // separate runs of standing frames
    // Its stop line: the end of the frame that brought it onto it, and the start of the frame
    // in which it stepped off (both the same time when it did not stand there).
    std::optional<platform::Micros> stopArrival;
    std::optional<platform::Micros> stopDeparture;
    std::int64_t departureFrame = -1;
    platform::Micros delayBeforeDeparture{0}; // standing time before the step off

    platform::Micros travel() const { return exit - enter; }
    std::int64_t frames() const { return exitFrame - enterFrame + 1; }
    // The time it would have reached its stop line had it never stood: the arrival of an
    // input-output (cumulative arrivals and departures) diagram at the stop line.
    std::optional<platform::Micros> freeArrival() const {
        if (!stopDeparture) return std::nullopt;
        return *stopDeparture - delayBeforeDeparture;
    }
};

// The car's motion in the frame between `before` and `after`; `during` is the signal groups
// the frame's cars saw (those of the boundary before it).
Motion classify(const CarSample& before, const CarSample& after, const SignalGroups& during);

} // namespace analysis
