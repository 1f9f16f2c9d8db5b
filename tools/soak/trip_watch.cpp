/*
 * Checks each frame's sample of the cars for one that stays on the road too long or stands without
 * a cause. observe() expects samples in rising frame order, since every age is a difference of
 * frame numbers; it updates the car's entry in cars_ and returns a message at the first breach, or
 * nothing. Only when no car has breached a limit and an owner check is given does findLock()
 * search for rings of waiting cars, using the state observe() has just stored.
 */
#include "trip_watch.h"

#include "sample_model.h"

#include <cstdio>

namespace soak {

namespace {

double seconds(platform::Micros t) { return static_cast<double>(t.count()) / 1e6; }

} // namespace

std::optional<std::string> TripWatch::observe(const analysis::FrameSample& sample,
                                              const platform::Screen& screen,
                                              const ScreenCheck* owners) {
    for (int i = 0; i < sample.carCount; ++i) {
        const analysis::CarSample& s = sample.cars[static_cast<std::size_t>(i)];
        const model::Car seen = modelCar(s);
        Car& car = cars_[static_cast<std::size_t>(i)];
        const Place place{s.origoX, s.origoY, s.angle, s.stage, s.rad};
        if (s.eta != 0) {
            if (car.onRoad) {
                // Respawned: the trip is complete.
                car.onRoad = false;
                ++trips_;
                const std::int64_t frames = sample.frame - car.enteredFrame;
                if (frames > longestTripFrames_) longestTripFrames_ = frames;
                if (sample.clock - car.enteredAt > longestTrip_)
                    longestTrip_ = sample.clock - car.enteredAt;
            }
            continue;
        }
        if (!car.onRoad) {
            // Entry sets both marks to this frame, so the stop and cause ages start at 0 and
            // nothing of the car's previous trip remains.
            car = Car{true, sample.frame, sample.clock, place, sample.frame, sample.frame};
            ++entered_;
            continue;
        }
        if (!(place == car.place)) {
            car.place = place;
            car.movedFrame = sample.frame;
            car.causeFrame = sample.frame;
        }
        // This is 0 in a frame in which the car moved; a car that last moved in frame 100 has
        // stood for 30 in frame 130.
        const std::int64_t standing = sample.frame - car.movedFrame;
        if (standing > longestStopFrames_) longestStopFrames_ = standing;

        // Tested before the standing check so that a car that keeps moving is caught too. A trip
        // of exactly the limit passes.
        if (sample.clock - car.enteredAt > limits_.trip) {
            char text[320];
            std::snprintf(text, sizeof text,
                          "%s entered the road in frame %lld and is still on it after %.3f s "
                          "(limit %.3f s); ",
                          model::describe(i, seen).c_str(),
                          static_cast<long long>(car.enteredFrame),
                          seconds(sample.clock - car.enteredAt), seconds(limits_.trip));
            return text + (standing == 0
                               ? std::string("it is moving")
                               : "it has stood since frame " + std::to_string(car.movedFrame));
        }
        if (standing == 0) continue;

        const std::optional<model::Point> probe = model::probePoint(seen);
        // The bounds test must come before at(). A missing probe, or one outside the screen,
        // counts as dark.
        const bool probeLit = probe && platform::Screen::contains(probe->x, probe->y) &&
                              screen.at(probe->x, probe->y) != 0;
        const bool heldBySignal =
            model::atStopLine(seen) && model::groupOf(seen, modelGroups(sample.signals)) < 2;
        // A visible cause renews the mark, so unexplained time runs from the last held frame and
        // not from the start of the stop. With the default limit of 21 and a cause last seen in
        // frame 150, frame 171 passes and frame 172 is reported.
        if (probeLit || heldBySignal) car.causeFrame = sample.frame;
        if (probeLit && owners != nullptr && s.moveAgain == 19 &&
            owners->ownerAt(*probe).kind == Owner::Kind::scenery) {
            char text[240];
            std::snprintf(text, sizeof text,
                          "%s is held by the road or a lamp: its probe (%d, %d) shows %d",
                          model::describe(i, seen).c_str(), probe->x, probe->y,
                          screen.at(probe->x, probe->y));
            return std::string(text);
        }
        if (sample.frame - car.causeFrame > limits_.unexplainedFrames) {
            char text[240];
            std::snprintf(text, sizeof text,
                          "%s has stood since frame %lld with nothing holding it for %lld frames",
                          model::describe(i, seen).c_str(), static_cast<long long>(car.movedFrame),
                          static_cast<long long>(sample.frame - car.causeFrame));
            return std::string(text);
        }
    }
    if (owners != nullptr) return findLock(sample, *owners);
    return std::nullopt;
}

std::optional<std::string> TripWatch::findLock(const analysis::FrameSample& sample,
                                               const ScreenCheck& owners) const {
    // Each standing car waits for at most one other: the one under its probe.
    std::array<int, maxCars> waitsFor{};
    for (int i = 0; i < sample.carCount; ++i) {
        const auto u = static_cast<std::size_t>(i);
        // -1 means the car waits for no other, which ends any chain that reaches it.
        waitsFor[u] = -1;
        const analysis::CarSample& s = sample.cars[u];
        // A car off the road must be left out, as its movedFrame dates from its last trip. With
        // lockFrames at 41, a car that last moved in frame 100 counts from frame 141.
        if (s.eta != 0 || sample.frame - cars_[u].movedFrame < limits_.lockFrames) continue;
        if (const std::optional<model::Point> probe = model::probePoint(modelCar(s))) {
            const Owner owner = owners.ownerAt(*probe);
            if (owner.kind == Owner::Kind::car && owner.car != i) waitsFor[u] = owner.car;
        }
    }
    for (int first = 0; first < sample.carCount; ++first) {
        // Follow the chain for at most maxCars steps; a ring through `first` closes on it.
        int at = first;
        // The step limit matters when `first` only leads into a ring: with 0 waiting for 1, 1 for
        // 2 and 2 for 1, the walk from 0 never returns to 0, and the ring is found from 1.
        for (int step = 0; step < maxCars && at >= 0; ++step) {
            at = waitsFor[static_cast<std::size_t>(at)];
            if (at != first) continue;
            std::string ring;
            std::int64_t since = 0;
            int member = first;
            do {
                const auto u = static_cast<std::size_t>(member);
                ring += model::describe(member, modelCar(sample.cars[u])) + " waits for ";
                // The ring is complete only once its last member has stopped, so the latest
                // movedFrame is reported: stops in frames 50 and 80 give 80.
                if (cars_[u].movedFrame > since) since = cars_[u].movedFrame;
                member = waitsFor[u];
            } while (member != first);
            ring += "car " + std::to_string(first);
            char text[80];
            std::snprintf(text, sizeof text,
                          "lock-up since frame %lld: ", static_cast<long long>(since));
            return text + ring;
        }
    }
    return std::nullopt;
}

} // namespace soak
