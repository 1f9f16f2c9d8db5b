#pragma once

#include "analysis/frame_sample.h"
#include "model/cars.h"
#include "platform/screen.h"

#include <array>
#include <memory>
#include <optional>
#include <string>

namespace soak {

// Who a screen pixel belongs to.
struct Owner {
    enum class Kind { nobody, car, scenery };
    Kind kind = Kind::nobody;
    int car = -1; // index, for Kind::car
};

// Every pixel that no car covers must show the scenery: the road as start-up drew it and the
// lamps as the signal groups stand. A non-black pixel there is stray (it would hold any car
// whose probe falls on it, for ever); a black one is a lost marking or lamp.
class ScreenCheck {
public:
    // `start` is the screen at frame 0: the road and the lamps of phase 1, no car drawn.
    ScreenCheck(const platform::Screen& start, const analysis::SignalGroups& groups);

    // Nothing, or what is wrong with the start screen's lamps.
    const std::optional<std::string>& startProblem() const { return startProblem_; }

    // Checks the screen at a frame boundary against the cars of `sample`.
    std::optional<std::string> observe(const analysis::FrameSample& sample,
                                       const platform::Screen& screen);

    // Ownership as of the last observe().
    Owner ownerAt(model::Point p) const;

private:
    void clearOwners();
    void markOwners(const analysis::FrameSample& sample);
    std::string describeMismatch(const platform::Screen& screen) const;

    std::unique_ptr<platform::Screen> reference_;
    std::unique_ptr<platform::Screen> owners_; // 0 nobody, car index + 1
    analysis::SignalGroups lampsShown_;
    std::optional<std::string> startProblem_;
    std::array<model::Body, maxCars> marked_{};
    std::array<model::Dots, maxCars> markedDots_{};
    int markedCount_ = 0;
};

} // namespace soak
