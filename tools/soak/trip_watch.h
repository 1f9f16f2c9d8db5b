#pragma once

#include "screen_check.h"

#include "analysis/frame_sample.h"
#include "platform/clock.h"
#include "platform/screen.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace soak {

// Follows every car from the frame it enters the road (its countdown reaches 0) to the
// frame it is respawned, and every stop on the way.
class TripWatch {
public:
    struct Limits {
        // No trip, and so no stop, may last longer.
        platform::Micros trip{0};
        // A stop with nothing in sight (a black probe pixel, not held at the stop line) ends
        // within the 20-frame wait that follows a hold; one frame more for the screen's
        // order within a frame.
        std::int64_t unexplainedFrames = 21;
        // A ring of cars each held by the next one, all standing at least this long, is a
        // lock-up: none of them can ever be erased, so none of their probes ever clears.
        std::int64_t lockFrames = 41;
    };

    explicit TripWatch(Limits limits) : limits_(limits) {}

    // `owners` is the screen check of the same frame, when it ran.
    std::optional<std::string> observe(const analysis::FrameSample& sample,
                                       const platform::Screen& screen, const ScreenCheck* owners);

    long tripsCompleted() const { return trips_; }
    long carsEntered() const { return entered_; }
    std::int64_t longestTripFrames() const { return longestTripFrames_; }
    platform::Micros longestTrip() const { return longestTrip_; }
    std::int64_t longestStopFrames() const { return longestStopFrames_; }

private:
    struct Place {
        std::int16_t x = 0, y = 0, angle = 0, stage = 0, rad = 0;
        bool operator==(const Place&) const = default;
    };
    struct Car {
        bool onRoad = false;
        std::int64_t enteredFrame = 0;
        platform::Micros enteredAt{0};
        Place place;
        std::int64_t movedFrame = 0; // the last frame in which it moved (or entered)
        std::int64_t causeFrame = 0; // the last frame that showed what holds it
    };

    std::optional<std::string> findLock(const analysis::FrameSample& sample,
                                        const ScreenCheck& owners) const;

    Limits limits_;
    std::array<Car, maxCars> cars_{};
    long trips_ = 0;
    long entered_ = 0;
    std::int64_t longestTripFrames_ = 0;
    platform::Micros longestTrip_{0};
    std::int64_t longestStopFrames_ = 0;
};

} // namespace soak
