/*
 * Gathers traffic figures by comparing each frame sample with the state kept from the sample
 * before it, then formats the totals as JSON. A car's countdown reaching 0 opens a trip and its
 * becoming nonzero again closes it, so the samples must arrive in frame order.
 */
#include "traffic_stats.h"

#include "platform/screen_hash.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>

namespace recording {

std::optional<double> TrafficStats::Movement::meanFrames() const {
    if (trips == 0) return std::nullopt;
    return static_cast<double>(totalFrames) / static_cast<double>(trips);
}

const TrafficStats::Movement& TrafficStats::movement(int dir1, int dir2) const {
    // Sides count from 1 and indexes from 0. A side outside 1 to 4 makes at throw
    // std::out_of_range; side 0 wraps to a huge index and throws too.
    return movements_.at(static_cast<std::size_t>(dir1 - 1)).at(static_cast<std::size_t>(dir2 - 1));
}

void TrafficStats::observe(const FrameSample& s) {
    for (std::size_t i = 0; i < laneMax_.size(); ++i)
        for (std::size_t j = 0; j < 2; ++j)
            laneMax_[i][j] = std::max<int>(laneMax_[i][j], s.queue[i][j]);

    if (started_ && s.signals != lastSignals_) ++phaseChanges_;
    lastSignals_ = s.signals;

    for (std::size_t i = 0; i < static_cast<std::size_t>(s.carCount); ++i) {
        const CarSample& car = s.cars[i];
        // In the first sample neither branch below can run, so a car already on the road then has
        // no entry frame and its current trip is not counted.
        const bool wasWaiting = !started_ || lastEta_[i] != 0;
        Trip& trip = tripByCar_[i];
        if (started_ && wasWaiting && car.eta == 0) {
            ++entered_;
            trip = {s.frame, car.dir1, car.dir2};
        } else if (!wasWaiting && car.eta != 0 && trip.entered >= 0) {
            // Respawned: the trip of the car that entered is over.
            const std::int64_t frames = s.frame - trip.entered;
            // A trip with a side outside 1 to 4 has no place in the tables but still counts in
            // trips_, so the total can exceed the sum over the movements.
            if (trip.dir1 >= 1 && trip.dir1 <= 4 && trip.dir2 >= 1 && trip.dir2 <= 4) {
                Movement& m = movements_[static_cast<std::size_t>(trip.dir1 - 1)]
                                        [static_cast<std::size_t>(trip.dir2 - 1)];
                ++m.trips;
                m.totalFrames += frames;
                m.maxFrames = std::max(m.maxFrames, frames);
                ++tripsFrom_[static_cast<std::size_t>(trip.dir1 - 1)];
            }
            ++trips_;
            trip = {};
        }
        lastEta_[i] = car.eta;
    }
    started_ = true;
}

std::string summaryJson(const RunInfo& run, const TrafficStats& stats) {
    using Json = nlohmann::ordered_json;
    // Microseconds to seconds: 90,000,000 becomes 90.
    const double seconds = static_cast<double>(run.simulated.count()) / 1e6;

    Json movements = Json::object();
    for (int from = 1; from <= 4; ++from) {
        for (int to = 1; to <= 4; ++to) {
            if (from == to) continue;
            const TrafficStats::Movement& m = stats.movement(from, to);
            const auto mean = m.meanFrames();
            movements[std::to_string(from) + "-" + std::to_string(to)] = {
                {"trips", m.trips},
                {"mean_frames", mean ? Json(*mean) : Json(nullptr)},
                {"max_frames", m.trips > 0 ? Json(m.maxFrames) : Json(nullptr)},
            };
        }
    }

    Json laneMax = Json::object();
    for (std::size_t i = 0; i < 4; ++i)
        for (std::size_t j = 0; j < 2; ++j)
            laneMax["queue_" + std::to_string(i) + "_" + std::to_string(j)] = stats.laneMax()[i][j];

    Json perHour = Json::object();
    constexpr const char* sides[4] = {"west", "south", "east", "north"};
    for (std::size_t side = 0; side < 4; ++side) {
        // Scales to one simulated hour: 30 trips in 900 seconds give 30 * 3600 / 900 = 120. A run
        // of zero length gives null instead of a division by zero.
        perHour[sides[side]] =
            seconds > 0 ? Json(static_cast<double>(stats.tripsFrom()[side]) * 3600.0 / seconds)
                        : Json(nullptr);
    }

    const Json summary = {
        {"seed", run.seed},
        {"frames", run.frames},
        {"simulated_seconds", seconds},
        {"cars_entered", stats.carsEntered()},
        {"trips_completed", stats.tripsCompleted()},
        {"movements", movements},
        {"lane_max", laneMax},
        {"phase_changes", stats.phaseChanges()},
        {"vehicles_per_hour", perHour},
        {"frame_hash", platform::frameHashText(run.frameHash)},
    };
    return summary.dump(2) + "\n";
}

} // namespace recording
