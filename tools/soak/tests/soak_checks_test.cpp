// The soak's checks, each shown a fault it must catch and the sound case it must pass.

#include "lane_check.h"
#include "sample_model.h"
#include "screen_check.h"
#include "signal_check.h"
#include "trip_watch.h"

#include "model/cars.h"
#include "model/signals.h"
#include "platform/raster.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using analysis::CarSample;
using analysis::FrameSample;
using analysis::SignalGroups;

// A car on the road unless eta is given, which makes it a waiting one. vari doubles as the body
// colour in SoakScreen::draw().
CarSample car(int dir1, int dir2, int x, int y, int angle, int stage = 1, int eta = 0) {
    CarSample c;
    c.dir1 = static_cast<std::int16_t>(dir1);
    c.dir2 = static_cast<std::int16_t>(dir2);
    c.origoX = static_cast<std::int16_t>(x);
    c.origoY = static_cast<std::int16_t>(y);
    c.angle = static_cast<std::int16_t>(angle);
    c.stage = static_cast<std::int16_t>(stage);
    c.eta = static_cast<std::int16_t>(eta);
    c.vari = 5;
    c.sCounter = -1;
    return c;
}

// The groups of phase 1..12.
SignalGroups signalsOf(int phase) {
    const model::Groups& g = model::phases[static_cast<std::size_t>(phase - 1)].groups;
    return {g[0], g[1], g[2], g[3], g[4], g[5]};
}

// Cars keep the order of the list, so the first is car 0 in problem texts and in ownerAt(). The
// lane counters are left for countPlaces() to fill.
FrameSample sampleOf(std::initializer_list<CarSample> cars) {
    FrameSample s;
    for (const CarSample& c : cars)
        s.cars[static_cast<std::size_t>(s.carCount++)] = c;
    s.signals = signalsOf(1);
    return s;
}

// Counters that match the cars' places.
void countPlaces(FrameSample& s) {
    for (auto& side : s.queue)
        side = {0, 0};
    for (int i = 0; i < s.carCount; ++i) {
        const CarSample& c = s.cars[static_cast<std::size_t>(i)];
        if (!model::holdsPlace(soak::modelCar(c))) continue;
        const model::Lane lane = model::laneOf(soak::modelCar(c));
        // Sides count from 1 and lane indexes from 0, so side 2, index 0 is queue[1][0].
        ++s.queue[static_cast<std::size_t>(lane.side - 1)][static_cast<std::size_t>(lane.index)];
    }
}

TEST(SoakLanes, CounterMustEqualTheCarsHoldingAPlace) {
    // Two of the cars share queue[0][0], one of them still waiting with eta 30, so the sound count
    // there is 2 and one more gives the 3 in the message.
    FrameSample s =
        sampleOf({car(1, 4, -13, 240, 0, 1, 30), car(1, 4, 100, 240, 0), car(2, 3, 377, 400, 90)});
    countPlaces(s);
    EXPECT_EQ(soak::checkLanes(s), std::nullopt);

    FrameSample high = s;
    ++high.queue[0][0];
    const auto problem = soak::checkLanes(high);
    ASSERT_TRUE(problem);
    EXPECT_NE(problem->find("queue[0][0] is 3"), std::string::npos) << *problem;

    FrameSample low = s;
    --low.queue[1][1];
    EXPECT_TRUE(soak::checkLanes(low));
}

TEST(SoakLanes, CounterAboveItsLimitFailsEvenWhenTheCarsAgree) {
    FrameSample s;
    // All seven wait at one spawn point and hold a place, so the counter of 7 agrees with the cars
    // and what is left to fail is the limit of 6.
    for (int i = 0; i < 7; ++i)
        s.cars[static_cast<std::size_t>(s.carCount++)] = car(2, 1, 320, 492, 90, 1, 100 + i);
    countPlaces(s);
    ASSERT_EQ(s.queue[1][0], 7);
    const auto problem = soak::checkLanes(s);
    ASSERT_TRUE(problem);
    EXPECT_NE(problem->find("limit 6"), std::string::npos) << *problem;
}

// Frames of a sound sequencer, 10 ms apart, polled without delay (21 cars on the road).
class SignalRun {
public:
    static constexpr std::time_t start = 1000;

    // Runs until `until`; `fault` may change the groups of a frame.
    template <typename Fault> std::optional<std::string> run(platform::Micros until, Fault fault) {
        // Frame 0 is observed unchanged, as the watch takes its starting point from it; faults
        // apply from the first 10 ms step.
        std::optional<std::string> problem = watch_.observe(sample(), time1_);
        for (clock_ = platform::Micros(10'000); !problem && clock_ <= until;
             clock_ += platform::Micros(10'000)) {
            const std::time_t reading =
                start + static_cast<std::time_t>(clock_.count() / 1'000'000);
            if (reading >= time1_ + model::phases[static_cast<std::size_t>(phase_ - 1)].seconds) {
                phase_ = phase_ % 12 + 1;
                time1_ = reading;
            }
            FrameSample s = sample();
            // The fault changes the copy the watch sees, while phase_ and time1_ run on soundly. A
            // phase shown early therefore comes with the old time1.
            fault(s, clock_);
            problem = watch_.observe(s, time1_);
        }
        return problem;
    }
    const soak::SignalWatch& watch() const { return watch_; }

private:
    FrameSample sample() const {
        FrameSample s;
        s.clock = clock_;
        s.lkm = 21;
        s.signals = signalsOf(phase_);
        return s;
    }

    soak::SignalWatch watch_{start};
    platform::Micros clock_{0};
    int phase_ = 1;
    std::time_t time1_ = start;
};

// Polls fall exactly on whole seconds here, so the cycles end at 56, 112 and 168 s with no spread;
// a fourth would end at 224 s, past the 200 s run.
TEST(SoakSignals, SoundCycleKeepsItsFiftySixSeconds) {
    SignalRun run;
    EXPECT_EQ(run.run(platform::Micros(200'000'000), [](FrameSample&, platform::Micros) {}),
              std::nullopt);
    EXPECT_EQ(run.watch().cyclesCompleted(), 3);
    EXPECT_EQ(run.watch().shortestCycle(), platform::Micros(56'000'000));
    EXPECT_EQ(run.watch().longestCycle(), platform::Micros(56'000'000));
}

TEST(SoakSignals, FaultsInTheCycleAreCaught) {
    struct Case {
        const char* what;
        void (*fault)(FrameSample&, platform::Micros);
        const char* expected;
    };
    const Case cases[] = {
        {"a phase skipped",
         [](FrameSample& s, platform::Micros t) {
             // Phase 2 is due at 10 s. The order is checked before the times, so the jump from 1
             // to 3 is what gets reported.
             if (t >= platform::Micros(10'000'000)) s.signals = signalsOf(3);
         },
         "followed by phase 3"},
        {"a phase kept too long",
         [](FrameSample& s, platform::Micros t) {
             // The poll at 10.00 s reads 1010, the due time, and still shows phase 1, so the first
             // of these frames is already reported.
             if (t >= platform::Micros(10'000'000) && t < platform::Micros(10'500'000))
                 s.signals = signalsOf(1);
         },
         "due to end"},
        {"a phase ended early",
         [](FrameSample& s, platform::Micros t) {
             // At 9.5 s the clock reads 1009, one short of the 1010 at which phase 1 may end.
             if (t >= platform::Micros(9'500'000)) s.signals = signalsOf(2);
         },
         "before clock"},
        {"groups that are no phase",
         [](FrameSample& s, platform::Micros t) {
             if (t >= platform::Micros(30'000'000)) s.signals.south_to_north = 2;
         },
         "no phase"},
    };
    for (const Case& c : cases) {
        SignalRun run;
        const auto problem = run.run(platform::Micros(60'000'000), c.fault);
        ASSERT_TRUE(problem) << c.what;
        EXPECT_NE(problem->find(c.expected), std::string::npos) << c.what << ": " << *problem;
    }
}

// A start screen: a road line and the lamps of phase 1.
class SoakScreen : public ::testing::Test {
protected:
    // start_ keeps the sound scenery for the check, and screen_ is a copy that tests draw on or
    // spoil.
    void SetUp() override {
        platform::raster::drawLine(*start_, {0, 165}, {235, 165},
                                   {15, 0xFFFF, platform::raster::Thickness::thick});
        model::paintLamps(*start_, soak::modelGroups(phase1));
        *screen_ = *start_;
    }
    // Covers the same pixels as ScreenCheck marks for the car: the same four corners and the same
    // dots of radius 1. If the two shapes differed, sound frames could show stray pixels.
    void draw(const CarSample& c) {
        const model::Body body = model::bodyOf(soak::modelCar(c));
        std::array<platform::raster::Point, 4> points{};
        for (std::size_t i = 0; i < 4; ++i)
            points[i] = {body.corner[2 * i], body.corner[2 * i + 1]};
        platform::raster::fillPolygon(*screen_, points, static_cast<std::uint8_t>(c.vari));
        const model::Dots dots = model::dotsOf(soak::modelCar(c));
        for (int i = 0; i < dots.count; ++i)
            platform::raster::fillEllipse(*screen_, {dots.centre[i].x, dots.centre[i].y}, 1, 1, 14,
                                          14);
    }

    const SignalGroups phase1 = signalsOf(1);
    std::unique_ptr<platform::Screen> start_ = std::make_unique<platform::Screen>();
    std::unique_ptr<platform::Screen> screen_ = std::make_unique<platform::Screen>();
};

TEST_F(SoakScreen, CarsMarkingsAndLampsPass) {
    soak::ScreenCheck check(*start_, phase1);
    EXPECT_EQ(check.startProblem(), std::nullopt);
    CarSample turning = car(1, 4, 300, 220, 40, 5);
    turning.signal_l = true;
    turning.sCounter = 100;
    draw(turning);
    draw(car(2, 4, 377, 400, 90));
    EXPECT_EQ(check.observe(sampleOf({turning, car(2, 4, 377, 400, 90)}), *screen_), std::nullopt);
    // ownerAt() answers from the observe() just above. The turning car is first in the sample,
    // hence index 0; (100, 165) lies on the road line and (100, 100) on black ground.
    EXPECT_EQ(check.ownerAt({300, 220}).kind, soak::Owner::Kind::car);
    EXPECT_EQ(check.ownerAt({300, 220}).car, 0);
    EXPECT_EQ(check.ownerAt({100, 165}).kind, soak::Owner::Kind::scenery);
    EXPECT_EQ(check.ownerAt({100, 100}).kind, soak::Owner::Kind::nobody);
}

TEST_F(SoakScreen, StrayLostAndWrongPixelsAreCaught) {
    struct Case {
        const char* what;
        void (*spoil)(platform::Screen&);
        const char* expected;
    };
    // Each case changes one pixel of a copy, on black ground, on the road line at y 165 or on a
    // lamp, so the count in the message is 1.
    const Case cases[] = {
        {"a stray pixel", [](platform::Screen& s) { s.at(500, 400) = 3; }, "1 stray"},
        {"a marking pixel gone", [](platform::Screen& s) { s.at(100, 165) = 0; }, "1 lost"},
        {"a lamp in the wrong colour", [](platform::Screen& s) { s.at(221, 331) = 12; },
         "1 wrong colour"},
    };
    for (const Case& c : cases) {
        soak::ScreenCheck check(*start_, phase1);
        platform::Screen spoilt = *screen_;
        c.spoil(spoilt);
        const auto problem = check.observe(sampleOf({}), spoilt);
        ASSERT_TRUE(problem) << c.what;
        EXPECT_NE(problem->find(c.expected), std::string::npos) << c.what << ": " << *problem;
    }
}

TEST_F(SoakScreen, LampsMustFollowTheSignalGroups) {
    soak::ScreenCheck check(*start_, phase1);
    FrameSample s = sampleOf({});
    s.signals = signalsOf(2);
    // The check repaints its reference for phase 2 while the screen still shows the lamps of phase
    // 1. The second observe() finds the groups unchanged and passes once the screen has caught up.
    EXPECT_TRUE(check.observe(s, *screen_)) << "lamps not repainted for phase 2";
    model::paintLamps(*screen_, soak::modelGroups(s.signals));
    EXPECT_EQ(check.observe(s, *screen_), std::nullopt);
}

TEST_F(SoakScreen, PixelJustOutsideACarIsStray) {
    soak::ScreenCheck check(*start_, phase1);
    const CarSample c = car(1, 3, 300, 290, 0);
    draw(c);
    EXPECT_EQ(check.observe(sampleOf({c}), *screen_), std::nullopt);
    // The body reaches y + 7 at the rear and y + 6 at the front: (306, 297) is just outside.
    screen_->at(306, 297) = 14;
    // 14 is also the colour draw() gives a car's dots, but ownership goes by place, so the colour
    // does not excuse the pixel.
    const auto problem = check.observe(sampleOf({c}), *screen_);
    ASSERT_TRUE(problem);
    EXPECT_NE(problem->find("(306, 297) stray: shows 14"), std::string::npos) << *problem;
}

TEST_F(SoakScreen, StartScreenWithLampsOfAnotherPhaseIsAProblem) {
    // start_ has the lamps of phase 1, so painting those of phase 2 into the reference leaves a
    // difference, which the constructor finds without an observe().
    soak::ScreenCheck check(*start_, signalsOf(2));
    EXPECT_TRUE(check.startProblem());
}

class SoakTrips : public SoakScreen {
protected:
    // Runs `frames` frames of standing cars; returns the first problem.
    std::optional<std::string> stand(FrameSample s, int frames,
                                     soak::TripWatch::Limits limits = {
                                         platform::Micros(125'000'000)}) {
        soak::ScreenCheck check(*start_, phase1);
        soak::TripWatch watch(limits);
        // Frame 0 is observed as well, so the frame count is the number of 10 ms steps after it:
        // 200 frames end at 2 s.
        for (int f = 0; f <= frames; ++f) {
            s.frame = f;
            s.clock = platform::Micros(f * 10'000);
            // The screen check goes first because the trip watch is handed it for ownership, which
            // is as of the last observe().
            if (auto problem = check.observe(s, *screen_)) return problem;
            if (auto problem = watch.observe(s, *screen_, &check)) return problem;
        }
        return std::nullopt;
    }
};

TEST_F(SoakTrips, StopWithNothingInSightFails) {
    CarSample c = car(1, 3, 100, 290, 0);
    draw(c);
    const auto problem = stand(sampleOf({c}), 30);
    ASSERT_TRUE(problem);
    EXPECT_NE(problem->find("nothing holding it for 22 frames"), std::string::npos) << *problem;
}

// stand() leaves the signals alone, so the car faces red throughout. 2000 frames are 20 s, well
// inside the 125 s trip limit.
TEST_F(SoakTrips, WaitAtARedStopLineIsAllowed) {
    CarSample c = car(1, 3, 211, 290, 0);
    draw(c);
    EXPECT_EQ(stand(sampleOf({c}), 2000), std::nullopt); // west_to_east is red in phase 1
}

TEST_F(SoakTrips, TripLongerThanTheLimitFails) {
    CarSample c = car(1, 3, 211, 290, 0);
    draw(c);
    // The same permitted wait as above, but 2 s of it against a limit of 1 s, so the trip's length
    // is the fault left to report.
    const auto problem = stand(sampleOf({c}), 200, {platform::Micros(1'000'000)});
    ASSERT_TRUE(problem);
    EXPECT_NE(problem->find("limit 1.000 s"), std::string::npos) << *problem;
}

TEST_F(SoakTrips, HeldByAMarkingFails) {
    // A north straight-on car whose probe falls on the road line at y 165.
    CarSample c = car(4, 2, 100, 148, 270);
    c.moveAgain = 19;
    draw(c);
    // The line lies 17 px below the car's y of 148. Five frames are enough here, fewer than the 22
    // reported for a stop with nothing in sight.
    const auto problem = stand(sampleOf({c}), 5);
    ASSERT_TRUE(problem);
    EXPECT_NE(problem->find("held by the road or a lamp"), std::string::npos) << *problem;
}

TEST_F(SoakTrips, RingOfCarsHoldingEachOtherIsALockUp) {
    // Nose to nose on one line: each probe falls on the other's front edge.
    CarSample east = car(1, 3, 100, 100, 0), west = car(3, 1, 129, 100, 180);
    east.moveAgain = west.moveAgain = 19;
    west.vari = 9;
    draw(east);
    draw(west);
    // 60 frames are 0.6 s, far below the trip limit, so that limit plays no part. east is car 0
    // and west is car 1, so it is west that waits for car 0.
    const auto problem = stand(sampleOf({east, west}), 60);
    ASSERT_TRUE(problem);
    EXPECT_NE(problem->find("lock-up since frame 0"), std::string::npos) << *problem;
    EXPECT_NE(problem->find("waits for car 0"), std::string::npos) << *problem;
}

} // namespace
