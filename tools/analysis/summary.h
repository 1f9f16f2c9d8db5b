#pragma once

// The run's figures in one place: delays and level of service, queues, the signal plan,
// saturation flows and Webster's delay beside the measured one; and the summary file.

#include "analysis.h"
#include "measures.h"

#include "platform/clock.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace analysis {

// The usual analysis period: shorter runs get their delays but no letters.
constexpr double analysisPeriodSeconds = 900;

// Control delay over a set of completed trips.
struct DelayFigures {
    long trips = 0;
    std::optional<double> meanSeconds, p50Seconds, p95Seconds, maxSeconds;
    std::optional<double> stopsPerVehicle;
    std::optional<char> los;
    std::string_view losReason; // why there is no letter
};

// A lane's queue: over time (each boundary's queue weighted by the frame that ended there)
// and per complete cycle.
struct QueueFigures {
    std::optional<int> p50Cars, p95Cars, maxCars;
    std::optional<int> cycleMaxP95Cars;
    std::optional<int> backOfQueueMaxPx, backOfQueueCycleMaxP95Px;
};

struct GroupFigures {
    std::optional<double> greenRatio;            // effective green / cycle over complete cycles
    std::optional<double> effectiveGreenSeconds; // per complete cycle
};

struct SignalPlanFigures {
    long cycles = 0;
    std::optional<double> cycleMinSeconds, cycleMeanSeconds, cycleMaxSeconds;
    std::array<GroupFigures, groupCount> groups{};
};

struct SaturationFigures {
    long departuresMeasured = 0; // headways from the fourth queued car on
    std::optional<double> headwaySeconds;
    std::optional<double> flowVph; // 3600 / headway
};

// Webster's delay beside the measured one, for one movement.
struct TheoryFigures {
    double qVph = 0; // cars entering per hour
    std::optional<double> greenRatio;
    std::optional<double> saturationFlowVph; // of its lane
    std::optional<double> x;                 // q / (g/C s)
    Estimate webster;
    std::optional<double> measuredDelaySeconds;
};

struct Summary {
    double simulatedSeconds = 0;
    DelayFigures crossing;
    std::array<DelayFigures, sideCount> approaches{};
    std::array<DelayFigures, movementCount> movements{};
    std::array<QueueFigures, laneCount> queues{};
    SignalPlanFigures signalPlan;
    std::array<SaturationFigures, laneCount> saturation{};
    std::array<TheoryFigures, movementCount> theory{};
};

// Everything at once, as far as the run has come. Sorts the trips' delays.
Summary summarize(const Analysis& analysis);

// What identifies a run, for the summary.
struct RunInfo {
    std::uint32_t seed = 0;
    std::int64_t frames = 0;
    platform::Micros simulated{0};
    std::uint64_t frameHash = 0;
};

// The summary as JSON text (two-space indent, keys in a fixed order, ends with a newline):
// seed, frames, simulated_seconds, cars_entered, trips_completed, movements ("west-south" ...:
// trips, mean_frames, max_frames, mean_s, max_s), lane_max, phase_changes, vehicles_per_hour
// (west, south, east, north: completed trips of the cars from that side per simulated hour),
// then the measures of summarize(): delay, queues, signal_plan, saturation, theory; frame_hash
// last.
std::string summaryJson(const RunInfo& run, const Analysis& analysis);

} // namespace analysis
