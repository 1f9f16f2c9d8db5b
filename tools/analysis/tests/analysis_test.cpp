// The measures on small scripted runs worked out by hand, and the formulas on known values.

#include "analysis/analysis.h"
#include "analysis/csv_output.h"
#include "analysis/measures.h"
#include "analysis/summary.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using analysis::CarSample;
using analysis::FrameSample;
using analysis::Motion;
using platform::Micros;

constexpr Micros ms(std::int64_t n) { return Micros(n * 1000); }

// One car's state at every boundary from 0 on, written as what it does frame by frame. It
// drives one pixel a frame along its approach; it starts waiting to enter (eta 1).
class CarScript {
public:
    CarScript(int dir1, int dir2, int x, int y) {
        car_.dir1 = static_cast<std::int16_t>(dir1);
        car_.dir2 = static_cast<std::int16_t>(dir2);
        car_.origoX = static_cast<std::int16_t>(x);
        car_.origoY = static_cast<std::int16_t>(y);
        car_.stage = 1;
        car_.sCounter = -1;
        car_.eta = 1;
        states_.push_back(car_); // boundary 0
    }
    // Still waiting for `frames` frames, then enters: its countdown reaches 0.
    CarScript& enterAfter(int frames) {
        for (int i = 0; i < frames; ++i)
            states_.push_back(car_);
        car_.eta = 0;
        states_.push_back(car_);
        return *this;
    }
    CarScript& drive(int frames) {
        for (int i = 0; i < frames; ++i) {
            switch (car_.dir1) {
            case 1: ++car_.origoX; break;
            case 2: --car_.origoY; break;
            case 3: --car_.origoX; break;
            default: ++car_.origoY; break;
            }
            states_.push_back(car_);
        }
        return *this;
    }
    // Held by the pixel ahead: the hold sets the wait to 20, the frame counts it to 19.
    CarScript& heldByProbe(int frames) {
        return stand(frames, [](int) { return 19; });
    }
    // The 19 frames after the last hold.
    CarScript& waitOut() {
        return stand(19, [](int i) { return 18 - i; });
    }
    // A straight-on car on its stop line at red keeps its wait at 0.
    CarScript& heldAtRed(int frames) {
        return stand(frames, [](int) { return 0; });
    }
    CarScript& respawn() {
        car_.eta = 500;
        car_.origoX = -13;
        states_.push_back(car_);
        return *this;
    }

    CarSample at(std::size_t boundary) const {
        return boundary < states_.size() ? states_[boundary] : states_.back();
    }

private:
    CarScript& stand(int frames, const std::function<int(int)>& wait) {
        for (int i = 0; i < frames; ++i) {
            car_.moveAgain = static_cast<std::int16_t>(wait(i));
            states_.push_back(car_);
        }
        car_.moveAgain = 0;
        return *this;
    }

    CarSample car_;
    std::vector<CarSample> states_;
};

// The other cars wait off the road for the whole run.
CarSample parked() {
    CarSample car;
    car.dir1 = 1;
    car.dir2 = 3;
    car.origoX = -13;
    car.origoY = 290;
    car.stage = 1;
    car.eta = 900;
    return car;
}

struct ScriptedRun {
    std::vector<CarScript> cars;
    std::function<void(int boundary, analysis::SignalGroups&)> signals;
    std::function<Micros(int boundary)> clock;
    int frames = 0;
};

// Every group red but those the run's `signals` sets.
void observeRun(const ScriptedRun& run, analysis::Analysis& a) {
    for (int b = 0; b <= run.frames; ++b) {
        FrameSample s;
        s.frame = b;
        s.clock = run.clock(b);
        s.carCount = maxCars;
        s.signals = {-1, -1, -1, -1, -1, -1};
        run.signals(b, s.signals);
        for (std::size_t i = 0; i < s.cars.size(); ++i)
            s.cars[i] =
                i < run.cars.size() ? run.cars[i].at(static_cast<std::size_t>(b)) : parked();
        a.observe(s);
    }
    a.finish();
}

// Collects what the listener interface hands out.
struct Records : analysis::Listener {
    std::vector<analysis::Trip> trips;
    std::vector<analysis::SignalInterval> intervals;
    std::vector<std::array<analysis::LaneQueue, analysis::laneCount>> seconds;
    std::vector<std::array<Motion, 3>> motions; // of the first three cars, per boundary
    void tripCompleted(const analysis::Trip& t) override { trips.push_back(t); }
    void intervalEnded(const analysis::SignalInterval& s) override { intervals.push_back(s); }
    void queueSecond(std::int64_t second,
                     std::span<const analysis::LaneQueue, analysis::laneCount> lanes) override {
        EXPECT_EQ(second, static_cast<std::int64_t>(seconds.size()));
        seconds.push_back({});
        std::copy(lanes.begin(), lanes.end(), seconds.back().begin());
    }
    void frameObserved(const analysis::Analysis& a) override {
        motions.push_back({a.motion(0), a.motion(1), a.motion(2)});
    }
};

// Frames 1 to 30 last 10 ms, later ones 12 ms: durations, not frame counts, make the delay.
Micros clockAt(int boundary) {
    return boundary <= 30 ? ms(10 * boundary) : ms(300 + 12 * (boundary - 30));
}

// The west straight/right lane (stop line at x 211) and a south left-turn car. The red for
// west_to_east lasts until boundary 55, which first shows green; west_to_south turns green
// with it.
//  car 0, west straight on: enters at boundary 1 at x 207; drives frames 2-5 onto the stop
//    line; held at red frames 6-55; drives frames 56-60; respawned in frame 61.
//  car 1, west right turn: enters at boundary 11 at x 175; drives frames 12-18 to x 182,
//    29 px behind car 0; held by its probe frames 19-56 (car 0 moves off in frame 56, after
//    car 1's turn); waits out frames 57-75; drives frames 76-110 (onto the stop line at
//    boundary 104, off it in frame 105); respawned in frame 111.
//  car 2, south left turn: enters at boundary 1 at y 400; drives frames 2-3; held by its
//    probe in frame 4, waits out 5-23; drives 24; held 25, waits out 26-44; drives 45-90
//    (to y 351, short of its stop line at y 342); respawned in frame 91.
ScriptedRun handWorkedRun() {
    ScriptedRun run;
    run.frames = 120;
    run.clock = clockAt;
    run.signals = [](int b, analysis::SignalGroups& g) {
        if (b >= 55) g.west_to_east = g.west_to_south = 2;
        g.south_to_west = 2;
    };
    run.cars.push_back(CarScript(1, 3, 207, 290));
    run.cars[0].enterAfter(0).drive(4).heldAtRed(50).drive(5).respawn();
    run.cars.push_back(CarScript(1, 2, 175, 290));
    run.cars[1].enterAfter(10).drive(7).heldByProbe(38).waitOut().drive(35).respawn();
    run.cars.push_back(CarScript(2, 1, 320, 400));
    run.cars[2]
        .enterAfter(0)
        .drive(2)
        .heldByProbe(1)
        .waitOut()
        .drive(1)
        .heldByProbe(1)
        .waitOut()
        .drive(46)
        .respawn();
    return run;
}

TEST(TripMeasures, HandWorkedDelaysStopsAndStopLineTimes) {
    analysis::Analysis a;
    Records records;
    a.addListener(records);
    observeRun(handWorkedRun(), a);

    ASSERT_EQ(records.trips.size(), 3u);
    // In the order the trips ended: car 0 (frame 61), car 2 (frame 91), car 1 (frame 111).
    const analysis::Trip& first = records.trips[0];
    const analysis::Trip& turn = records.trips[2];
    const analysis::Trip& left = records.trips[1];
    ASSERT_EQ(first.car, 0);
    ASSERT_EQ(left.car, 2);
    ASSERT_EQ(turn.car, 1);

    // Car 0: frames 2 to 61 (60 frames: 29 of 10 ms, 31 of 12 ms = 662 ms); stood 6-55:
    // 25 frames of 10 ms and 25 of 12 ms.
    EXPECT_EQ(first.movement->name, "west-east");
    EXPECT_EQ(first.enterFrame, 2);
    EXPECT_EQ(first.exitFrame, 61);
    EXPECT_EQ(first.enter, ms(10));
    EXPECT_EQ(first.exit, ms(672));
    EXPECT_EQ(first.travel(), ms(662));
    EXPECT_EQ(first.movingFrames, 10);
    EXPECT_EQ(first.delay, ms(550));
    EXPECT_EQ(first.standingBy[analysis::bySignal], ms(550));
    EXPECT_EQ(first.stops, 1);
    EXPECT_EQ(first.stopArrival, ms(50));    // end of frame 5
    EXPECT_EQ(first.stopDeparture, ms(600)); // start of frame 56
    EXPECT_EQ(first.freeArrival(), ms(50));

    // Car 1: frames 12 to 111; stood 19-75, of which 19-30 at 10 ms (120) and 31-75 at 12 ms
    // (540): 660 ms, held by the probe 19-56 (120 + 312) and waiting 57-75 (228). It never
    // stood on the stop line: arrival and departure both at boundary 104.
    EXPECT_EQ(turn.movement->name, "west-south");
    EXPECT_EQ(turn.movingFrames, 7 + 35 + 1);
    EXPECT_EQ(turn.delay, ms(660));
    EXPECT_EQ(turn.standingBy[analysis::byProbe], ms(432));
    EXPECT_EQ(turn.standingBy[analysis::byWait], ms(228));
    EXPECT_EQ(turn.stops, 1);
    EXPECT_EQ(turn.stopArrival, clockAt(104));
    EXPECT_EQ(turn.stopDeparture, clockAt(104));
    EXPECT_EQ(turn.freeArrival(), clockAt(104) - ms(660));

    // Car 2: two stops of 20 frames each: 4-23 (200 ms), 25-30 and 31-44 (60 + 168 ms); the
    // holds in frames 4 and 25 (10 ms each), the rest waiting.
    EXPECT_EQ(left.movement->name, "south-west");
    EXPECT_EQ(left.stops, 2);
    EXPECT_EQ(left.delay, ms(428));
    EXPECT_EQ(left.standingBy[analysis::byProbe], ms(20));
    EXPECT_EQ(left.standingBy[analysis::byWait], ms(408));
    EXPECT_FALSE(left.stopArrival);
    EXPECT_EQ(left.movingFrames, 2 + 1 + 46 + 1);

    // The motion of each frame, seen live.
    EXPECT_EQ(records.motions[1][0], Motion::offRoad) << "entering is not a frame of the trip";
    EXPECT_EQ(records.motions[5][0], Motion::moved);
    EXPECT_EQ(records.motions[6][0], Motion::heldBySignal);
    EXPECT_EQ(records.motions[19][1], Motion::heldByProbe);
    EXPECT_EQ(records.motions[57][1], Motion::waiting);
    EXPECT_EQ(records.motions[75][1], Motion::waiting);
    EXPECT_EQ(records.motions[76][1], Motion::moved);
}

TEST(QueueMeasures, HandWorkedQueueAndBackOfQueue) {
    analysis::Analysis a;
    Records records;
    a.addListener(records);
    observeRun(handWorkedRun(), a);

    const int westStraight = analysis::laneIndex(1, 1);
    const int southLeft = analysis::laneIndex(2, 0);
    // Whole seconds 0 and 1: boundary 0 and boundary 89 (1.008 s), the first at or after 1 s.
    ASSERT_EQ(records.seconds.size(), 2u);
    EXPECT_EQ(records.seconds[0][westStraight].queued, 0);
    EXPECT_EQ(records.seconds[1][westStraight].queued, 0);

    // West lane 1: car 0 alone on the stop line in frames 6-18, both cars 19-55 (car 1 29 px
    // behind), then car 1 alone, 29 px back, 56-75: not a queue at the stop line any more.
    // South lane 0: car 2 stands short of its stop line in frames 4-23 and 25-44.
    const analysis::LaneQueues& q = a.queues();
    EXPECT_EQ(q.maxQueuedCars(westStraight), 2);
    EXPECT_EQ(q.maxBackOfQueuePx(westStraight), 29);
    EXPECT_EQ(q.maxQueuedCars(southLeft), 1);
    EXPECT_EQ(q.maxBackOfQueuePx(southLeft), 0);

    // Time at each queue length, in microseconds. West lane 1: 2 cars in frames 19-30 (12 x 10
    // ms) and 31-55 (25 x 12 ms) = 420 ms; 1 car in 6-18 (130 ms) and 56-75 (240 ms) = 370 ms;
    // none the rest of the 1.38 s.
    const auto& west = q.timeAt(westStraight);
    EXPECT_EQ(west[2], ms(420).count());
    EXPECT_EQ(west[1], ms(370).count());
    EXPECT_EQ(west[0], ms(1380 - 420 - 370).count());
    // South lane 0: car 2's 40 standing frames, 428 ms.
    EXPECT_EQ(q.timeAt(southLeft)[1], ms(428).count());
}

TEST(QueueMeasures, LiveQueueAtChosenBoundaries) {
    // The same run, stopped at a few boundaries.
    struct Case {
        int frames, queued, back;
    };
    for (const Case c : {Case{5, 0, 0}, Case{6, 1, 0}, Case{18, 1, 0}, Case{19, 2, 29},
                         Case{55, 2, 29}, Case{56, 1, 0}, Case{75, 1, 0}, Case{76, 0, 0}}) {
        ScriptedRun run = handWorkedRun();
        run.frames = c.frames;
        analysis::Analysis a;
        observeRun(run, a);
        const analysis::LaneQueue& lane = a.queue(analysis::laneIndex(1, 1));
        EXPECT_EQ(lane.queued, c.queued) << "boundary " << c.frames;
        EXPECT_EQ(lane.backOfQueuePx, c.back) << "boundary " << c.frames;
    }
}

TEST(SignalMeasures, IntervalsFromTheBoundaryThatShowsThem) {
    analysis::Analysis a;
    Records records;
    a.addListener(records);
    observeRun(handWorkedRun(), a);
    std::vector<std::string> westToEast;
    for (const analysis::SignalInterval& s : records.intervals)
        if (s.group == 1)
            westToEast.push_back(std::string(analysis::stateName(s.state)) + " " +
                                 std::to_string(s.begin.count()) + "-" +
                                 std::to_string(s.end.count()));
    // Red from the start to boundary 55 (600 ms), green from there to the end (1.38 s).
    EXPECT_EQ(westToEast, (std::vector<std::string>{"red 0-600000", "green 600000-1380000"}));
    EXPECT_EQ(a.phaseChanges(), 1);
}

// Five cars queued at a red in the west left-turn lane, 29 px apart, leave one after another
// once the green shows at boundary 10; every frame lasts 10 ms. The first three step off the
// stop line in frames 40, 70 and 100, the fourth and fifth 60 and 70 frames after the one
// before: headways 0.6 and 0.7 s from the fourth car on.
ScriptedRun fiveQueuedCars() {
    ScriptedRun run;
    run.frames = 400;
    run.clock = [](int b) { return ms(10 * b); };
    run.signals = [](int b, analysis::SignalGroups& g) {
        if (b >= 10) g.west_to_north = 2;
    };
    const std::vector<int> leaves = {40, 70, 100, 160, 230};
    for (int k = 0; k < 5; ++k) {
        const int distance = 29 * k;
        CarScript car(1, 4, 211 - distance - 3, 240);
        car.enterAfter(0).drive(3).heldByProbe(7);
        // Then it stands until it drives up to the stop line and off it in its frame.
        const int standUntil = leaves[static_cast<std::size_t>(k)] - distance - 1;
        car.heldByProbe(standUntil - 11).drive(distance + 1 + 5).respawn();
        run.cars.push_back(car);
    }
    return run;
}

TEST(SaturationMeasures, HeadwaysFromTheFourthQueuedCar) {
    const ScriptedRun run = fiveQueuedCars();
    analysis::Analysis a;
    observeRun(run, a);
    const std::vector<double>& h = a.headways(analysis::laneIndex(1, 0));
    ASSERT_EQ(h.size(), 2u);
    EXPECT_NEAR(h[0], 0.6, 1e-12);
    EXPECT_NEAR(h[1], 0.7, 1e-12);
}

// The hand-worked run's figures: delays of 550, 660 and 428 ms, four stops, 1.38 s in all.
TEST(SummaryFigures, DelaysAndQueuesButNoLettersBeforeTheAnalysisPeriod) {
    analysis::Analysis a;
    observeRun(handWorkedRun(), a);
    const analysis::Summary s = analysis::summarize(a);

    EXPECT_EQ(s.crossing.trips, 3);
    EXPECT_NEAR(*s.crossing.meanSeconds, (0.550 + 0.660 + 0.428) / 3, 1e-12);
    EXPECT_EQ(s.crossing.p50Seconds, 0.550);
    EXPECT_EQ(s.crossing.p95Seconds, 0.660);
    EXPECT_EQ(s.crossing.maxSeconds, 0.660);
    EXPECT_NEAR(*s.crossing.stopsPerVehicle, 4.0 / 3, 1e-12);
    EXPECT_FALSE(s.crossing.los) << "1.38 s is shorter than the 900 s analysis period";
    EXPECT_NE(s.crossing.losReason.find("900 s"), std::string_view::npos);

    const analysis::DelayFigures& west = s.approaches[0];
    EXPECT_EQ(west.trips, 2);
    EXPECT_NEAR(*west.meanSeconds, 0.605, 1e-12);
    const analysis::DelayFigures& east = s.approaches[2];
    EXPECT_EQ(east.trips, 0);
    EXPECT_FALSE(east.meanSeconds);
    EXPECT_FALSE(east.losReason.empty());
    EXPECT_EQ(s.movements[analysis::movementOf(2, 1)->index].stopsPerVehicle, 2);

    // West lane 1 queued 0 for 590 ms (42.8 %), 1 for 370 ms (to 69.6 %), 2 for 420 ms.
    const analysis::QueueFigures& q = s.queues[analysis::laneIndex(1, 1)];
    EXPECT_EQ(q.p50Cars, 1);
    EXPECT_EQ(q.p95Cars, 2);
    EXPECT_EQ(q.maxCars, 2);
    EXPECT_EQ(q.backOfQueueMaxPx, 29);
    EXPECT_FALSE(q.cycleMaxP95Cars) << "west_to_north never turned green: no cycle";
    EXPECT_EQ(s.signalPlan.cycles, 0);
    EXPECT_FALSE(s.theory[0].webster.value);
    EXPECT_FALSE(s.theory[0].webster.reason.empty());
}

TEST(SummaryFigures, LettersOnceTheRunCoversTheAnalysisPeriod) {
    // The same run, then 91 empty frames of 10 s: 911.38 s in all.
    ScriptedRun run = handWorkedRun();
    run.frames = 211;
    run.clock = [](int b) { return b <= 120 ? clockAt(b) : clockAt(120) + ms(10'000) * (b - 120); };
    analysis::Analysis a;
    observeRun(run, a);
    const analysis::Summary s = analysis::summarize(a);
    EXPECT_EQ(s.crossing.los, 'A');
    EXPECT_EQ(s.approaches[0].los, 'A');
    EXPECT_FALSE(s.approaches[2].los) << "no trips from the east";
}

TEST(SummaryFigures, SaturationFlowFromTheMedianHeadway) {
    // Headways of 0.6 and 0.7 s (SaturationMeasures above): the median by nearest rank is the
    // lower one, 0.6 s, so 6000 vehicles an hour.
    ScriptedRun run = fiveQueuedCars();
    analysis::Analysis a;
    observeRun(run, a);
    const analysis::Summary s = analysis::summarize(a);
    const analysis::SaturationFigures& f = s.saturation[0];
    EXPECT_EQ(f.departuresMeasured, 2);
    EXPECT_NEAR(*f.headwaySeconds, 0.6, 1e-12);
    EXPECT_NEAR(*f.flowVph, 6000, 1e-6);
}

// ---------------------------------------------------------------------------------------

TEST(Percentiles, NearestRankOnASmallSeries) {
    // Unsorted on purpose.
    const std::vector<double> series = {40, 15, 50, 35, 20};
    struct Case {
        int percent;
        double value;
    };
    for (const Case c : {Case{0, 15}, Case{5, 15}, Case{20, 15}, Case{21, 20}, Case{30, 20},
                         Case{40, 20}, Case{50, 35}, Case{95, 50}, Case{100, 50}})
        EXPECT_EQ(analysis::percentile(series, c.percent), c.value) << c.percent << " %";
    EXPECT_EQ(analysis::percentile({4, 1, 3, 2}, 50), 2) << "the lower middle value";
    EXPECT_EQ(analysis::percentile({}, 50), std::nullopt);
}

TEST(Percentiles, OverTimeAtEachValue) {
    // 50 units of time at 0 cars, 33 at 1, 37 at 2: 41.7 % at or below 0, 69.2 % at or below 1.
    const std::vector<std::int64_t> timeAt = {50, 33, 37, 0};
    EXPECT_EQ(analysis::weightedPercentile(timeAt, 41), 0);
    EXPECT_EQ(analysis::weightedPercentile(timeAt, 42), 1);
    EXPECT_EQ(analysis::weightedPercentile(timeAt, 69), 1);
    EXPECT_EQ(analysis::weightedPercentile(timeAt, 70), 2);
    EXPECT_EQ(analysis::weightedPercentile(timeAt, 100), 2);
    EXPECT_EQ(analysis::weightedPercentile(std::vector<std::int64_t>{0, 0}, 50), std::nullopt);
}

TEST(LevelOfService, AtAndJustPastEachBoundary) {
    struct Case {
        double delay;
        char letter;
    };
    for (const Case c : {Case{0, 'A'}, Case{10, 'A'}, Case{10.001, 'B'}, Case{20, 'B'},
                         Case{20.001, 'C'}, Case{35, 'C'}, Case{35.001, 'D'}, Case{55, 'D'},
                         Case{55.001, 'E'}, Case{80, 'E'}, Case{80.001, 'F'}, Case{500, 'F'}})
        EXPECT_EQ(analysis::levelOfService(c.delay), c.letter) << c.delay << " s";
}

TEST(Webster, AgainstAHandComputedValue) {
    // c = 60 s, lambda = 0.5, x = 0.5, q = 0.2 veh/s:
    //   60 x 0.25 / (2 x 0.75)                     = 10
    //   0.25 / (2 x 0.2 x 0.5)                     =  1.25
    //   0.65 x (60 / 0.04)^(1/3) x 0.5^4.5
    //     = 0.65 x 11.447142 x 0.0441942            =  0.328833
    //   d                                          = 10.921167
    const analysis::Estimate d = analysis::websterDelay(60, 0.5, 0.5, 0.2);
    ASSERT_TRUE(d.value);
    EXPECT_NEAR(*d.value, 10.921167, 1e-6);
    EXPECT_TRUE(d.reason.empty());
}

TEST(Webster, NoSteadyStateAtOrAboveSaturation) {
    for (const double x : {1.0, 1.2}) {
        const analysis::Estimate d = analysis::websterDelay(56, 0.2, x, 0.1);
        EXPECT_FALSE(d.value) << x;
        EXPECT_FALSE(d.reason.empty()) << x;
    }
    EXPECT_FALSE(analysis::websterDelay(56, 0.2, 0, 0).value) << "no arrivals";
}

} // namespace
