/*
 * Writes the run's figures as JSON text. summaryJson() counts entries, trips per side and lane
 * maxima itself, calls summarize() once for the measures, and lets one helper per block turn them
 * into objects. Absent figures become null, so the keys stay the same whatever the run has
 * produced, and a reason stands beside a missing letter or Webster delay. The ordered JSON type
 * keeps keys in the order of insertion, which makes the order of statements and list entries here
 * part of the output format.
 */
#include "summary.h"

#include "platform/screen_hash.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>

namespace analysis {

namespace {

using Json = nlohmann::ordered_json;

double seconds(platform::Micros t) { return static_cast<double>(t.count()) / 1e6; }

// Tests whether a value is present, not what it is, so a measured 0 is written as 0.
template <typename T> Json orNull(const std::optional<T>& value) {
    return value ? Json(*value) : Json(nullptr);
}

// An empty reason means there is nothing to explain. The copy into a string gives the JSON value
// its own text.
Json reasonOrNull(std::string_view reason) {
    return reason.empty() ? Json(nullptr) : Json(std::string(reason));
}

Json delayJson(const DelayFigures& d) {
    // The letter is a char, which JSON would store as a number, hence the one-character string.
    // The letter and its reason are never both set.
    return {
        {"trips", d.trips},
        {"mean_s", orNull(d.meanSeconds)},
        {"p50_s", orNull(d.p50Seconds)},
        {"p95_s", orNull(d.p95Seconds)},
        {"max_s", orNull(d.maxSeconds)},
        {"stops_per_vehicle", orNull(d.stopsPerVehicle)},
        {"los", d.los ? Json(std::string(1, *d.los)) : Json(nullptr)},
        {"los_reason", d.los ? Json(nullptr) : reasonOrNull(d.losReason)},
    };
}

Json delayBlock(const Summary& s) {
    // Starts as an explicit object, because a default Json is null and would be written that way
    // if nothing were added.
    Json approaches = Json::object();
    for (int side = 1; side <= sideCount; ++side)
        approaches[std::string(sideName(side))] =
            delayJson(s.approaches[static_cast<std::size_t>(side - 1)]);
    Json byMovement = Json::object();
    for (const Movement& m : movements()) {
        Json entry = {{"kind", std::string(kindName(m.kind))}, {"lane", m.lane}};
        // Merges the delay figures into the same object after kind and lane, instead of nesting
        // them one level deeper.
        entry.update(delayJson(s.movements[static_cast<std::size_t>(m.index)]));
        byMovement[std::string(m.name)] = entry;
    }
    return {
        {"crossing", delayJson(s.crossing)}, {"approaches", approaches}, {"movements", byMovement}};
}

// By approach, then "lane_0" and "lane_1".
template <typename Entry> Json byLane(Entry entry) {
    // Calls `entry` with each lane's index and files the result under its approach; indexing with
    // a new key creates the inner object on the way. Lanes of one approach thus end up side by
    // side.
    Json out = Json::object();
    for (int lane = 0; lane < laneCount; ++lane)
        out[std::string(sideName(laneApproach(lane)))]
           ["lane_" + std::to_string(laneOfIndex(lane))] = entry(static_cast<std::size_t>(lane));
    return out;
}

Json queuesBlock(const Summary& s) {
    // The return type is spelled out because a braced list alone gives a lambda no type to deduce;
    // as Json, the list of key and value pairs becomes an object.
    return byLane([&](std::size_t lane) -> Json {
        const QueueFigures& q = s.queues[lane];
        return {
            {"p50_cars", orNull(q.p50Cars)},
            {"p95_cars", orNull(q.p95Cars)},
            {"max_cars", orNull(q.maxCars)},
            {"cycle_max_p95_cars", orNull(q.cycleMaxP95Cars)},
            {"back_of_queue_max_px", orNull(q.backOfQueueMaxPx)},
            {"back_of_queue_cycle_max_p95_px", orNull(q.backOfQueueCycleMaxP95Px)},
        };
    });
}

Json signalPlanBlock(const SignalPlanFigures& p) {
    Json groups = Json::object();
    for (int g = 0; g < groupCount; ++g) {
        const GroupFigures& f = p.groups[static_cast<std::size_t>(g)];
        // The groups appear in the order of their index, under the text groupName() gives for it.
        groups[std::string(groupName(g))] = {
            {"green_ratio", orNull(f.greenRatio)},
            {"effective_green_s", orNull(f.effectiveGreenSeconds)},
        };
    }
    return {
        {"cycles", p.cycles},
        {"cycle_min_s", orNull(p.cycleMinSeconds)},
        {"cycle_mean_s", orNull(p.cycleMeanSeconds)},
        {"cycle_max_s", orNull(p.cycleMaxSeconds)},
        {"groups", groups},
    };
}

Json saturationBlock(const Summary& s) {
    return byLane([&](std::size_t lane) -> Json {
        const SaturationFigures& f = s.saturation[lane];
        return {
            {"departures_measured", f.departuresMeasured},
            {"headway_s", orNull(f.headwaySeconds)},
            {"flow_vph", orNull(f.flowVph)},
        };
    });
}

Json theoryBlock(const Summary& s) {
    Json byMovement = Json::object();
    for (const Movement& m : movements()) {
        const TheoryFigures& t = s.theory[static_cast<std::size_t>(m.index)];
        // x and the Webster delay can differ in presence: at or above saturation x is known while
        // the delay is null and the reason says why. An infinite x is written as null, since JSON
        // has no such number.
        byMovement[std::string(m.name)] = {
            {"lane", m.lane},
            {"q_vph", t.qVph},
            {"green_ratio", orNull(t.greenRatio)},
            {"saturation_flow_vph", orNull(t.saturationFlowVph)},
            {"x", orNull(t.x)},
            {"webster_delay_s", orNull(t.webster.value)},
            {"webster_reason", reasonOrNull(t.webster.reason)},
            {"measured_delay_s", orNull(t.measuredDelaySeconds)},
        };
    }
    // Webster's formula is fed the mean cycle, so that length is given once for all movements.
    return {{"cycle_s", orNull(s.signalPlan.cycleMeanSeconds)}, {"movements", byMovement}};
}

// Trip lengths by movement, named as everywhere in the summary ("west-south").
Json movementsBySides(const Analysis& a) {
    // Sums and maxima are gathered in one pass over the trips; the means are formed on output.
    // Trips of 120 and 180 frames give frames = 300, a mean of 150 and a maximum of 180.
    struct Lengths {
        long trips = 0;
        std::int64_t frames = 0, maxFrames = 0;
        platform::Micros time{0}, maxTime{0};
    };
    std::array<Lengths, movementCount> by{};
    for (const Trip& t : a.trips()) {
        Lengths& l = by[static_cast<std::size_t>(t.movement->index)];
        ++l.trips;
        l.frames += t.frames();
        l.maxFrames = std::max(l.maxFrames, t.frames());
        l.time += t.travel();
        l.maxTime = std::max(l.maxTime, t.travel());
    }
    Json out = Json::object();
    // Walks the pairs of sides rather than the trips, so the order is fixed and a movement without
    // trips still gets its entry. Pairs for which movementOf() finds no movement are left out.
    for (int from = 1; from <= sideCount; ++from) {
        for (int to = 1; to <= sideCount; ++to) {
            const Movement* m = movementOf(from, to);
            if (m == nullptr) continue;
            const Lengths& l = by[static_cast<std::size_t>(m->index)];
            const double n = static_cast<double>(l.trips);
            // Without trips the mean would be 0 / 0 and the maximum a misleading 0, so all four
            // lengths become null while trips stays 0.
            const bool any = l.trips > 0;
            out[std::string(m->name)] = {
                {"trips", l.trips},
                {"mean_frames", any ? Json(static_cast<double>(l.frames) / n) : Json(nullptr)},
                {"max_frames", any ? Json(l.maxFrames) : Json(nullptr)},
                {"mean_s", any ? Json(seconds(l.time) / n) : Json(nullptr)},
                {"max_s", any ? Json(seconds(l.maxTime)) : Json(nullptr)},
            };
        }
    }
    return out;
}

} // namespace

std::string summaryJson(const RunInfo& run, const Analysis& a) {
    // The hourly counts below divide by this time, while summarize() uses the clock of the
    // Analysis; the caller has to pass a matching pair for the rates to agree.
    const double simulated = seconds(run.simulated);

    long entered = 0;
    for (const long n : a.entered())
        entered += n;

    Json laneMax = Json::object();
    // The bounds 4 and 2 are those of the simulation's own lane counters, and the keys carry its
    // indices, not the side names used elsewhere.
    for (std::size_t i = 0; i < 4; ++i)
        for (std::size_t j = 0; j < 2; ++j)
            laneMax["queue_" + std::to_string(i) + "_" + std::to_string(j)] =
                a.laneCounterMax()[i][j];

    // Trips are credited to the side the car came from, not the one it left by.
    std::array<long, sideCount> tripsFrom{};
    for (const Trip& t : a.trips())
        ++tripsFrom[static_cast<std::size_t>(t.movement->approach - 1)];
    Json perHour = Json::object();
    for (int side = 1; side <= sideCount; ++side) {
        const long trips = tripsFrom[static_cast<std::size_t>(side - 1)];
        // 25 trips in 1800 s are written as 50 per hour; a run of no length gives null instead of
        // a division by zero.
        perHour[std::string(sideName(side))] =
            simulated > 0 ? Json(static_cast<double>(trips) * 3600.0 / simulated) : Json(nullptr);
    }

    const Summary measures = summarize(a);
    // The keys are written in the order of this list; frame_hash stays at the end.
    const Json summary = {
        {"seed", run.seed},
        {"frames", run.frames},
        {"simulated_seconds", simulated},
        {"cars_entered", entered},
        {"trips_completed", a.trips().size()},
        {"movements", movementsBySides(a)},
        {"lane_max", laneMax},
        {"phase_changes", a.phaseChanges()},
        {"vehicles_per_hour", perHour},
        {"delay", delayBlock(measures)},
        {"queues", queuesBlock(measures)},
        {"signal_plan", signalPlanBlock(measures.signalPlan)},
        {"saturation", saturationBlock(measures)},
        {"theory", theoryBlock(measures)},
        {"frame_hash", platform::frameHashText(run.frameHash)},
    };
    return summary.dump(2) + "\n";
}

} // namespace analysis
