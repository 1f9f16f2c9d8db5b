/*
 * Recounts the cars that hold a place in each lane from the car records and compares the counts
 * with the sample's own lane counters. The scan goes side by side and stops at the first lane that
 * disagrees, so one message may stand for several wrong lanes.
 */
#include "lane_check.h"

#include "sample_model.h"

#include <cstdio>

namespace soak {

std::optional<std::string> checkLanes(const analysis::FrameSample& sample) {
    int holders[4][2] = {};
    for (int i = 0; i < sample.carCount; ++i) {
        const model::Car car = modelCar(sample.cars[static_cast<std::size_t>(i)]);
        if (!model::holdsPlace(car)) continue;
        const model::Lane lane = model::laneOf(car);
        // Sides count from 1 and the array from 0.
        ++holders[lane.side - 1][lane.index];
    }
    for (int side = 1; side <= 4; ++side) {
        for (int index = 0; index < 2; ++index) {
            const int counter =
                sample.queue[static_cast<std::size_t>(side - 1)][static_cast<std::size_t>(index)];
            const int limit = model::laneLimit(side);
            const int cars = holders[side - 1][index];
            // The range is tested too, because a counter can match the cars and still exceed the
            // limit.
            if (counter >= 0 && counter <= limit && counter == cars) continue;
            char text[160];
            std::snprintf(
                text, sizeof text,
                "lane counter queue[%d][%d] is %d (limit %d) but %d cars hold a place in it",
                side - 1, index, counter, limit, cars);
            return std::string(text);
        }
    }
    return std::nullopt;
}

} // namespace soak
