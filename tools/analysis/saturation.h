#pragma once

#include "crossing.h"
#include "lane_queues.h"
#include "trip_watch.h"

#include "platform/clock.h"

#include <array>
#include <span>
#include <vector>

namespace analysis {

// Saturation headways: for each lane, the times between successive stop-line departures of the
// cars that stood in its queue when its green began, from the fourth car of each queue on.
class Saturation {
public:
    // The car rule of thumb: the first three cars of a queue still start up.
    static constexpr int firstMeasuredCar = 4;

    // Departures in the frame that ended at `after`, before any green that begins there.
    void depart(std::span<const TripWatch::Departure> departures);
    // Greens that begin at `after`: the queues standing there are the ones to discharge.
    void greenStarts(const SignalGroups& before, const SignalGroups& after,
                     const std::array<LaneQueue, laneCount>& queues);

    // Headways measured so far, in seconds, in the order measured.
    const std::vector<double>& headways(int lane) const {
        return lanes_[static_cast<std::size_t>(lane)].headways;
    }

private:
    struct Lane {
        std::array<std::int8_t, maxCars> queue{}; // cars queued at the green, stop line first
        int length = 0;
        int next = 0; // the next of them to depart
        platform::Micros last{0};
        std::vector<double> headways;
    };
    std::array<Lane, laneCount> lanes_{};
};

// The group whose green starts a lane's discharge: the left turn's for lane 0, the straight
// on's for lane 1 (the right turn's begins with it).
int dischargeGroup(int laneIndex);

} // namespace analysis
