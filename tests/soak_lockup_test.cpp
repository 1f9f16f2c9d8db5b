// The lock-up the soak runner found while a radius-1 dot was a five-pixel plus. A turn-signal
// dot due west of a car's centre (a left signal at heading 26, a right signal at 206) then
// reached one pixel past the body; erasing the body left that pixel on the road, and the first
// car whose probe met it stood there for good, with every car behind it. Seed 29: car 29
// (west to north) left the pixel (336, 203) in frame 647; car 23 (north to east) stood at
// (332, 187) from frame 2983 on.

#include "support/headless_fixture.h"

#include "cars/biili.h"
#include "platform/platform.h"
#include "shell/shell.h"

namespace {

using testing_support::HeadlessTest;
using testing_support::litPixels;

class SoakLockUp : public HeadlessTest {};

// Drawn and then erased, at every heading, with either signal lit in either half of its blink,
// a car leaves nothing behind.
TEST_F(SoakLockUp, EraseLeavesNothingOfTheCarOrItsDotsAtAnyHeading) {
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

TEST(SoakLockUpSeed, Seed29NorthLeftTurnerDrivesOnWhereTheDotWasLeft) {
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
