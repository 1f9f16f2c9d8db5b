/*
 * Measures how fast a standing queue drains. greenStarts() freezes a lane's chain when its
 * discharge group begins to let cars go, and depart() checks later departures off against that
 * list and times them. At one boundary depart() has to run first, or cars that left before the
 * green would be matched against the new queue.
 */
#include "saturation.h"

namespace analysis {

int dischargeGroup(int laneIndex) {
    const int approach = laneApproach(laneIndex);
    const Kind kind = laneOfIndex(laneIndex) == 0 ? Kind::left : Kind::straight;
    for (const Movement& m : movements())
        if (m.approach == approach && m.kind == kind) return m.group;
    return 0;
}

void Saturation::depart(std::span<const TripWatch::Departure> departures) {
    for (const TripWatch::Departure& d : departures) {
        Lane& lane = lanes_[static_cast<std::size_t>(d.lane)];
        // Cars that joined after the green began are not in the list, so departures past its end
        // are not timed.
        if (lane.next >= lane.length) continue;
        if (lane.queue[static_cast<std::size_t>(lane.next)] != d.car) {
            lane.length = 0; // out of order: not the discharge of that queue any more
            continue;
        }
        ++lane.next;
        // next now equals the departing car's position in the queue: at 4 the headway runs from
        // the third car's departure to the fourth's, so `last` was set by this same queue.
        if (lane.next >= firstMeasuredCar)
            lane.headways.push_back(static_cast<double>((d.at - lane.last).count()) / 1e6);
        lane.last = d.at;
    }
}

void Saturation::greenStarts(const SignalGroups& before, const SignalGroups& after,
                             const std::array<LaneQueue, laneCount>& queues) {
    for (int index = 0; index < laneCount; ++index) {
        const int group = dischargeGroup(index);
        // A group that already let cars go before this boundary keeps its partly discharged list.
        if (letsGo(groupState(before, group)) || !letsGo(groupState(after, group))) continue;
        Lane& lane = lanes_[static_cast<std::size_t>(index)];
        const LaneQueue& q = queues[static_cast<std::size_t>(index)];
        lane.queue = q.chain;
        lane.length = q.chainLength;
        lane.next = 0;
    }
}

} // namespace analysis
