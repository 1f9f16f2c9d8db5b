#pragma once

// crossing_analysis: the traffic measures of a run, computed from its frame samples alone.
// It reads; it never changes the system. It builds with em++ as well, for the browser page.
//
// Use: hand an Analysis every frame boundary's sample, in order from frame 0 (the state before
// the first frame) on, read the live figures between frames, and call finish() once after the
// last frame:
//
//     analysis::Analysis traffic;
//     traffic.addListener(csv);      // optional: trips, signal intervals, queue seconds as made
//     platform::setFrameObserver([&] {
//         traffic.observe(analysis::sampleFrame(frame++, clock.elapsed()));
//     });
//     crossingMain();
//     traffic.finish();
//     const analysis::Summary summary = analysis::summarize(traffic);    // summary.h
//     const std::string json = analysis::summaryJson(run, traffic);     // the summary file
//
// Live figures, valid after each observe(): motion(car) and currentTrip(car) for every car,
// queue(lane) for every lane, trips() (the completed ones), cycles(), headways(lane), and
// summarize() for everything at once (it sorts the trips' delays: call it a few times a
// second, not every frame). The CSV files are CsvOutput, a Listener (csv_output.h).
//
// Times are simulated time since the start of the run, frame 0 being at 0. A frame's duration
// is the clock's advance over it. What a boundary shows holds for the frame after it: a signal
// interval begins at the boundary that first shows it, and a car's motion in a frame is judged
// from the boundaries before and after that frame. Memory stays flat but for the completed
// trips and the per-cycle figures.

#include "crossing.h"
#include "frame_sample.h"
#include "lane_queues.h"
#include "saturation.h"
#include "signal_plan.h"
#include "trip.h"
#include "trip_watch.h"

#include "platform/clock.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace analysis {

class Analysis;

// Told of records as they are made; every method may be left out.
class Listener {
public:
    virtual ~Listener() = default;
    // A trip ended with its respawn.
    virtual void tripCompleted(const Trip&) {}
    // A group changed its state; at finish(), each group's last interval, cut at the end.
    virtual void intervalEnded(const SignalInterval&) {}
    // The queues at the first boundary at or after each whole second of the run, from 0 s.
    virtual void queueSecond(std::int64_t, std::span<const LaneQueue, laneCount>) {}
    // After every boundary, once the figures above are up to date.
    virtual void frameObserved(const Analysis&) {}
};

class Analysis {
public:
    // Not owned; it must outlive the observing. Listeners are told in the order added.
    void addListener(Listener& listener) { listeners_.push_back(&listener); }

    void observe(const FrameSample& sample);
    // Reports the open signal intervals; nothing may be observed afterwards.
    void finish();

    // The last boundary observed: its frame and time; -1 before the first.
    std::int64_t frame() const { return last_.frame; }
    platform::Micros clock() const { return last_.clock; }
    const FrameSample& lastSample() const { return last_; }

    // What each car did in the last frame, and its trip so far (null while it waits to enter).
    Motion motion(int car) const { return trips_.motion(car); }
    const Trip* currentTrip(int car) const { return trips_.current(car); }
    // Completed trips, in the order they ended.
    const std::vector<Trip>& trips() const { return completed_; }
    // Cars whose countdown reached 0, by movement index.
    const std::array<long, movementCount>& entered() const { return trips_.entered(); }

    const LaneQueue& queue(int lane) const { return queues_.lane(lane); }
    const LaneQueues& queues() const { return queues_; }

    const std::vector<Cycle>& cycles() const { return plan_.cycles(); }
    long phaseChanges() const { return plan_.phaseChanges(); }

    const std::vector<double>& headways(int lane) const { return saturation_.headways(lane); }

    // The largest value each lane counter queue[i][j] of the car record held at any boundary.
    const std::array<std::array<int, 2>, 4>& laneCounterMax() const { return laneCounterMax_; }

private:
    void emitQueueSeconds();

    std::vector<Listener*> listeners_;
    bool started_ = false;
    FrameSample last_ = [] {
        FrameSample none;
        none.frame = -1;
        return none;
    }();
    std::int64_t nextSecond_ = 0;
    TripWatch trips_;
    std::vector<Trip> completed_;
    SignalPlan plan_;
    LaneQueues queues_;
    Saturation saturation_;
    std::array<std::array<int, 2>, 4> laneCounterMax_{};
    // Records of one boundary, handed on to the listeners; reused.
    std::vector<Trip> newTrips_;
    std::vector<SignalInterval> newIntervals_;
};

} // namespace analysis
