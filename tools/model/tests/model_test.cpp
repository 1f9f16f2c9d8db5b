// The checking model's car rules, on cases worked out by hand.

#include "model/cars.h"

#include <gtest/gtest.h>

namespace {

// Stage 1 and eta 0 are the defaults, so a case spells them out just where it departs from a car
// on its straight approach.
model::Car car(int dir1, int dir2, int x, int y, int angle, int stage = 1, int eta = 0) {
    model::Car c;
    c.dir1 = dir1;
    c.dir2 = dir2;
    c.x = x;
    c.y = y;
    c.angle = angle;
    c.stage = stage;
    c.eta = eta;
    return c;
}

// The straight cases sit on the release coordinate or one pixel before it, which pins the
// comparison exactly: travelling east, x 219 still holds and 220 does not, while travelling west
// 421 still holds. The turns are told apart by stage instead.
TEST(ModelCars, APlaceIsHeldFromAdmissionToItsReleasePoint) {
    struct Case {
        const char* what;
        model::Car car;
        bool holds;
    };
    const Case cases[] = {
        {"waiting at its spawn point", car(2, 4, 377, 492, 90, 1, 500), true},
        {"west straight one short of the release", car(1, 3, 219, 290, 0), true},
        {"west straight at the release", car(1, 3, 220, 290, 0), false},
        {"south straight at the release", car(2, 4, 377, 330, 90), false},
        {"east straight one short", car(3, 1, 421, 190, 180), true},
        {"north straight at the release", car(4, 2, 263, 150, 270), false},
        {"left turn on its first arc", car(1, 4, 215, 239, 5, 2), true},
        {"left turn on its diagonal", car(1, 4, 250, 231, 15, 4), false},
        {"right turn on its arc", car(3, 4, 400, 170, 150, 2), true},
        {"right turn on its exit run", car(3, 4, 377, 120, 90, 3), false},
    };
    // The case's text is streamed into the failure message, since the line number is the same for
    // the whole table.
    for (const Case& c : cases)
        EXPECT_EQ(model::holdsPlace(c.car), c.holds) << c.what;
}

TEST(ModelCars, MovementsLanesAndProbes) {
    EXPECT_EQ(model::movement(1, 2).turn, model::Turn::right);
    EXPECT_EQ(model::movement(4, 2).turn, model::Turn::straight);
    EXPECT_EQ(model::movement(3, 2).turn, model::Turn::left);
    EXPECT_EQ(model::laneOf(car(3, 2, 0, 0, 180)), (model::Lane{3, 0}));
    EXPECT_EQ(model::laneLimit(2), 6);
    EXPECT_EQ(model::laneLimit(3), 8);
    // The probe lies 17 px ahead along the direction of travel: 211 + 17 = 228.
    EXPECT_EQ(model::probePoint(car(1, 3, 211, 290, 0)), (model::Point{228, 290}));
    EXPECT_EQ(model::probePoint(car(1, 3, 622, 290, 0)), (model::Point{639, 290}));
    // 623 + 17 = 640 gives no point, where 639 still did.
    EXPECT_EQ(model::probePoint(car(1, 3, 623, 290, 0)), std::nullopt);
    // At the top the edge is tighter: 17 - 17 = 0 already gives no point, and 1 is the smallest y
    // these cases accept.
    EXPECT_EQ(model::probePoint(car(2, 4, 377, 17, 90)), std::nullopt);
    EXPECT_EQ(model::probePoint(car(2, 4, 377, 18, 90)), (model::Point{377, 1}));
    // The east left turn's first arc step that rounds back onto the stop line.
    EXPECT_TRUE(model::atStopLine(car(3, 2, 429, 240, 181, 2)));
    // 7 is no signal state, so getting it back shows that the value came from the first group,
    // which east left turns share with west ones.
    EXPECT_EQ(model::groupOf(car(3, 2, 429, 240, 181, 2), {7, 0, 0, 0, 0, 0}), 7);
}

} // namespace
