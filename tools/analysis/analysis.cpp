/*
 * Turns a sequence of frame samples into trips, signal intervals and queue figures, and tells the
 * listeners. The first sample only sets the starting state; each later one is compared with its
 * predecessor, and the trackers run in an order where later ones use the results of earlier ones.
 */
#include "analysis.h"

#include <algorithm>

namespace analysis {

void Analysis::observe(const FrameSample& sample) {
    for (std::size_t i = 0; i < laneCounterMax_.size(); ++i)
        for (std::size_t j = 0; j < 2; ++j)
            laneCounterMax_[i][j] = std::max<int>(laneCounterMax_[i][j], sample.queue[i][j]);

    if (!started_) {
        started_ = true;
        last_ = sample;
        plan_.start(sample);
        emitQueueSeconds();
        for (Listener* l : listeners_)
            l->frameObserved(*this);
        return;
    }

    newTrips_.clear();
    newIntervals_.clear();
    trips_.observe(last_, sample, newTrips_);
    saturation_.depart(trips_.departures());
    queues_.observe(sample, trips_.motions(), sample.clock - last_.clock);
    if (plan_.observe(last_, sample, newIntervals_)) queues_.cycleStarts();
    saturation_.greenStarts(last_.signals, sample.signals, queues_.lanes());
    // Replaced only now, since the trackers above compare against the previous boundary.
    last_ = sample;

    completed_.insert(completed_.end(), newTrips_.begin(), newTrips_.end());
    for (Listener* l : listeners_) {
        for (const Trip& t : newTrips_)
            l->tripCompleted(t);
        for (const SignalInterval& s : newIntervals_)
            l->intervalEnded(s);
    }
    emitQueueSeconds();
    for (Listener* l : listeners_)
        l->frameObserved(*this);
}

void Analysis::emitQueueSeconds() {
    constexpr std::int64_t second = 1'000'000;
    // A frame may span several seconds: going from 0.9 s to 2.1 s reports seconds 1 and 2, both
    // with the current queues.
    while (nextSecond_ * second <= last_.clock.count()) {
        for (Listener* l : listeners_)
            l->queueSecond(nextSecond_, queues_.lanes());
        ++nextSecond_;
    }
}

void Analysis::finish() {
    if (!started_) return;
    // Still holds the last boundary's intervals, which were already reported.
    newIntervals_.clear();
    plan_.finish(newIntervals_);
    for (Listener* l : listeners_)
        for (const SignalInterval& s : newIntervals_)
            l->intervalEnded(s);
}

} // namespace analysis
