#pragma once

#include "crossing.h"
#include "trip.h"

#include "platform/clock.h"

#include <array>
#include <cstdint>
#include <vector>

namespace analysis {

// A lane's queue at a frame boundary.
struct LaneQueue {
    // Cars of the lane on its approach, at or behind its stop line (spawn point included),
    // that stood in the frame that ended at the boundary.
    int queued = 0;
    // Pixels from the stop line to the farthest car of the unbroken queue that starts there;
    // 0 when no car stands on the stop line or only that one does.
    int backOfQueuePx = 0;
    // The cars of that unbroken queue, from the stop line back.
    std::array<std::int8_t, maxCars> chain{};
    int chainLength = 0;
};

// After the car on the stop line, a standing car belongs to the unbroken queue when it lies at
// most this far behind the previous car of the queue: the 29 px at which a car's probe rests on
// the car ahead, and the 20 px that car can move on while the one behind waits out its 20 frames.
constexpr int queueGapPx = 49;

// Every lane's queue at every boundary: the distribution over time and the per-cycle maxima.
class LaneQueues {
public:
    static constexpr int maxQueued = maxCars;

    // The boundary `after`, with the motion of every car in the frame that ended there.
    void observe(const FrameSample& after, const std::array<Motion, maxCars>& motions,
                 platform::Micros frameDuration);
    // A cycle began at the last boundary observed; the one before it (if any) is complete.
    void cycleStarts();

    const LaneQueue& lane(int index) const { return lanes_[static_cast<std::size_t>(index)]; }
    const std::array<LaneQueue, laneCount>& lanes() const { return lanes_; }
    // Time spent with each number of cars queued, from the first frame.
    const std::array<std::int64_t, maxQueued + 1>& timeAt(int lane) const {
        return timeAt_[static_cast<std::size_t>(lane)];
    }
    int maxQueuedCars(int lane) const { return max_[static_cast<std::size_t>(lane)].queued; }
    int maxBackOfQueuePx(int lane) const {
        return max_[static_cast<std::size_t>(lane)].backOfQueuePx;
    }
    // Per complete cycle, the largest queue and back of queue of each lane.
    struct CycleMax {
        std::array<int, laneCount> queued{};
        std::array<int, laneCount> backOfQueuePx{};
    };
    const std::vector<CycleMax>& cycleMaxima() const { return cycleMaxima_; }

private:
    struct Max {
        int queued = 0;
        int backOfQueuePx = 0;
    };

    std::array<LaneQueue, laneCount> lanes_{};
    std::array<std::array<std::int64_t, maxQueued + 1>, laneCount> timeAt_{};
    std::array<Max, laneCount> max_{};
    bool inCycle_ = false;
    CycleMax cycle_;
    std::vector<CycleMax> cycleMaxima_;
};

} // namespace analysis
