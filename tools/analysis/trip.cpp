#include "trip.h"

namespace analysis {

namespace {

// A hold sets the wait to 20 and the same frame counts it down once: 19 after the frame is
// the mark of a hold in that frame. A wait left over from earlier is 18 or less by then.
constexpr int heldMark = 19;

} // namespace

Motion classify(const CarSample& before, const CarSample& after, const SignalGroups& during) {
    if (before.eta != 0) return Motion::offRoad;
    if (after.eta != 0) return Motion::moved; // respawned at its exit position
    if (after.origoX != before.origoX || after.origoY != before.origoY ||
        after.angle != before.angle || after.stage != before.stage || after.rad != before.rad)
        return Motion::moved;
    // Standing. On its stop line at red the signal holds it whatever else would: its own
    // wait, or a crossing car in front of it.
    const Movement* m = movementOf(before.dir1, before.dir2);
    if (m != nullptr && atStopLine(before) && !letsGo(groupState(during, m->group)))
        return Motion::heldBySignal;
    if (after.moveAgain == heldMark) return Motion::heldByProbe;
    if (before.moveAgain > 0) return Motion::waiting;
    // Not reached by the car rules: a car with no wait that is not held takes its step.
    return Motion::heldByProbe;
}

} // namespace analysis
