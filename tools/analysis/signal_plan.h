#pragma once

#include "crossing.h"

#include "platform/clock.h"

#include <array>
#include <cstdint>
#include <vector>

namespace analysis {

// One group's state from the boundary that first shows it to the boundary that shows the
// next: it holds for the frames in between. The first interval of a group begins at the start
// of the run and the last one ends with it, so those two may be short.
struct SignalInterval {
    int group = 0;
    int state = 0;
    platform::Micros begin{0};
    platform::Micros end{0};
    platform::Micros duration() const { return end - begin; }
};

// A cycle from one start of phase 1 (west_to_north turns green) to the next.
struct Cycle {
    platform::Micros begin{0};
    platform::Micros end{0};
    // Per group, the time within the cycle in which it let cars go (green and amber).
    std::array<platform::Micros, groupCount> effectiveGreen{};
    platform::Micros length() const { return end - begin; }
};

// The signal plan as it ran: every group's intervals, the cycles and their effective greens.
class SignalPlan {
public:
    void start(const FrameSample& first);
    // The frame between two boundaries; intervals that ended at `after` are appended to
    // `ended`. Returns whether a cycle (complete or the first) began at `after`.
    bool observe(const FrameSample& before, const FrameSample& after,
                 std::vector<SignalInterval>& ended);
    // The intervals still open, ended at the last boundary.
    void finish(std::vector<SignalInterval>& ended) const;

    // Complete cycles only: the time before the first start of phase 1 after start-up is not one.
    const std::vector<Cycle>& cycles() const { return cycles_; }
    // Frames in which any group changed.
    long phaseChanges() const { return phaseChanges_; }

private:
    std::array<SignalInterval, groupCount> open_{};
    bool inCycle_ = false;
    Cycle cycle_;
    std::vector<Cycle> cycles_;
    long phaseChanges_ = 0;
};

} // namespace analysis
