/*
 * Condenses a run into the figures of Summary, reading the Analysis without changing it.
 * summarize() groups the completed trips by approach and movement, then passes each group, lane
 * and cycle list to a helper that returns one block of figures. An absent optional means that
 * nothing could be measured, and it carries through: without a complete cycle or a headway the
 * theory block holds a reason in place of a delay. The theory figures are built from the movement,
 * signal and saturation blocks and therefore come last.
 */
#include "summary.h"

#include <algorithm>
#include <numeric>
#include <vector>

namespace analysis {

namespace {

double seconds(platform::Micros t) { return static_cast<double>(t.count()) / 1e6; }

// Takes the run's length as well, because the letter depends on it while the delays do not.
DelayFigures delayOf(const std::vector<const Trip*>& trips, double simulated) {
    DelayFigures d;
    d.trips = static_cast<long>(trips.size());
    if (trips.empty()) {
        d.losReason = "no completed trips";
        return d;
    }
    std::vector<double> delays;
    delays.reserve(trips.size());
    long stops = 0;
    for (const Trip* t : trips) {
        delays.push_back(seconds(t->delay));
        stops += t->stops;
    }
    const double n = static_cast<double>(trips.size());
    d.meanSeconds = std::accumulate(delays.begin(), delays.end(), 0.0) / n;
    // percentile() takes its list by value, so `delays` keeps its order and contents for the calls
    // that follow.
    d.p50Seconds = percentile(delays, 50);
    d.p95Seconds = percentile(delays, 95);
    d.maxSeconds = *std::max_element(delays.begin(), delays.end());
    d.stopsPerVehicle = static_cast<double>(stops) / n;
    // A run of exactly 900 s already gets its letter.
    if (simulated < analysisPeriodSeconds)
        d.losReason = "run shorter than 900 s, the 15-minute analysis period";
    else
        d.los = levelOfService(*d.meanSeconds);
    return d;
}

QueueFigures queueOf(const LaneQueues& q, int lane) {
    QueueFigures f;
    f.p50Cars = weightedPercentile(q.timeAt(lane), 50);
    f.p95Cars = weightedPercentile(q.timeAt(lane), 95);
    // Without any time booked the maxima would read 0, which looks like an empty lane; leaving
    // them absent keeps the two apart.
    if (!f.p50Cars) return f; // no frame yet
    f.maxCars = q.maxQueuedCars(lane);
    f.backOfQueueMaxPx = q.maxBackOfQueuePx(lane);
    std::vector<double> queued, back;
    for (const LaneQueues::CycleMax& c : q.cycleMaxima()) {
        queued.push_back(c.queued[static_cast<std::size_t>(lane)]);
        back.push_back(c.backOfQueuePx[static_cast<std::size_t>(lane)]);
    }
    // Empty until a first cycle is complete. The cast loses nothing, since percentile() returns
    // one of the whole numbers put in.
    if (const auto p = percentile(queued, 95)) f.cycleMaxP95Cars = static_cast<int>(*p);
    if (const auto p = percentile(back, 95)) f.backOfQueueCycleMaxP95Px = static_cast<int>(*p);
    return f;
}

SignalPlanFigures planOf(const std::vector<Cycle>& cycles) {
    SignalPlanFigures p;
    p.cycles = static_cast<long>(cycles.size());
    // Leaves the group ratios absent too, which theoryOf() reports as "no complete cycle".
    if (cycles.empty()) return p;
    // shortest starts from a real cycle, as a start at 0 would win every comparison.
    platform::Micros total{0}, shortest = cycles.front().length(), longest{0};
    std::array<platform::Micros, groupCount> green{};
    for (const Cycle& c : cycles) {
        total += c.length();
        shortest = std::min(shortest, c.length());
        longest = std::max(longest, c.length());
        for (std::size_t g = 0; g < green.size(); ++g)
            green[g] += c.effectiveGreen[g];
    }
    const double n = static_cast<double>(cycles.size());
    p.cycleMinSeconds = seconds(shortest);
    p.cycleMeanSeconds = seconds(total) / n;
    p.cycleMaxSeconds = seconds(longest);
    for (std::size_t g = 0; g < green.size(); ++g) {
        p.groups[g].effectiveGreenSeconds = seconds(green[g]) / n;
        // A ratio of totals, so long cycles weigh more: greens of 30 s in 60 s and 10 s in 40 s
        // give 40 / 100 = 0.4, not the 0.375 that averaging the two ratios would give.
        p.groups[g].greenRatio = seconds(green[g]) / seconds(total);
    }
    return p;
}

SaturationFigures saturationOf(const std::vector<double>& headways) {
    SaturationFigures s;
    s.departuresMeasured = static_cast<long>(headways.size());
    s.headwaySeconds = percentile(headways, 50);
    // The median headway gives the flow: 2 s becomes 1800 vehicles per hour. A zero headway leaves
    // the flow absent instead of dividing by it.
    if (s.headwaySeconds && *s.headwaySeconds > 0) s.flowVph = 3600 / *s.headwaySeconds;
    return s;
}

TheoryFigures theoryOf(const Movement& m, long entered, double simulated,
                       const SignalPlanFigures& plan, const SaturationFigures& lane,
                       const DelayFigures& measured) {
    TheoryFigures t;
    // Counts cars that entered, not completed trips, so those still on the road are part of the
    // demand.
    t.qVph = simulated > 0 ? static_cast<double>(entered) * 3600 / simulated : 0;
    t.greenRatio = plan.groups[static_cast<std::size_t>(m.group)].greenRatio;
    t.saturationFlowVph = lane.flowVph;
    // Set before the early returns, so the measured delay is there even when the theory has none.
    t.measuredDelaySeconds = measured.meanSeconds;
    if (!t.greenRatio || !plan.cycleMeanSeconds) {
        t.webster.reason = "no complete cycle";
        return t;
    }
    if (!t.saturationFlowVph) {
        t.webster.reason = "no saturation headway measured in its lane";
        return t;
    }
    // 300 cars per hour against a green ratio of 0.4 and 1800 per hour give x = 300 / 720, about
    // 0.42. A green ratio of 0 with arrivals gives infinity, which websterDelay() answers with its
    // saturation reason.
    t.x = t.qVph / (*t.greenRatio * *t.saturationFlowVph);
    // The flow goes in per second, the unit the formula expects.
    t.webster = websterDelay(*plan.cycleMeanSeconds, *t.greenRatio, *t.x, t.qVph / 3600);
    return t;
}

} // namespace

Summary summarize(const Analysis& a) {
    Summary s;
    s.simulatedSeconds = seconds(a.clock());
    // These lists hold pointers to the trips, which must stay in place until the delays have been
    // taken.
    std::vector<const Trip*> all;
    std::array<std::vector<const Trip*>, sideCount> byApproach;
    std::array<std::vector<const Trip*>, movementCount> byMovement;
    for (const Trip& t : a.trips()) {
        all.push_back(&t);
        // Approaches are numbered from 1, the array from 0.
        byApproach[static_cast<std::size_t>(t.movement->approach - 1)].push_back(&t);
        byMovement[static_cast<std::size_t>(t.movement->index)].push_back(&t);
    }
    s.crossing = delayOf(all, s.simulatedSeconds);
    for (std::size_t i = 0; i < byApproach.size(); ++i)
        s.approaches[i] = delayOf(byApproach[i], s.simulatedSeconds);
    for (std::size_t i = 0; i < byMovement.size(); ++i)
        s.movements[i] = delayOf(byMovement[i], s.simulatedSeconds);
    for (int lane = 0; lane < laneCount; ++lane) {
        s.queues[static_cast<std::size_t>(lane)] = queueOf(a.queues(), lane);
        s.saturation[static_cast<std::size_t>(lane)] = saturationOf(a.headways(lane));
    }
    s.signalPlan = planOf(a.cycles());
    // Each movement is paired with the saturation of the lane it uses, so movements that share a
    // lane share its flow.
    for (const Movement& m : movements()) {
        const auto i = static_cast<std::size_t>(m.index);
        s.theory[i] =
            theoryOf(m, a.entered()[i], s.simulatedSeconds, s.signalPlan,
                     s.saturation[static_cast<std::size_t>(m.laneIndex())], s.movements[i]);
    }
    return s;
}

} // namespace analysis
