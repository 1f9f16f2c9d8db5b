#include "shell/shell.h"

#include "model/pacing.h"
#include "platform/headless_rig.h"
#include "platform/instrumentation.h"
#include "platform/platform.h"
#include "platform/runtime.h"
#include "support/headless_fixture.h"
#include "support/random_draws.h"

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <vector>

namespace {

using testing_support::drawOf;

// Scripts the thirty cars' draws: every car straight on, spread over the four arms so that no
// lane overflows (no redraws), with the given entry countdowns.
void scriptCars(const std::array<int, maxCars>& etas) {
    std::vector<int> draws;
    for (int i = 0; i < maxCars; ++i) {
        const int dir1 = i < 8 ? 1 : i < 14 ? 2 : i < 22 ? 3 : i < 28 ? 4 : 1;
        const int dir2 = i < 28 ? (dir1 + 1) % 4 + 1 : 1;
        for (const int r : {drawOf(dir1 - 1, 4), drawOf(dir2 - 1, 4), drawOf(i % 13, 13),
                            drawOf(etas[static_cast<std::size_t>(i)] - 10, newCar)})
            draws.push_back(r);
    }
    platform::randomSource().script(draws);
}

std::array<int, maxCars> etasAll(int eta) {
    std::array<int, maxCars> etas{};
    etas.fill(eta);
    return etas;
}

// What the frame loop showed at the boundary after each frame (index 0: before the first).
struct Boundary {
    std::vector<std::int16_t> etas;
    int qWait;
    int lkm;
    long fillpolys;
    long elapsedMicros;
};

class Loop : public ::testing::Test {
protected:
    static constexpr std::time_t seed = 1000;
    platform::HeadlessRig rig = platform::installHeadless(seed);
    std::vector<Boundary> boundaries;

    void SetUp() override { resetSystemState(); }

    void run(long frames) {
        platform::setFrameObserver([this] {
            Boundary b{{},
                       qWait,
                       loopView().lkm,
                       platform::callCounts().fillpoly,
                       rig.clock.elapsed().count()};
            for (const biili& car : loopView().cars)
                b.etas.push_back(car.eta);
            boundaries.push_back(b);
        });
        rig.display.pressKeyAfterFrames(frames);
        EXPECT_EQ(crossingMain(), 0);
        ASSERT_EQ(boundaries.size(), static_cast<std::size_t>(frames) + 1);
    }
    int eta(long frame, int car) const {
        return boundaries[static_cast<std::size_t>(frame)].etas[static_cast<std::size_t>(car)];
    }
    // Polygons filled (cars erased or drawn) during the frame.
    long fillsIn(long frame) const {
        return boundaries[static_cast<std::size_t>(frame)].fillpolys -
               boundaries[static_cast<std::size_t>(frame - 1)].fillpolys;
    }
};

TEST_F(Loop, KeyWaitingBeforeTheFirstFrameRunsNoFrame) {
    rig.display.pressKey('q');
    EXPECT_EQ(crossingMain(), 0);
    EXPECT_EQ(rig.display.framesDone(), 0);
    EXPECT_EQ(platform::callCounts().frames, 1) << "one kbhit";
    EXPECT_EQ(platform::callCounts().fillpoly, 0) << "no car drawn";
    EXPECT_EQ(rig.clock.elapsed().count(), 0) << "no delay";
    ASSERT_TRUE(rig.display.keyWaiting()) << "the key is left unread";
    EXPECT_EQ(rig.display.takeKey(), 'q');
}

// A car created with eta 10 counts down in frames 1 to 10 and is first erased, moved and
// drawn in frame 11; the car after it does not count down in frame 10.
TEST_F(Loop, EarliestEntryIsFrame11) {
    auto etas = etasAll(2009);
    etas[0] = 10;
    scriptCars(etas);
    run(31);
    for (long k = 0; k <= 10; ++k) {
        EXPECT_EQ(eta(k, 0), 10 - k) << "frame " << k;
        EXPECT_EQ(boundaries[static_cast<std::size_t>(k)].lkm, 0) << "frame " << k;
        if (k > 0) {
            EXPECT_EQ(fillsIn(k), 0) << "frame " << k;
        }
    }
    EXPECT_EQ(boundaries[10].qWait, 19);
    EXPECT_EQ(eta(10, 1), 2009 - 9) << "after the entering car in the pass";
    EXPECT_EQ(boundaries[11].lkm, 1);
    EXPECT_GE(fillsIn(11), 1);
    // No counting down in the 19 frames after the entry frame; it resumes in the 20th.
    EXPECT_EQ(eta(29, 1), 2000);
    EXPECT_EQ(boundaries[29].qWait, 0);
    EXPECT_EQ(eta(30, 1), 1999);
}

// Two cars with equal eta: the lower index enters first, the other 20 frames later; cars
// before the entering one in the pass have counted down in that frame, cars after it have not.
TEST_F(Loop, EqualEtaEntersByIndexTwentyFramesApart) {
    auto etas = etasAll(2009);
    etas[3] = 10;
    etas[7] = 10;
    scriptCars(etas);
    run(32);
    EXPECT_EQ(eta(10, 3), 0);
    EXPECT_EQ(eta(10, 7), 1);
    EXPECT_EQ(eta(10, 1), 1999);
    EXPECT_EQ(eta(10, 5), 2000);
    EXPECT_EQ(eta(29, 7), 1);
    EXPECT_EQ(eta(30, 7), 0);
    EXPECT_EQ(boundaries[30].qWait, 19);
    EXPECT_EQ(boundaries[30].lkm, 1);
    EXPECT_EQ(boundaries[31].lkm, 2);
}

// With the seeded generator's traffic, respawns included: at most one entry a frame, entries
// at least 20 frames apart, qWait within 0 to 20.
TEST_F(Loop, EntriesAreSpacedWithSeededTraffic) {
    run(4000); // seed 1000
    std::vector<long> entries;
    for (long k = 1; k <= 4000; ++k) {
        int entered = 0;
        for (int car = 0; car < maxCars; ++car)
            entered += eta(k - 1, car) > 0 && eta(k, car) == 0;
        EXPECT_LE(entered, 1) << "frame " << k;
        if (entered > 0) entries.push_back(k);
        EXPECT_GE(boundaries[static_cast<std::size_t>(k)].qWait, 0);
        EXPECT_LE(boundaries[static_cast<std::size_t>(k)].qWait, 20);
    }
    ASSERT_GT(entries.size(), 30u) << "respawned cars enter again";
    for (std::size_t n = 1; n < entries.size(); ++n)
        EXPECT_GE(entries[n] - entries[n - 1], 20)
            << "entries in frames " << entries[n - 1] << " and " << entries[n];
}

// The delay of each frame, read off the virtual clock between frame boundaries (0.25 ms a
// polygon fill is the rest), follows the pacing table for every count of cars on the road
// from 0 to 21.
TEST_F(Loop, PacingTable) {
    scriptCars(etasAll(10)); // one car enters every 20 frames from frame 10
    run(430);
    std::set<int> seen;
    for (long k = 1; k <= 430; ++k) {
        const Boundary& b = boundaries[static_cast<std::size_t>(k)];
        const long delayMicros = b.elapsedMicros -
                                 boundaries[static_cast<std::size_t>(k - 1)].elapsedMicros -
                                 250 * fillsIn(k);
        const int lkm = b.lkm;
        EXPECT_EQ(delayMicros, 1000 * model::frameDelayMs(lkm)) << "frame " << k << ", lkm " << lkm;
        seen.insert(lkm);
    }
    for (int lkm = 0; lkm <= 21; ++lkm)
        EXPECT_TRUE(seen.count(lkm)) << "no frame with lkm " << lkm;
}

} // namespace
