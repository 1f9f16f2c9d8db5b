// Single calls of moveCar at the places where a path changes: stage ends, the heading wrap, the
// lane release, the exit positions, and the waiting and held cases.

#include "support/car_fixture.h"
#include "support/headless_fixture.h"

#include "geometry/polar.h"
#include "platform/graphics.h"

#include <vector>

namespace {

using namespace testing_support;

// Filled by position, so a new field must go at the end or every row in the table shifts. The same
// type holds the state put into the car and the state expected after the call.
struct CarState {
    // rad grows along the diagonal of a left turn and is kept after it: west to north enters stage
    // 5 with 121 and still has 121 on its exit run. A straight or right-turning car stays at 0
    // here.
    int x, y, angle, stage, rad, moveAgain;
};

// Picks which group of checks a row gets. For respawns the row's after is left empty and is not
// read.
enum class Then { moves, respawns };

// One row is one call of moveCar. Neighbouring rows bracket a change: 218 to 219 and 220 to 221
// free nothing, so the lane release is tied to arriving at exactly 220.
struct StepCase {
    const char* what;
    int dir1, dir2;
    CarState before;
    // Proves whether the clearance test was consulted: a held car goes from moveAgain 0 to 20,
    // while the waiting car with 5 goes to 4 although its probe is blocked as well.
    bool probeBlocked; // something drawn at the probe point
    Then then;
    CarState after;         // for Then::moves
    // Kept apart from signalOff because a left turn frees its lane at the end of the first arc but
    // signals until the end of the second; a right turn does both in one call.
    bool releases = false;  // its lane counter drops by one in this call
    bool signalOff = false; // its turn signal goes off in this call
};

class CarMovement : public HeadlessTest {};

TEST_F(CarMovement, OneCallAtEachTurningPoint) {
    // clang-format off
    const std::vector<StepCase> cases{
        {"waiting: counts down without consulting the clearance test", 1, 3,
         {100, 290, 0, 1, 0, 5}, true, Then::moves, {100, 290, 0, 1, 0, 4}},
        {"held on an arc: keeps place, stage and heading", 1, 2,
         {250, 300, 300, 2, 0, 0}, true, Then::moves, {250, 300, 300, 2, 0, 20}},
        {"held on the diagonal: keeps rad", 1, 4,
         {280, 223, 15, 4, 50, 0}, true, Then::moves, {280, 223, 15, 4, 50, 20}},
        {"held on the second arc", 2, 1,
         {270, 200, 150, 5, 107, 0}, true, Then::moves, {270, 200, 150, 5, 107, 20}},
        {"held on the exit run", 3, 2,
         {262, 400, 270, 3, 122, 0}, true, Then::moves, {262, 400, 270, 3, 122, 20}},

        {"west straight: 218 to 219 frees nothing", 1, 3,
         {218, 290, 0, 1, 0, 0}, false, Then::moves, {219, 290, 0, 1, 0, 0}},
        {"west straight: 219 to 220 frees its lane", 1, 3,
         {219, 290, 0, 1, 0, 0}, false, Then::moves, {220, 290, 0, 1, 0, 0}, true},
        {"west straight: 220 to 221 frees nothing", 1, 3,
         {220, 290, 0, 1, 0, 0}, false, Then::moves, {221, 290, 0, 1, 0, 0}},
        {"west straight: respawned on reaching 652", 1, 3,
         {651, 290, 0, 1, 0, 0}, false, Then::respawns, {}},

        {"west to south: the step off the stop line only starts the arc", 1, 2,
         {211, 290, 0, 1, 0, 0}, false, Then::moves, {212, 290, 0, 2, 0, 0}},
        {"west to south: heading 0 wraps to 360, on the spot", 1, 2,
         {212, 290, 0, 2, 0, 0}, false, Then::moves, {212, 290, 360, 2, 0, 0}},
        {"west to south: then 359, one pixel on", 1, 2,
         {212, 290, 360, 2, 0, 0}, false, Then::moves, {213, 290, 359, 2, 0, 0}},
        {"west to south: the turn ends at heading 270", 1, 2,
         {263, 340, 271, 2, 0, 0}, false, Then::moves, {263, 341, 270, 3, 0, 0}, true, true},
        {"west to south: then runs south", 1, 2,
         {263, 341, 270, 3, 0, 0}, false, Then::moves, {263, 342, 270, 3, 0, 0}},
        {"south to east: the first arc step", 2, 3,
         {377, 341, 90, 2, 0, 0}, false, Then::moves, {378, 340, 89, 2, 0, 0}},

        {"west to north: the first arc ends at heading 15, signal still on", 1, 4,
         {223, 238, 14, 2, 0, 0}, false, Then::moves, {224, 238, 15, 4, 0, 0}, true},
        {"west to north: the first diagonal step stands still", 1, 4,
         {224, 238, 15, 4, 0, 0}, false, Then::moves, {224, 238, 15, 4, 1, 0}},
        {"west to north: the diagonal ends at (340, 207)", 1, 4,
         {339, 207, 15, 4, 120, 0}, false, Then::moves, {340, 207, 15, 5, 121, 0}},
        {"west to north: the second arc begins one pixel on", 1, 4,
         {340, 207, 15, 5, 121, 0}, false, Then::moves, {341, 207, 16, 5, 121, 0}},
        {"west to north: the second arc ends at heading 90", 1, 4,
         {378, 158, 89, 5, 121, 0}, false, Then::moves, {378, 158, 90, 3, 121, 0}, false, true},
        {"west to north: then runs north on x 378", 1, 4,
         {378, 158, 90, 3, 121, 0}, false, Then::moves, {378, 157, 90, 3, 121, 0}},
        {"west to north: respawned on reaching y -12", 1, 4,
         {378, -11, 90, 3, 121, 0}, false, Then::respawns, {}},

        {"east entry at its spawn point is not respawned (straight)", 3, 1,
         {652, 190, 180, 1, 0, 0}, false, Then::moves, {651, 190, 180, 1, 0, 0}},
        {"east entry at its spawn point is not respawned (right)", 3, 4,
         {652, 190, 180, 1, 0, 0}, false, Then::moves, {651, 190, 180, 1, 0, 0}},
        {"east entry at its spawn point is not respawned (left)", 3, 2,
         {652, 240, 180, 1, 0, 0}, false, Then::moves, {651, 240, 180, 1, 0, 0}},
        {"south entry at its spawn point is not respawned", 2, 4,
         {377, 492, 90, 1, 0, 0}, false, Then::moves, {377, 491, 90, 1, 0, 0}},
    };
    // clang-format on
    setAllGroups(2);
    for (const StepCase& c : cases) {
        SCOPED_TRACE(c.what);
        const Movement& m = movement(c.dir1, c.dir2);
        // A probe pixel left by an earlier row could hold a later car.
        screen().clear();
        const CarState& b = c.before;
        biili car = carAt(c.dir1, c.dir2, b.x, b.y, b.angle, b.stage);
        car.rad = static_cast<std::int16_t>(b.rad);
        car.moveAgain = static_cast<std::int16_t>(b.moveAgain);
        // Uses the state before the call: at (100, 290) with heading 0 the pixel lands on (117,
        // 290).
        if (c.probeBlocked) putpixel(calcX(b.x, b.angle, 17), calcY(b.y, b.angle, 17), WHITE);
        // Must follow carAt, since constructing a car takes a lane place. Eight counters at 3 give
        // the total of 24 that the checks below start from.
        for (auto& lanes : queue)
            lanes[0] = lanes[1] = 3;
        // Read before the call, which may switch the signal off.
        const bool signalBefore = car.signal_l || car.signal_r;

        car.moveCar();

        if (c.then == Then::respawns) {
            EXPECT_GT(car.eta, 0);
            EXPECT_EQ(car.stage, 1);
            // 24 plus the new place; a release in the same call would bring it back to 24.
            EXPECT_EQ(queuedCars(), 25); // admitted again, nothing released
            continue;
        }
        const CarState& a = c.after;
        // Tells a step from a respawn. It matters for the spawn point rows: x 652 is also where
        // eastbound cars leave, yet a car entering there must just step to 651.
        EXPECT_EQ(car.eta, 0);
        EXPECT_EQ(car.origoX, a.x);
        EXPECT_EQ(car.origoY, a.y);
        EXPECT_EQ(car.angle, a.angle);
        EXPECT_EQ(car.stage, a.stage);
        EXPECT_EQ(car.rad, a.rad);
        EXPECT_EQ(car.moveAgain, a.moveAgain);
        EXPECT_EQ(queue[m.dir1 - 1][m.lane], c.releases ? 2 : 3);
        // With the own counter at 2, a total of 23 leaves 21 for the other seven lanes, the same
        // as before the call.
        EXPECT_EQ(queuedCars(), c.releases ? 23 : 24);
        if (c.signalOff) {
            // Without this a car that never signalled would pass as switched off.
            EXPECT_TRUE(signalBefore);
            EXPECT_FALSE(car.signal_l || car.signal_r);
            EXPECT_EQ(car.sCounter, -1);
        } else {
            // Covers straight cars, which stay dark, and turning cars, which must still be
            // signalling.
            EXPECT_EQ(car.signal_l || car.signal_r, signalBefore);
        }
    }
}

} // namespace
