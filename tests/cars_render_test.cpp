// Drawing and erasing cars: body polygon, signal dots, blink counter, and the erase that must
// leave nothing behind, since every pixel left on the road is an obstacle to other cars.

#include "support/car_fixture.h"
#include "support/headless_fixture.h"

#include "platform/graphics.h"
#include "platform/headless_rig.h"
#include "platform/instrumentation.h"
#include "platform/platform.h"
#include "platform/raster.h"
#include "shell/shell.h"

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

// The lock-up the soak runner found while a radius-1 dot was a five-pixel plus. A turn-signal
// dot due west of a car's centre (a left signal at heading 26, a right signal at 206) then
// reached one pixel past the body; erasing the body left that pixel on the road, and the first
// car whose probe met it stood there for good, with every car behind it. Seed 29: car 29
// (west to north) left the pixel (336, 203) in frame 647; car 23 (north to east) stood at
// (332, 187) from frame 2983 on.

// Drawn and then erased, at every heading, with either signal lit in either half of its blink,
// a car leaves nothing behind.
TEST_F(CarDrawing, EraseLeavesNothingOfTheCarOrItsDotsAtAnyHeading) {
    biili car; // one record, reused: every construction takes a lane place
    car.dir1 = 1;
    car.dir2 = 3; // a black probe and no stop line here: the car may move
    car.eta = 0;
    car.origoX = 320;
    car.origoY = 240;
    for (int heading = 0; heading <= 360; ++heading) {
        for (const bool right : {true, false}) {
            for (const int counter : {150, 75}) {
                car.angle = static_cast<std::int16_t>(heading);
                car.signal_r = right;
                car.signal_l = !right;
                car.sCounter = static_cast<std::int16_t>(counter);
                screen().clear();
                car.drawCar();
                ASSERT_GT(litPixels(screen()), 0);
                car.removeCar();
                EXPECT_EQ(litPixels(screen()), 0)
                    << "heading " << heading << (right ? " right" : " left")
                    << " signal, blink counter " << counter;
            }
        }
    }
}

TEST(CarDrawingLockUp, Seed29NorthLeftTurnerDrivesOnWhereTheDotWasLeft) {
    resetSystemState();
    platform::HeadlessRig rig = platform::installHeadless(29);
    rig.display.pressKeyAfterFrames(3300);
    long frame = 0;
    unsigned pixelAt647 = 99;
    long arrived = -1, left = -1;
    platform::setFrameObserver([&] {
        if (frame == 647) pixelAt647 = platform::screen().at(336, 203);
        const auto cars = loopView().cars;
        if (cars.size() > 23) {
            const biili& c = cars[23];
            const bool there =
                c.eta == 0 && c.dir1 == 4 && c.dir2 == 3 && c.origoX == 332 && c.origoY == 187;
            if (there && arrived < 0) arrived = frame;
            if (!there && arrived >= 0 && left < 0) left = frame;
        }
        ++frame;
    });
    crossingMain();
    platform::setFrameObserver(nullptr);

    EXPECT_EQ(pixelAt647, 0u) << "car 29's dot was left at (336, 203)";
    ASSERT_GE(arrived, 2900)
        << "car 23 no longer reaches (332, 187) as a north left-turner: the case has moved";
    ASSERT_GE(left, 0) << "car 23 stood at (332, 187) from frame " << arrived << " to the end";
    EXPECT_LE(left - arrived, 21) << "a stop with nothing ahead lasts at most the 20-frame wait";
}

} // namespace
