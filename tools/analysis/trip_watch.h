#pragma once

#include "trip.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace analysis {

// Follows every car through its trips: its motion in each frame, its delay and stops, its
// stop-line arrival and departure.
class TripWatch {
public:
    // A car that stepped off its stop line in the frame: the start of that frame.
    struct Departure {
        int car = 0;
        int lane = 0; // lane index
        platform::Micros at{0};
    };

    // The frame between two boundaries. Completed trips are appended to `completed`.
    void observe(const FrameSample& before, const FrameSample& after, std::vector<Trip>& completed);

    Motion motion(int car) const { return motion_[static_cast<std::size_t>(car)]; }
    const std::array<Motion, maxCars>& motions() const { return motion_; }
    // The trip under way, if the car is on the road.
    const Trip* current(int car) const;
    std::span<const Departure> departures() const { return {departures_.data(), departureCount_}; }
    // Cars whose countdown reached 0, by movement.
    const std::array<long, movementCount>& entered() const { return entered_; }

private:
    struct Car {
        bool onTrip = false;
        Motion last = Motion::offRoad;
        Trip trip;
    };

    std::array<Car, maxCars> cars_{};
    std::array<Motion, maxCars> motion_{};
    std::array<Departure, maxCars> departures_{};
    std::size_t departureCount_ = 0;
    std::array<long, movementCount> entered_{};
};

} // namespace analysis
