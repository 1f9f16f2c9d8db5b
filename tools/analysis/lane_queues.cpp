/*
 * Rebuilds each lane's queue from one frame boundary and the cars' motion in the frame before it,
 * then feeds the result into running statistics. Cars on an approach are put into lanes and sorted
 * by distance; one walk back from the stop line then yields both the count of standing cars and
 * the unbroken chain. The figures go into the time distribution, the run's maxima and, once
 * cycleStarts() has been called, the maxima of the current cycle.
 */
#include "lane_queues.h"

#include <algorithm>

namespace analysis {

void LaneQueues::observe(const FrameSample& after, const std::array<Motion, maxCars>& motions,
                         platform::Micros frameDuration) {
    // The cars on each approach lane, nearest the stop line first.
    struct OnLane {
        int car;
        int distance;
    };
    std::array<std::array<OnLane, maxCars>, laneCount> onLane;
    // onLane starts uninitialised; count[lane] tells how many of its entries are valid.
    std::array<int, laneCount> count{};
    for (int i = 0; i < after.carCount; ++i) {
        const CarSample& car = after.cars[static_cast<std::size_t>(i)];
        if (!onApproach(car)) continue;
        const Movement* m = movementOf(car.dir1, car.dir2);
        if (m == nullptr) continue;
        const auto lane = static_cast<std::size_t>(m->laneIndex());
        onLane[lane][static_cast<std::size_t>(count[lane]++)] = {
            i, distanceToStopLine(car.dir1, car.origoX, car.origoY)};
    }
    for (std::size_t lane = 0; lane < laneCount; ++lane) {
        auto& cars = onLane[lane];
        const auto end = cars.begin() + count[lane];
        std::sort(cars.begin(), end, [](const OnLane& a, const OnLane& b) {
            return a.distance != b.distance ? a.distance < b.distance : a.car < b.car;
        });
        LaneQueue& q = lanes_[lane];
        q.queued = 0;
        q.chainLength = 0;
        q.backOfQueuePx = 0;
        bool unbroken = true;
        int reach = 0; // where the queue so far ends
        for (auto it = cars.begin(); it != end; ++it) {
            const bool stood = standing(motions[static_cast<std::size_t>(it->car)]);
            if (!stood) {
                unbroken = false;
                continue;
            }
            ++q.queued;
            // Cars behind a break still count as queued but no longer extend the chain or the back
            // of queue.
            if (!unbroken) continue;
            // The first car must stand on the stop line itself.
            const int gap = it->distance - reach;
            // Standing cars at 0, 29 and 90 px lie 29 and 61 px apart: the third breaks the chain,
            // so queued is 3, chainLength 2 and backOfQueuePx 29.
            if (q.chainLength == 0 ? it->distance != 0 : gap > queueGapPx) {
                unbroken = false;
                continue;
            }
            q.chain[static_cast<std::size_t>(q.chainLength++)] = static_cast<std::int8_t>(it->car);
            q.backOfQueuePx = it->distance;
            reach = it->distance;
        }
        // An empty lane books its time under 0 cars, so a lane's weights add up to all the time
        // observed.
        timeAt_[lane][static_cast<std::size_t>(q.queued)] += frameDuration.count();
        max_[lane].queued = std::max(max_[lane].queued, q.queued);
        max_[lane].backOfQueuePx = std::max(max_[lane].backOfQueuePx, q.backOfQueuePx);
        if (inCycle_) {
            cycle_.queued[lane] = std::max(cycle_.queued[lane], q.queued);
            cycle_.backOfQueuePx[lane] = std::max(cycle_.backOfQueuePx[lane], q.backOfQueuePx);
        }
    }
}

void LaneQueues::cycleStarts() {
    // The first call has no cycle to store, so what was observed before it stays out of
    // cycleMaxima_.
    if (inCycle_) cycleMaxima_.push_back(cycle_);
    inCycle_ = true;
    cycle_ = {};
}

} // namespace analysis
