/*
 * Follows the signal groups from boundary to boundary, cutting their states into intervals and the
 * run into cycles. start() opens one interval per group and must come before the first observe(),
 * which extends or closes them; finish() hands out those still open.
 */
#include "signal_plan.h"

namespace analysis {

namespace {

constexpr int westToNorth = 0;

} // namespace

void SignalPlan::start(const FrameSample& first) {
    for (int g = 0; g < groupCount; ++g)
        open_[static_cast<std::size_t>(g)] = {g, groupState(first.signals, g), first.clock,
                                              first.clock};
}

bool SignalPlan::observe(const FrameSample& before, const FrameSample& after,
                         std::vector<SignalInterval>& ended) {
    const platform::Micros duration = after.clock - before.clock;
    // The state at `before` held throughout the frame, so it decides the credit. This comes before
    // the cycle handling below, so that the frame ending at a cycle start still belongs to the old
    // cycle.
    if (inCycle_)
        for (int g = 0; g < groupCount; ++g)
            if (letsGo(groupState(before.signals, g)))
                cycle_.effectiveGreen[static_cast<std::size_t>(g)] += duration;

    bool changed = false;
    for (int g = 0; g < groupCount; ++g) {
        SignalInterval& interval = open_[static_cast<std::size_t>(g)];
        // Moved on at each boundary, so an open interval is complete up to now and finish() can
        // copy it as it is.
        interval.end = after.clock;
        const int state = groupState(after.signals, g);
        if (state == interval.state) continue;
        changed = true;
        ended.push_back(interval);
        interval = {g, state, after.clock, after.clock};
    }
    // Several groups changing at one boundary count as one phase change.
    if (changed) ++phaseChanges_;

    // Requires the group to have been held before: a step to green from a state that already let
    // cars go would not start a cycle.
    const bool cycleStarts = !letsGo(groupState(before.signals, westToNorth)) &&
                             groupState(after.signals, westToNorth) == 2;
    if (cycleStarts) {
        if (inCycle_) {
            cycle_.end = after.clock;
            cycles_.push_back(cycle_);
        }
        inCycle_ = true;
        cycle_ = {after.clock, after.clock, {}};
    }
    return cycleStarts;
}

// The open intervals stay as they are, so a second call appends them again.
void SignalPlan::finish(std::vector<SignalInterval>& ended) const {
    for (const SignalInterval& interval : open_)
        ended.push_back(interval);
}

} // namespace analysis
