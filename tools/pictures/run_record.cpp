/*
 * Condenses a running analysis into what the charts need. Each observed frame moves every car's
 * line on, notes a stop line passage once per trip and adds a queue step when a lane's count has
 * changed. The per-car entries carry the previous frame's position and trip number, so frames must
 * arrive in order, and finish() has to come last to store lines still open.
 */
#include "run_record.h"

#include <cmath>

namespace pictures {

double seconds(platform::Micros t) { return static_cast<double>(t.count()) / 1e6; }

void RunRecord::intervalEnded(const analysis::SignalInterval& interval) {
    intervals_.push_back(interval);
}

// Closing a closed line does nothing, so callers need not check. A line with fewer than two
// vertices is dropped, and the track is reset because its contents may have been moved away.
void RunRecord::close(Car& car) {
    if (!car.open) return;
    car.track.vertices = car.line.finish();
    if (car.track.vertices.size() >= 2) tracks_.push_back(std::move(car.track));
    car.track = Track{};
    car.open = false;
}

void RunRecord::frameObserved(const analysis::Analysis& traffic) {
    const double now = seconds(traffic.clock());
    end_ = now;
    const analysis::FrameSample& sample = traffic.lastSample();
    for (int i = 0; i < sample.carCount; ++i) {
        Car& car = cars_[static_cast<std::size_t>(i)];
        const analysis::CarSample& c = sample.cars[static_cast<std::size_t>(i)];
        const analysis::Trip* trip = traffic.currentTrip(i);
        // A different enterFrame means the slot has gone on to another trip, so the old line is
        // stored before the new one overwrites its fields.
        if (trip == nullptr || trip->enterFrame != car.enterFrame) close(car);
        if (trip == nullptr) {
            // Waiting at its spawn point: where the next line starts.
            car.x = c.origoX;
            car.y = c.origoY;
            car.enterFrame = -1;
            continue;
        }
        const analysis::Movement& movement = *trip->movement;
        if (trip->enterFrame != car.enterFrame) {
            car.enterFrame = trip->enterFrame;
            car.passed = false;
            car.open = true;
            car.onApproach = true;
            car.track.colour = c.vari;
            car.track.approach = movement.approach;
            car.track.lane = movement.lane;
            car.track.kind = movement.kind;
            // The new line starts from the position kept from the previous frame and at the trip's
            // entry time, not at the current frame.
            car.d = analysis::distanceToStopLine(movement.approach, car.x, car.y);
            car.line.add({seconds(trip->enter), car.d}, false);
        }
        // This does not depend on the line being open, so a passage is recorded even if its line
        // has already ended.
        if (!car.passed && trip->stopDeparture) {
            passages_[static_cast<std::size_t>(movement.laneIndex())].push_back(
                {seconds(*trip->freeArrival()), seconds(*trip->stopDeparture)});
            car.passed = true;
        }
        if (car.open) {
            // Along the approach the distance is the lane's own; past it, on arcs and
            // diagonals, the path travelled since.
            if (car.onApproach && c.stage == 1) {
                car.d = analysis::distanceToStopLine(movement.approach, c.origoX, c.origoY);
            } else {
                // Once off the approach, a trip stays in this branch. A step of 3 px across and 4
                // px down lowers the distance by 5.
                car.onApproach = false;
                car.d -= std::hypot(c.origoX - car.x, c.origoY - car.y);
            }
            car.line.add({now, car.d}, analysis::standing(traffic.motion(i)));
            if (car.d < farthestPast) close(car);
        }
        // Updated last, because the step length above needs the previous position.
        car.x = c.origoX;
        car.y = c.origoY;
    }
    for (int lane = 0; lane < analysis::laneCount; ++lane) {
        auto& steps = queues_[static_cast<std::size_t>(lane)];
        const int queued = traffic.queue(lane).queued;
        // The first frame adds a step even for an empty queue, which gives each lane a starting
        // value.
        if (steps.empty() || steps.back().queued != queued) steps.push_back({now, queued});
    }
}

void RunRecord::finish(const analysis::Analysis& traffic) {
    for (Car& car : cars_)
        close(car);
    cycles_ = traffic.cycles();
}

} // namespace pictures
