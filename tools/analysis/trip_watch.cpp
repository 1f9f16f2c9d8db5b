/*
 * Turns successive boundary samples into trips, one car at a time. Each frame is classified, then
 * either starts a trip, adds to the running one or closes it. Boundaries must come in order
 * without gaps, since times and stops build on the previous call.
 */
#include "trip_watch.h"

#include <algorithm>

namespace analysis {

// The pointer is into the live record, which later observe calls change or reset.
const Trip* TripWatch::current(int car) const {
    const Car& c = cars_.at(static_cast<std::size_t>(car));
    return c.onTrip ? &c.trip : nullptr;
}

void TripWatch::observe(const FrameSample& before, const FrameSample& after,
                        std::vector<Trip>& completed) {
    departureCount_ = 0;
    const platform::Micros duration = after.clock - before.clock;
    const int count = std::min(before.carCount, after.carCount);
    for (int i = 0; i < count; ++i) {
        const auto u = static_cast<std::size_t>(i);
        const CarSample& was = before.cars[u];
        const CarSample& is = after.cars[u];
        Car& car = cars_[u];
        const Motion m = classify(was, is, before.signals);
        motion_[u] = m;
        if (m == Motion::offRoad) {
            if (was.eta != 0 && is.eta == 0) {
                // The countdown reached 0: the trip starts with the next frame.
                const Movement* movement = movementOf(is.dir1, is.dir2);
                car = {};
                car.onTrip = movement != nullptr;
                car.trip.car = i;
                car.trip.movement = movement;
                car.trip.enterFrame = after.frame + 1;
                car.trip.enter = after.clock;
                // One frame behind enterFrame, so frames() and travel() are 0 until the first
                // frame is added.
                car.trip.exitFrame = after.frame;
                car.trip.exit = after.clock;
                if (movement != nullptr) ++entered_[static_cast<std::size_t>(movement->index)];
            }
            continue;
        }
        // Also skips a car with no movement, so trip.movement is never null below.
        if (!car.onTrip) continue; // on the road since before the first boundary seen
        Trip& trip = car.trip;
        trip.exitFrame = after.frame;
        trip.exit = after.clock;
        if (m == Motion::moved) {
            ++trip.movingFrames;
            if (atStopLine(was)) {
                trip.stopDeparture = before.clock;
                trip.departureFrame = after.frame;
                // Frozen here because delay may still grow past the line, and freeArrival() needs
                // only the earlier part.
                trip.delayBeforeDeparture = trip.delay;
                if (departureCount_ < departures_.size())
                    departures_[departureCount_++] = {i, trip.movement->laneIndex(), before.clock};
            }
        } else {
            ++trip.standingFrames;
            trip.delay += duration;
            const int reason = m == Motion::heldBySignal  ? bySignal
                               : m == Motion::heldByProbe ? byProbe
                                                          : byWait;
            trip.standingBy[static_cast<std::size_t>(reason)] += duration;
            // Only a change into standing counts: held by the probe, then waiting, is one stop.
            if (!standing(car.last)) ++trip.stops;
        }
        car.last = m;
        if (is.eta != 0) {
            // Copy the trip out before the reset below, as it refers into car.
            completed.push_back(trip);
            car = {};
            continue;
        }
        if (!trip.stopArrival && atStopLine(is)) trip.stopArrival = after.clock;
    }
}

} // namespace analysis
