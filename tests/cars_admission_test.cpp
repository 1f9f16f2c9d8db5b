#include "cars/biili.h"

#include "model/cars.h"
#include "platform/headless_rig.h"
#include "platform/platform.h"
#include "platform/runtime.h"
#include "shell/shell.h"
#include "support/car_fixture.h"
#include "support/headless_fixture.h"
#include "support/random_draws.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

using testing_support::drawOf;
using testing_support::queuedCars;

int side(int d) { return drawOf(d - 1, 4); }
int colour(int vari) { return drawOf(vari - 1, 13); }
int createdEta(int eta) { return drawOf(eta - 10, newCar); }
int respawnedEta(int eta) { return drawOf(eta - 1, newCar); }

void script(const std::vector<int>& results) { platform::randomSource().script(results); }

// All scripted draws were taken and no more: the generator (unseeded, as after srand(1)) is
// still at its first result.
void expectScriptUsedUp() {
    EXPECT_EQ(platform::randomSource().scriptLeft(), 0u);
    EXPECT_EQ(dos::rand(), 346) << "the generator was advanced";
}

enum class Signal { none, right, left };

struct Admission {
    int dir1, dir2;
    int side, lane; // queue[side][lane]
    int x, y, angle;
    Signal signal;
    int dir2After;
};

// Every pair of entry and exit side and the lane it is admitted to.
constexpr std::array<Admission, 16> admissions{{
    {1, 1, 0, 0, -13, 240, 0, Signal::left, 4},
    {1, 2, 0, 1, -13, 290, 0, Signal::right, 2},
    {1, 3, 0, 1, -13, 290, 0, Signal::none, 3},
    {1, 4, 0, 0, -13, 240, 0, Signal::left, 4},
    {2, 1, 1, 0, 320, 492, 90, Signal::left, 1},
    {2, 2, 1, 0, 320, 492, 90, Signal::left, 1},
    {2, 3, 1, 1, 377, 492, 90, Signal::right, 3},
    {2, 4, 1, 1, 377, 492, 90, Signal::none, 4},
    {3, 1, 2, 1, 652, 190, 180, Signal::none, 1},
    {3, 2, 2, 0, 652, 240, 180, Signal::left, 2},
    {3, 3, 2, 0, 652, 240, 180, Signal::left, 2},
    {3, 4, 2, 1, 652, 190, 180, Signal::right, 4},
    {4, 1, 3, 1, 263, -13, 270, Signal::right, 1},
    {4, 2, 3, 1, 263, -13, 270, Signal::none, 2},
    {4, 3, 3, 0, 320, -13, 270, Signal::left, 3},
    {4, 4, 3, 0, 320, -13, 270, Signal::left, 3},
}};

class Admit : public ::testing::Test {
protected:
    void SetUp() override {
        platform::installHeadless(0);
        resetSystemState();
    }
};

void expectPlaced(const biili& car, const Admission& a, const char* how) {
    SCOPED_TRACE(testing::Message() << how << " " << a.dir1 << "->" << a.dir2);
    EXPECT_EQ(car.dir1, a.dir1);
    EXPECT_EQ(car.dir2, a.dir2After);
    EXPECT_EQ(car.origoX, a.x);
    EXPECT_EQ(car.origoY, a.y);
    EXPECT_EQ(car.angle, a.angle);
    EXPECT_EQ(car.signal_r, a.signal == Signal::right);
    EXPECT_EQ(car.signal_l, a.signal == Signal::left);
    EXPECT_EQ(car.sCounter, a.signal == Signal::none ? -1 : 150);
    EXPECT_EQ(car.stage, 1);
    EXPECT_EQ(car.moveAgain, 0);
    EXPECT_EQ(car.rad, 0);
    EXPECT_EQ(queue[a.side][a.lane], 1);
    EXPECT_EQ(queuedCars(), 1);
    // The body polygon around the spawn point, wholly off the screen.
    model::Car placed;
    placed.x = a.x;
    placed.y = a.y;
    placed.angle = a.angle;
    const model::Body body = model::bodyOf(placed);
    bool left = true, right = true, above = true, below = true;
    for (std::size_t i = 0; i < 4; ++i) {
        const int x = car.corner[2 * i], y = car.corner[2 * i + 1];
        EXPECT_EQ(x, body.corner[2 * i]);
        EXPECT_EQ(y, body.corner[2 * i + 1]);
        left = left && x < 0;
        right = right && x > 639;
        above = above && y < 0;
        below = below && y > 479;
    }
    EXPECT_TRUE(left || right || above || below);
}

TEST_F(Admit, CreationForAll16Pairs) {
    for (const Admission& a : admissions) {
        SetUp();
        script({side(a.dir1), side(a.dir2), colour(7), createdEta(1234)});
        const biili car;
        expectPlaced(car, a, "created");
        EXPECT_EQ(car.vari, 7);
        EXPECT_EQ(car.eta, 1234);
        expectScriptUsedUp();
    }
}

TEST_F(Admit, RespawnForAll16Pairs) {
    for (const Admission& a : admissions) {
        script({side(1), side(3), colour(1), createdEta(10)});
        biili car; // west, straight on: no signal
        // As movement leaves a car at its exit: lane released, turn signal off, under way.
        resetSystemState();
        car.stage = 3;
        car.moveAgain = 4;
        car.rad = 33;
        car.eta = 0;
        car.origoX = 652;
        script({side(a.dir1), side(a.dir2), colour(13), respawnedEta(2000)});
        respawn(car);
        expectPlaced(car, a, "respawned");
        EXPECT_EQ(car.vari, 13);
        EXPECT_EQ(car.eta, 2000);
        expectScriptUsedUp();
        platform::installHeadless(0);
    }
}

TEST_F(Admit, CountdownRanges) {
    struct Case {
        int r;
        int created, respawned;
    };
    for (const Case& c :
         std::array<Case, 3>{{{0, 10, 1}, {16384, 1010, 1001}, {32767, 2009, 2000}}}) {
        resetSystemState();
        script({0, 0, 0, c.r});
        biili car;
        EXPECT_EQ(car.eta, c.created);
        script({0, 0, 0, c.r});
        respawn(car);
        EXPECT_EQ(car.eta, c.respawned);
    }
}

// A lane at its limit sends the car back to draw both sides again; its colour and countdown
// stay, and the new pair may lie on another arm.
TEST_F(Admit, FullLaneRedrawsThePairOnly) {
    struct Lane {
        int dir1, dir2;       // a pair for the lane
        int redraw1, redraw2; // the second draw, a lane with room
        int side, lane;       // where the second draw is admitted
    };
    constexpr std::array<Lane, 8> lanes{{
        {1, 3, 2, 4, 1, 1},
        {1, 1, 3, 1, 2, 1},
        {2, 4, 1, 3, 0, 1},
        {2, 2, 4, 2, 3, 1},
        {3, 1, 4, 4, 3, 0},
        {3, 3, 1, 2, 0, 1},
        {4, 2, 2, 1, 1, 0},
        {4, 4, 3, 2, 2, 0},
    }};
    for (const Lane& l : lanes) {
        const Admission& full = admissions[static_cast<std::size_t>((l.dir1 - 1) * 4 + l.dir2 - 1)];
        const int limit = model::laneLimit(full.side + 1);
        SCOPED_TRACE(testing::Message()
                     << "lane of " << l.dir1 << "->" << l.dir2 << ", limit " << limit);

        // One place left: admitted, the lane is full afterwards.
        resetSystemState();
        queue[full.side][full.lane] = static_cast<std::int16_t>(limit - 1);
        script({side(l.dir1), side(l.dir2), colour(5), createdEta(300)});
        const biili last;
        EXPECT_EQ(queue[full.side][full.lane], limit);
        EXPECT_EQ(last.dir1, l.dir1);

        // Full: one redraw, the full lane keeps its count.
        resetSystemState();
        queue[full.side][full.lane] = static_cast<std::int16_t>(limit);
        script({side(l.dir1), side(l.dir2), colour(9), createdEta(777), side(l.redraw1),
                side(l.redraw2)});
        platform::randomSource().seed(1);
        const biili car;
        EXPECT_EQ(queue[full.side][full.lane], limit);
        EXPECT_EQ(queue[l.side][l.lane], 1);
        EXPECT_EQ(queuedCars(), limit + 1);
        EXPECT_EQ(car.dir1, l.redraw1);
        EXPECT_EQ(car.vari, 9);
        EXPECT_EQ(car.eta, 777);
        expectScriptUsedUp();
    }
}

TEST_F(Admit, RedrawsRepeatUntilALaneHasRoom) {
    queue[1][1] = 6;                                       // south straight/right
    queue[0][0] = 8;                                       // west left-turn
    queue[3][0] = 6;                                       // north left-turn
    script({side(2), side(3), colour(2), respawnedEta(50), // full
            side(1), side(1),                              // full
            side(4), side(3),                              // full
            side(3), side(4)});                            // east straight/right: right turn
    biili car;
    EXPECT_EQ(platform::randomSource().scriptLeft(), 0u);
    EXPECT_EQ(car.dir1, 3);
    EXPECT_EQ(car.dir2, 4);
    EXPECT_TRUE(car.signal_r);
    EXPECT_EQ(car.vari, 2);
    EXPECT_EQ(queue[2][1], 1);
    EXPECT_EQ(queuedCars(), 6 + 8 + 6 + 1);

    // The same through respawn.
    queue[2][1] = 8;
    script({side(3), side(1), colour(11), respawnedEta(1999), side(2), side(1)});
    car.signal_r = false; // as the end of the turn leaves it
    car.sCounter = -1;
    respawn(car);
    EXPECT_EQ(car.dir1, 2);
    EXPECT_EQ(car.dir2, 1);
    EXPECT_TRUE(car.signal_l);
    EXPECT_EQ(car.vari, 11);
    EXPECT_EQ(car.eta, 1999);
    EXPECT_EQ(queue[1][0], 1);
}

// Start-up admits all thirty cars, whatever the seed: the counters add up to 30 and stay
// within their limits.
TEST_F(Admit, ThirtyCarsAtStartUp) {
    for (const std::time_t seed :
         {std::time_t{0}, std::time_t{1000}, std::time_t{65535}, std::time_t{1234567}}) {
        auto rig = platform::installHeadless(seed);
        resetSystemState();
        rig.display.pressKey();
        crossingMain();
        EXPECT_EQ(queuedCars(), 30) << "seed " << seed;
        for (std::size_t s = 0; s < 4; ++s)
            for (std::size_t lane = 0; lane < 2; ++lane) {
                EXPECT_GE(queue[s][lane], 0);
                EXPECT_LE(queue[s][lane], model::laneLimit(static_cast<int>(s) + 1))
                    << "seed " << seed;
            }
    }
}

// Thirty cars that all want to go south to north: the lane takes six, the rest spill over, in
// array order, into the lanes their redraws name.
TEST_F(Admit, ThirtyCarsSpillOverFullLanesInOrder) {
    std::vector<int> draws;
    const std::vector<std::pair<int, int>> spill{{1, 3}, {3, 1}, {4, 2}, {1, 1}};
    for (int i = 0; i < maxCars; ++i) {
        const std::vector<int> car{side(2), side(4), colour(1 + i % 13), createdEta(10 + i)};
        draws.insert(draws.end(), car.begin(), car.end());
        // Cars 6 to 13 find only their first spill lane with room, 14 to 21 the second, ...
        const int rejected = i < 6 ? 0 : i < 14 ? 1 : i < 22 ? 2 : i < 28 ? 3 : 4;
        for (int k = 0; k < rejected; ++k) {
            draws.push_back(side(spill[static_cast<std::size_t>(k)].first));
            draws.push_back(side(spill[static_cast<std::size_t>(k)].second));
        }
    }
    auto rig = platform::installHeadless(42);
    resetSystemState();
    script(draws);
    std::vector<biili> cars;
    platform::setFrameObserver([&] {
        if (cars.empty()) cars.assign(loopView().cars.begin(), loopView().cars.end());
    });
    rig.display.pressKey();
    crossingMain();

    EXPECT_EQ(platform::randomSource().scriptLeft(), 0u);
    EXPECT_EQ(queue[1][1], 6);
    EXPECT_EQ(queue[0][1], 8);
    EXPECT_EQ(queue[2][1], 8);
    EXPECT_EQ(queue[3][1], 6);
    EXPECT_EQ(queue[0][0], 2);
    EXPECT_EQ(queuedCars(), 30);
    ASSERT_EQ(cars.size(), static_cast<std::size_t>(maxCars));
    for (int i = 0; i < maxCars; ++i) {
        const biili& car = cars[static_cast<std::size_t>(i)];
        const int expectedSide = i < 6 ? 2 : i < 14 ? 1 : i < 22 ? 3 : i < 28 ? 4 : 1;
        EXPECT_EQ(car.dir1, expectedSide) << "car " << i;
        EXPECT_EQ(car.vari, 1 + i % 13) << "car " << i;
        EXPECT_EQ(car.eta, 10 + i) << "car " << i;
    }
}

} // namespace
