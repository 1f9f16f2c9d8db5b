// The clearance test: one probe pixel 17 px ahead and, at the stop line, the signal.

#include "support/car_fixture.h"
#include "support/headless_fixture.h"

#include "platform/graphics.h"
#include "signals/signals.h"

#include <optional>
#include <vector>

namespace {

using namespace testing_support;

class Clearance : public HeadlessTest {};

struct Pixel {
    int x, y, colour;
};

struct ClearanceCase {
    const char* what;
    int dir1, dir2, x, y, angle;
    int ownGroup; // the movement's own group; every other group shows the opposite
    std::vector<Pixel> drawn;
    int moveAgainBefore;
    bool moves;
    int moveAgainAfter;
};

TEST_F(Clearance, HoldsBySignalAndProbe) {
    // clang-format off
    const std::vector<ClearanceCase> cases{
        {"straight at its stop line, red and amber", 1, 3, 211, 290, 0, 1, {}, 0, false, 0},
        {"straight at its stop line, red", 1, 3, 211, 290, 0, -1, {}, 0, false, 0},
        {"straight held by its signal keeps a running wait", 1, 3, 211, 290, 0, -1, {}, 7, false, 7},
        {"straight at its stop line, amber", 1, 3, 211, 290, 0, 3, {}, 0, true, 0},
        {"straight at its stop line, green", 1, 3, 211, 290, 0, 2, {}, 0, true, 0},
        {"straight one pixel short of its stop line, red", 1, 3, 210, 290, 0, -1, {}, 0, true, 0},
        {"straight one pixel past its stop line, red", 1, 3, 212, 290, 0, -1, {}, 0, true, 0},
        {"right turn at its stop line, red", 1, 2, 211, 290, 0, -1, {}, 0, false, 20},
        {"right turn at its stop line, red and amber", 1, 2, 211, 290, 0, 1, {}, 0, false, 20},
        {"left turn one pixel short of its stop line, red", 1, 4, 210, 240, 0, -1, {}, 0, true, 0},
        {"left turn at its stop line, red", 1, 4, 211, 240, 0, -1, {}, 0, false, 20},
        {"straight, probe on a car, green", 2, 4, 377, 342, 90, 2, {{377, 325, 9}}, 0, false, 20},
        {"right turn, probe on a car, green", 2, 3, 377, 342, 90, 2, {{377, 325, 9}}, 0, false, 20},
        {"straight, probe on a marking, away from the stop line", 1, 3, 100, 290, 0, 2, {{117, 290, 7}}, 0, false, 20},
        {"straight, a pixel beside the probe point", 1, 3, 100, 290, 0, 2, {{117, 291, 7}, {116, 290, 7}}, 0, true, 0},
        // 30 and 150 degrees with radius 17: the extended-precision rounding decides the row.
        {"left turn heading 30 probes (15, -9)", 1, 4, 300, 220, 30, 2, {{315, 211, 14}}, 0, false, 20},
        {"left turn heading 30, not (15, -8)", 1, 4, 300, 220, 30, 2, {{315, 212, 14}}, 0, true, 0},
        {"left turn heading 150 probes (-14, -9)", 2, 1, 280, 220, 150, 2, {{266, 211, 14}}, 0, false, 20},
        {"left turn heading 45 probes (12, -12)", 1, 4, 300, 220, 45, 2, {{312, 208, 14}}, 0, false, 20},
    };
    // clang-format on
    for (const ClearanceCase& c : cases) {
        SCOPED_TRACE(c.what);
        screen().clear();
        setGroups(movement(c.dir1, c.dir2), c.ownGroup, c.ownGroup >= 2 ? -1 : 2);
        for (const Pixel& p : c.drawn)
            putpixel(p.x, p.y, p.colour);
        biili car = carAt(c.dir1, c.dir2, c.x, c.y, c.angle, 1);
        car.moveAgain = static_cast<std::int16_t>(c.moveAgainBefore);
        EXPECT_EQ(car.isMoving(), c.moves);
        EXPECT_EQ(car.moveAgain, c.moveAgainAfter);
    }
}

TEST_F(Clearance, AnyColourAheadHolds) {
    for (int colour = 1; colour <= 15; ++colour) {
        screen().clear();
        setAllGroups(2);
        putpixel(377, 325, colour);
        biili car = carAt(2, 4, 377, 342, 90, 1);
        EXPECT_FALSE(car.isMoving()) << "colour " << colour;
        EXPECT_EQ(car.moveAgain, 20);
    }
}

// Each movement at its own stop line obeys its own group and no other.
TEST_F(Clearance, EachMovementObeysItsOwnGroupAtItsOwnStopLine) {
    const int headings[5] = {0, 0, 90, 180, 270};
    for (const Movement& m : model::movements) {
        SCOPED_TRACE(m.name);
        screen().clear();
        biili car = carAt(m.dir1, m.dir2, m.stopX, m.stopY, headings[m.dir1], 1);
        setGroups(m, -1, 2);
        EXPECT_FALSE(car.isMoving());
        EXPECT_EQ(car.moveAgain, m.turn == Turn::straight ? 0 : 20);
        car.moveAgain = 0;
        setGroups(m, 2, -1);
        EXPECT_TRUE(car.isMoving());
    }
}

// Near its exit edge a car stops reading the probe: the last position that reads and the first
// that does not, on the exit line of each movement.
struct EdgeCase {
    int dir1, dir2;
    int x, y, angle; // last position whose probe is read
    int dx, dy;      // one step further towards the exit
};

TEST_F(Clearance, ProbeIsNotReadWithin17PixelsOfTheExitEdge) {
    // clang-format off
    const std::vector<EdgeCase> cases{
        {1, 3, 622, 290, 0, 1, 0},    {2, 3, 622, 290, 0, 1, 0},    {4, 3, 622, 291, 360, 1, 0},
        {2, 4, 377, 18, 90, 0, -1},   {3, 4, 377, 18, 90, 0, -1},   {1, 4, 378, 18, 90, 0, -1},
        {3, 1, 18, 190, 180, -1, 0},  {4, 1, 18, 190, 180, -1, 0},  {2, 1, 18, 189, 180, -1, 0},
        {4, 2, 263, 462, 270, 0, 1},  {1, 2, 263, 462, 270, 0, 1},  {3, 2, 262, 462, 270, 0, 1},
    };
    // clang-format on
    setAllGroups(2);
    for (const EdgeCase& c : cases) {
        SCOPED_TRACE(movement(c.dir1, c.dir2).name);
        const int stage = movement(c.dir1, c.dir2).turn == Turn::straight ? 1 : 3;
        const int probeX = c.x + 17 * c.dx, probeY = c.y + 17 * c.dy;
        screen().clear();
        putpixel(probeX, probeY, WHITE);
        biili car = carAt(c.dir1, c.dir2, c.x, c.y, c.angle, stage);
        EXPECT_FALSE(car.isMoving()) << "reads (" << probeX << ", " << probeY << ")";

        // One step on, the probe point is the screen's edge column or row or beyond it; either
        // way it is not read.
        putpixel(probeX + c.dx, probeY + c.dy, WHITE);
        car = carAt(c.dir1, c.dir2, c.x + c.dx, c.y + c.dy, c.angle, stage);
        EXPECT_TRUE(car.isMoving());
        EXPECT_EQ(car.moveAgain, 0);
    }
}

struct FollowCase {
    int dir1, dir2;
    int standingX, standingY;
    int stopX, stopY; // where the follower's centre comes to rest: 29 px behind
};

TEST_F(Clearance, FollowerStops29PixelsBehindAStandingCar) {
    // clang-format off
    const std::vector<FollowCase> cases{
        {1, 3, 80, 290, 51, 290},   {1, 4, 80, 240, 51, 240},   {2, 4, 377, 400, 377, 429},
        {2, 1, 320, 400, 320, 429}, {3, 1, 560, 190, 589, 190}, {3, 2, 560, 240, 589, 240},
        {4, 2, 263, 80, 263, 51},   {4, 3, 320, 80, 320, 51},
    };
    // clang-format on
    setAllGroups(2);
    for (const FollowCase& c : cases) {
        SCOPED_TRACE(movement(c.dir1, c.dir2).name);
        screen().clear();
        biili standing = admittedCar(c.dir1, c.dir2);
        standing.origoX = static_cast<std::int16_t>(c.standingX);
        standing.origoY = static_cast<std::int16_t>(c.standingY);
        standing.drawCar();
        biili follower = admittedCar(c.dir1, c.dir2);
        for (int frame = 0; frame < 400; ++frame)
            frameStep(follower);
        EXPECT_EQ(follower.origoX, c.stopX);
        EXPECT_EQ(follower.origoY, c.stopY);
        EXPECT_EQ(follower.stage, 1);
    }
}

// A car at its stop line under red; after `redFrames` frames the sequencer turns the group to
// `next`, then after `nextFrames` more to green. The frame of its first step is counted from 1.
struct GreenCase {
    const char* what;
    int dir1, dir2;
    int redFrames, next, nextFrames;
    int firstStep;
};

TEST_F(Clearance, FirstStepAfterGreen) {
    // clang-format off
    const std::vector<GreenCase> cases{
        {"straight on: the first frame that sees green", 1, 3, 5, 2, 0, 6},
        {"straight on: amber lets it go as well", 1, 3, 5, 3, 0, 6},
        {"straight on: red and amber still holds", 1, 3, 5, 1, 3, 9},
        {"right turn: the 20th frame after the last hold", 1, 2, 5, 2, 0, 25},
        {"right turn: red and amber holds", 1, 2, 5, 1, 3, 28},
        {"left turn: the 20th frame after the last hold", 4, 3, 5, 2, 0, 25},
    };
    // clang-format on
    for (const GreenCase& c : cases) {
        SCOPED_TRACE(c.what);
        screen().clear();
        const Movement& m = movement(c.dir1, c.dir2);
        setGroups(m, -1, -1);
        biili car = admittedCar(c.dir1, c.dir2);
        car.origoX = static_cast<std::int16_t>(m.stopX);
        car.origoY = static_cast<std::int16_t>(m.stopY);
        car.drawCar();
        std::optional<int> firstStep;
        for (int frame = 1; frame <= 60 && !firstStep; ++frame) {
            frameStep(car);
            if (car.origoX != m.stopX || car.origoY != m.stopY) firstStep = frame;
            // The signal changes only after every car of the frame has been handled.
            if (frame == c.redFrames) signalGroup(m.group) = c.next;
            if (c.nextFrames > 0 && frame == c.redFrames + c.nextFrames) signalGroup(m.group) = 2;
        }
        EXPECT_EQ(firstStep, c.firstStep);
    }
}

} // namespace
