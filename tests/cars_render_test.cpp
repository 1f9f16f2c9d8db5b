// Drawing and erasing cars: body polygon, signal dots, blink counter, and the erase that must
// leave nothing behind, since every pixel left on the road is an obstacle to other cars.

#include "support/car_fixture.h"
#include "support/headless_fixture.h"

#include "platform/graphics.h"
#include "platform/instrumentation.h"
#include "platform/raster.h"

#include <array>
#include <string>
#include <vector>

namespace {

using namespace testing_support;
using platform::Screen;
using platform::raster::Point;

class CarDrawing : public HeadlessTest {};

struct Offsets {
    int angle;
    std::array<int, 8> corners; // (dx, dy) front right, front left, rear left, rear right
    std::array<Point, 2> rightDots, leftDots;
};

TEST_F(CarDrawing, BodyAndDotsLieAtTheirOffsetsInTheirColours) {
    // clang-format off
    const std::vector<Offsets> table{
        {0, {12, 6, 12, -7, -12, -7, -12, 7}, {{{11, 5}, {-10, 5}}}, {{{11, -5}, {-10, -5}}}},
        {90, {7, -12, -6, -12, -7, 12, 7, 12}, {{{5, -11}, {5, 10}}}, {{{-5, -11}, {-5, 10}}}},
        {180, {-12, -7, -12, 7, 12, 7, 12, -7}, {{{-10, -5}, {11, -5}}}, {{{-10, 5}, {11, 5}}}},
        {270, {-7, 12, 7, 12, 7, -12, -6, -12}, {{{-5, 10}, {-5, -11}}}, {{{5, 10}, {5, -11}}}},
    };
    // clang-format on
    constexpr int x = 100, y = 120;
    for (const Offsets& row : table) {
        for (const bool right : {true, false}) {
            SCOPED_TRACE(testing::Message()
                         << "heading " << row.angle << (right ? " right" : " left"));
            biili car = carAt(1, 3, x, y, row.angle, 1);
            car.vari = 5;
            car.signal_r = right;
            car.signal_l = !right;
            car.sCounter = 150;
            screen().clear();
            car.drawCar();

            std::array<Point, 4> body{};
            for (std::size_t i = 0; i < 4; ++i) {
                EXPECT_EQ(car.corner[2 * i], x + row.corners[2 * i]) << "corner " << i;
                EXPECT_EQ(car.corner[2 * i + 1], y + row.corners[2 * i + 1]) << "corner " << i;
                body[i] = {x + row.corners[2 * i], y + row.corners[2 * i + 1]};
            }
            Screen expected;
            platform::raster::fillPolygon(expected, body, 5);
            for (const Point d : right ? row.rightDots : row.leftDots)
                platform::raster::fillEllipse(expected, {x + d.x, y + d.y}, 1, 1, YELLOW, YELLOW);
            EXPECT_EQ(differingPixels(expected, screen()), 0)
                << describeDifferences(expected, screen());
        }
    }
}

TEST_F(CarDrawing, BlinkCounterRunsFrom150To1WithTheFirstHalfYellow) {
    constexpr int x = 100, y = 120;
    biili car = carAt(1, 2, x, y, 0, 1); // right turn: admission sets signal_r and 150
    ASSERT_TRUE(car.signal_r);
    ASSERT_EQ(car.sCounter, 150);
    car.vari = 5;
    for (int drawing = 1; drawing <= 300; ++drawing) {
        SCOPED_TRACE(testing::Message() << "drawing " << drawing);
        const int phase = (drawing - 1) % 150 + 1;
        car.drawCar();
        EXPECT_EQ(getpixel(x + 11, y + 5), phase <= 75 ? 14u : 5u); // front right dot
        EXPECT_EQ(getpixel(x - 10, y + 5), phase <= 75 ? 14u : 5u); // rear right dot
        EXPECT_EQ(getpixel(x + 11, y - 5), 5u);                     // no dots on the left
        EXPECT_EQ(car.sCounter, phase == 150 ? 150 : 150 - phase);
        EXPECT_NE(car.sCounter, 0);
    }
}

TEST_F(CarDrawing, StraightOnCarGetsTheBodyOnly) {
    biili car = carAt(1, 3, 100, 120, 0, 1);
    const long dots = platform::callCounts().fillellipse;
    for (int drawing = 0; drawing < 200; ++drawing)
        car.drawCar();
    EXPECT_EQ(car.sCounter, -1);
    EXPECT_EQ(platform::callCounts().fillellipse, dots);
}

// In every frame a car is erased with the polygon of its last drawing. Whatever that drawing
// put outside the polygon stays on the road for good.
TEST_F(CarDrawing, EraseRemovesEveryDrawingAlongEveryPath) {
    const Screen black;
    // Everything a car draws lies within 14 px of its centre.
    const auto litNear = [this](int cx, int cy) {
        std::string lit;
        for (int y = cy - 16; y <= cy + 16; ++y)
            for (int x = cx - 16; x <= cx + 16; ++x)
                if (Screen::contains(x, y) && screen().at(x, y) != 0)
                    lit += " (" + std::to_string(x) + ", " + std::to_string(y) + ")";
        return lit;
    };
    for (const Movement& m : model::movements) {
        SCOPED_TRACE(m.name);
        const std::vector<biili> states = tripStates(m.dir1, m.dir2);
        setAllGroups(2);
        screen().clear();
        for (const biili& state : states) {
            // Its own signal, and either side lit, whatever the movement.
            for (const int variant : {0, 1, 2}) {
                biili car = state;
                if (variant != 0) {
                    car.signal_r = variant == 1;
                    car.signal_l = variant == 2;
                    car.sCounter = 150;
                }
                car.drawCar();
                car.removeCar();
                const std::string lit = litNear(state.origoX, state.origoY);
                ASSERT_TRUE(lit.empty()) << "at (" << state.origoX << ", " << state.origoY
                                         << ") heading " << state.angle << " stage " << state.stage
                                         << (variant == 1   ? ", right dots"
                                             : variant == 2 ? ", left dots"
                                                            : "")
                                         << ":" << lit;
            }
        }
        ASSERT_EQ(differingPixels(black, screen()), 0) << describeDifferences(black, screen());
    }
}

TEST_F(CarDrawing, NothingOfACarAtItsSpawnPointFallsOnTheScreen) {
    const Screen black;
    for (const Movement& m : model::movements) {
        SCOPED_TRACE(m.name);
        for (const int side : {0, 1}) {
            biili car = admittedCar(m.dir1, m.dir2);
            car.signal_r = side == 0;
            car.signal_l = side == 1;
            car.sCounter = 150;
            car.removeCar();
            car.drawCar();
            EXPECT_EQ(differingPixels(black, screen()), 0) << describeDifferences(black, screen());
        }
    }
}

TEST_F(CarDrawing, HeldCarIsNotErasedAndGetsNoDrawingFromRemoveCar) {
    biili car = carAt(1, 2, 100, 290, 0, 1);
    car.drawCar();
    putpixel(117, 290, LIGHTGRAY); // the probe point
    const Screen before = screen();
    const platform::CallCounts calls = platform::callCounts();
    car.removeCar();
    EXPECT_EQ(platform::callCounts().fillpoly, calls.fillpoly);
    EXPECT_EQ(platform::callCounts().fillellipse, calls.fillellipse);
    EXPECT_EQ(platform::callCounts().setfillstyle, calls.setfillstyle);
    EXPECT_EQ(differingPixels(before, screen()), 0);
    EXPECT_EQ(car.moveAgain, 20); // the full clearance test ran
}

} // namespace
