// The twelve paths, each driven by one car from its spawn point to its respawn.
//
// The road and both signal heads are on the screen, as in the program: the clearance test treats
// every marking and lamp as an obstacle, so a path whose probe ever touched one would stall here.

#include "support/car_fixture.h"
#include "support/headless_fixture.h"

#include "geometry/road.h"
#include "platform/graphics.h"
#include "signals/signals.h"

#include <cstdlib>
#include <ostream>
#include <utility>
#include <vector>

namespace {

using namespace testing_support;

struct Point {
    int x, y;
    bool operator==(const Point&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Point& p) {
    return out << "(" << p.x << ", " << p.y << ")";
}

// The call of moveCar (counted from 1 at the spawn point) that set `stage`, and the car after it.
struct StageChange {
    int call, stage, x, y, angle, rad;
    bool operator==(const StageChange&) const = default;
};

std::ostream& operator<<(std::ostream& out, const StageChange& c) {
    return out << "{call " << c.call << ": stage " << c.stage << " at (" << c.x << ", " << c.y
               << ") heading " << c.angle << " rad " << c.rad << "}";
}

struct PathCase {
    int dir1, dir2;
    int movingSteps; // calls up to and including the one that respawns the car
    std::vector<StageChange> stages;
    int releaseCall; // the one call that frees the lane counter
    Point releaseAt;
    int signalOffCall; // 0 for a straight-on car, which never signals
    Point exitStep;    // the exit run moves by this per call until the exit position
};

// clang-format off
const std::vector<PathCase> paths{
    {1, 3, 665, {}, 233, {220, 290}, 0, {1, 0}},
    {2, 4, 504, {}, 162, {377, 330}, 0, {0, -1}},
    {3, 1, 664, {}, 232, {420, 190}, 0, {-1, 0}},
    {4, 2, 505, {}, 163, {263, 150}, 0, {0, 1}},
    {1, 2, 467, {{225, 2, 212, 290, 0, 0}, {316, 3, 263, 341, 270, 0}}, 316, {263, 341}, 316, {0, 1}},
    {2, 3, 465, {{151, 2, 377, 341, 90, 0}, {241, 3, 428, 290, 0, 0}}, 241, {428, 290}, 241, {1, 0}},
    {3, 4, 465, {{224, 2, 428, 190, 180, 0}, {314, 3, 377, 139, 90, 0}}, 314, {377, 139}, 314, {0, -1}},
    {4, 1, 466, {{152, 2, 263, 139, 270, 0}, {242, 3, 212, 190, 180, 0}}, 242, {212, 190}, 242, {-1, 0}},
    {1, 4, 606,
     {{225, 2, 212, 240, 0, 0}, {240, 4, 224, 238, 15, 0}, {361, 5, 340, 207, 15, 121},
      {436, 3, 378, 158, 90, 121}},
     240, {224, 238}, 436, {0, -1}},
    {2, 1, 602,
     {{151, 2, 320, 341, 90, 0}, {166, 4, 318, 329, 105, 0}, {273, 5, 291, 227, 105, 107},
      {348, 3, 242, 189, 180, 107}},
     166, {318, 329}, 348, {-1, 0}},
    {3, 2, 606,
     {{224, 2, 428, 240, 180, 0}, {239, 4, 416, 242, 195, 0}, {361, 5, 300, 273, 195, 122},
      {436, 3, 262, 322, 270, 122}},
     239, {416, 242}, 436, {0, 1}},
    {4, 3, 603,
     {{152, 2, 320, 139, 270, 0}, {167, 4, 322, 151, 285, 0}, {274, 5, 349, 253, 285, 107},
      {349, 3, 398, 291, 360, 107}},
     167, {322, 151}, 349, {1, 0}},
};
// clang-format on

bool atExitPosition(int dir2, Point p) {
    switch (dir2) {
    case 1: return p.x == -12;
    case 2: return p.y == 492;
    case 3: return p.x == 652;
    default: return p.y == -12;
    }
}

bool signalOn(const biili& car, Turn turn) {
    return turn == Turn::left ? car.signal_l : car.signal_r;
}

class CarPaths : public HeadlessTest {};

TEST_F(CarPaths, EachMovementDrivesItsPathFromSpawnToRespawn) {
    for (const PathCase& path : paths) {
        const Movement& m = movement(path.dir1, path.dir2);
        SCOPED_TRACE(m.name);
        screen().clear();
        drawRoad();
        setlinestyle(SOLID_LINE, 0, NORM_WIDTH);
        setGroups(m, 2, -1); // only its own group lets it go
        drawLights(1, west_to_north, west_to_east, west_to_south);
        drawLights(2, south_to_west, south_to_north, south_to_east);
        const platform::Screen scene = screen();

        biili car = admittedCar(path.dir1, path.dir2);
        std::int16_t& ownCounter = queue[m.dir1 - 1][m.lane];
        ASSERT_EQ(ownCounter, 1);

        std::vector<StageChange> stages;
        std::vector<Point> trail{{car.origoX, car.origoY}};
        int respawnCall = 0, signalOffCall = 0, releases = 0, releaseCall = 0;
        Point releaseAt{}, signalOffAt{};
        for (int call = 1; call <= 1000 && respawnCall == 0; ++call) {
            const biili before = car;
            const int queuedBefore = queuedCars();
            car.removeCar();
            car.moveCar();
            if (car.eta != 0) {
                respawnCall = call;
                const Point last = trail.back();
                EXPECT_TRUE(
                    atExitPosition(path.dir2, {last.x + path.exitStep.x, last.y + path.exitStep.y}))
                    << "respawned one step after " << last;
                car.drawCar();
                break;
            }
            const Point here{car.origoX, car.origoY};
            ASSERT_EQ(car.moveAgain, 0) << "held at call " << call << " at " << here;
            ASSERT_LE(std::abs(here.x - trail.back().x), 1) << "jump at call " << call;
            ASSERT_LE(std::abs(here.y - trail.back().y), 1) << "jump at call " << call;
            trail.push_back(here);
            if (car.stage != before.stage)
                stages.push_back({call, car.stage, here.x, here.y, car.angle, car.rad});
            if (queuedCars() != queuedBefore) {
                ++releases;
                releaseCall = call;
                releaseAt = here;
                EXPECT_EQ(queuedCars(), queuedBefore - 1);
                EXPECT_EQ(ownCounter, 0);
            }
            if (m.turn == Turn::straight) {
                ASSERT_TRUE(!car.signal_l && !car.signal_r && car.sCounter == -1)
                    << "call " << call;
            } else {
                ASSERT_FALSE(m.turn == Turn::left ? car.signal_r : car.signal_l) << "call " << call;
            }
            if (m.turn != Turn::straight && signalOn(car, m.turn) != signalOn(before, m.turn)) {
                EXPECT_TRUE(signalOn(before, m.turn));
                signalOffCall = call;
                signalOffAt = here;
                EXPECT_EQ(car.sCounter, -1);
            }
            car.drawCar();
        }

        EXPECT_EQ(respawnCall, path.movingSteps);
        EXPECT_EQ(stages, path.stages);
        EXPECT_EQ(releases, 1);
        EXPECT_EQ(releaseCall, path.releaseCall);
        EXPECT_EQ(releaseAt, path.releaseAt);
        EXPECT_EQ(signalOffCall, path.signalOffCall);
        if (path.signalOffCall != 0) {
            EXPECT_EQ(signalOffAt, (Point{path.stages.back().x, path.stages.back().y}));
        }

        // The exit run: a straight line from the end of the last turn (or from the spawn point).
        const std::size_t runStart =
            path.stages.empty() ? 0 : static_cast<std::size_t>(path.stages.back().call);
        for (std::size_t i = runStart + 1; i < trail.size(); ++i) {
            const Point expected{trail[i - 1].x + path.exitStep.x,
                                 trail[i - 1].y + path.exitStep.y};
            ASSERT_EQ(trail[i], expected) << "exit run, call " << i;
        }

        // Respawned: counted in one lane again, drawn once at its spawn point, which is off the
        // screen, and nothing of the trip is left behind.
        EXPECT_EQ(queuedCars(), 1);
        EXPECT_EQ(differingPixels(scene, screen()), 0) << describeDifferences(scene, screen());
    }
}

// Paths that cross share pixels: whatever one trip leaves on the road, a later car's probe may
// meet. The north-to-east diagonal probes (336, 203), next to the west-to-north second arc.
TEST_F(CarPaths, ACrossingPathIsClearAfterATrip) {
    screen().clear();
    drawRoad();
    setlinestyle(SOLID_LINE, 0, NORM_WIDTH);
    setAllGroups(2);
    for (const auto& [dir1, dir2] : {std::pair{1, 4}, std::pair{4, 3}}) {
        SCOPED_TRACE(movement(dir1, dir2).name);
        biili car = admittedCar(dir1, dir2);
        int calls = 0;
        while (car.eta == 0 && calls < 1000) {
            frameStep(car);
            ++calls;
            ASSERT_EQ(car.moveAgain, 0) << "held at (" << car.origoX << ", " << car.origoY << ")";
        }
        EXPECT_EQ(calls, dir1 == 1 ? 606 : 603);
    }
}

} // namespace
