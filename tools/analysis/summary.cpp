#include "summary.h"

#include "platform/screen_hash.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>

namespace analysis {

namespace {

using Json = nlohmann::ordered_json;

double seconds(platform::Micros t) { return static_cast<double>(t.count()) / 1e6; }

template <typename T> Json orNull(const std::optional<T>& value) {
    return value ? Json(*value) : Json(nullptr);
}

// Trip lengths by entry and exit side, as "1-2".
Json movementsBySides(const Analysis& a) {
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
    for (int from = 1; from <= sideCount; ++from) {
        for (int to = 1; to <= sideCount; ++to) {
            const Movement* m = movementOf(from, to);
            if (m == nullptr) continue;
            const Lengths& l = by[static_cast<std::size_t>(m->index)];
            const double n = static_cast<double>(l.trips);
            const bool any = l.trips > 0;
            out[std::to_string(from) + "-" + std::to_string(to)] = {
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
    const double simulated = seconds(run.simulated);

    long entered = 0;
    for (const long n : a.entered())
        entered += n;

    Json laneMax = Json::object();
    for (std::size_t i = 0; i < 4; ++i)
        for (std::size_t j = 0; j < 2; ++j)
            laneMax["queue_" + std::to_string(i) + "_" + std::to_string(j)] =
                a.laneCounterMax()[i][j];

    std::array<long, sideCount> tripsFrom{};
    for (const Trip& t : a.trips())
        ++tripsFrom[static_cast<std::size_t>(t.movement->approach - 1)];
    Json perHour = Json::object();
    for (int side = 1; side <= sideCount; ++side) {
        const long trips = tripsFrom[static_cast<std::size_t>(side - 1)];
        perHour[std::string(sideName(side))] =
            simulated > 0 ? Json(static_cast<double>(trips) * 3600.0 / simulated) : Json(nullptr);
    }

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
        {"frame_hash", platform::frameHashText(run.frameHash)},
    };
    return summary.dump(2) + "\n";
}

} // namespace analysis
