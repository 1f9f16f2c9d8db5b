#include "signals/signals.h"

#include "model/signals.h"
#include "platform/graphics.h"
#include "platform/instrumentation.h"
#include "support/headless_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>

namespace {

constexpr std::uint8_t background = 9; // stands for whatever was there before

class Lamps : public testing_support::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        screen().pixels.fill(background);
    }
    // The screen after drawLights(axis, values...) on the background: every lamp of a drawn
    // movement in its colour in both heads, nothing else touched.
    std::unique_ptr<platform::Screen> expected(int axis, const std::array<int, 3>& values) const {
        auto s = std::make_unique<platform::Screen>();
        s->pixels.fill(background);
        model::paintAxis(*s, axis, values);
        return s;
    }
    void check(int axis, const std::array<int, 3>& values) {
        SCOPED_TRACE(testing::Message() << "drawLights(" << axis << ", " << values[0] << ", "
                                        << values[1] << ", " << values[2] << ")");
        screen().pixels.fill(background);
        const auto before = platform::callCounts();
        drawLights(axis, values[0], values[1], values[2]);
        const auto want = expected(axis, values);
        long differ = 0;
        for (std::size_t i = 0; i < want->pixels.size(); ++i)
            differ += screen().pixels[i] != want->pixels[i];
        EXPECT_EQ(differ, 0);
        int drawn = 0;
        for (int v : values)
            drawn += model::aspectColours(v) ? 1 : 0;
        EXPECT_EQ(platform::callCounts().bar - before.bar, 6 * drawn);
        EXPECT_EQ(platform::callCounts().setfillstyle - before.setfillstyle, 3 * drawn);
    }
};

// Each aspect (red also for 0 and other values below 1) in every movement's place, so a
// movement drawn in another's lamps shows.
TEST_F(Lamps, EveryLampOfBothAxesForEachAspect) {
    constexpr std::array<std::array<int, 3>, 7> triples{{
        {-1, 1, 2},
        {1, 2, 3},
        {2, 3, -1},
        {3, -1, 1},
        {0, -5, 2},
        {3, 3, 3},
        {-1, -1, -1},
    }};
    for (int axis : {1, 2})
        for (const auto& t : triples)
            check(axis, t);
}

// Above 3 a movement's lamps stay as they were, in both heads; the others are drawn.
TEST_F(Lamps, ValueAboveThreeLeavesThatMovementAlone) {
    for (int axis : {1, 2})
        for (int m = 0; m < 3; ++m)
            for (int above : {4, 99}) {
                std::array<int, 3> values{2, -1, 3};
                values[static_cast<std::size_t>(m)] = above;
                check(axis, values);
            }
    check(1, {4, 5, 6});
}

TEST_F(Lamps, OtherAxesDrawNothing) {
    for (int dir : {0, 3, -1, 4}) {
        drawLights(dir, 2, 2, 2);
        EXPECT_EQ(platform::callCounts().bar, 0) << dir;
        EXPECT_TRUE(std::all_of(screen().pixels.begin(), screen().pixels.end(), [](std::uint8_t p) {
            return p == background;
        })) << dir;
    }
}

TEST_F(Lamps, LeaveTheDrawingColourAlone) {
    setcolor(LIGHTMAGENTA);
    drawLights(1, 1, 2, 3);
    drawLights(2, 3, 2, 1);
    EXPECT_EQ(getcolor(), LIGHTMAGENTA);
}

} // namespace
