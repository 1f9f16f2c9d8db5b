/*
 * Compares the picture drawRoad leaves on the headless screen with one rebuilt from plain
 * rectangles and a dash rule. The Road tests share a fixture that draws the road anew for each
 * test, then check chosen pixels or the whole picture. The start-up test adds the phase 1 lamps to
 * the same expected picture and compares it from a frame observer while crossingMain runs.
 */
#include "geometry/road.h"

#include "model/signals.h"
#include "platform/graphics.h"
#include "platform/headless_rig.h"
#include "platform/platform.h"
#include "shell/shell.h"
#include "support/headless_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

namespace {

using platform::Screen;

// Both corners are inclusive and clamped to the 640 by 480 screen; an empty range paints nothing.
void fill(Screen& s, int x0, int y0, int x1, int y1, std::uint8_t colour) {
    for (int y = std::max(y0, 0); y <= std::min(y1, 479); ++y)
        for (int x = std::max(x0, 0); x <= std::min(x1, 639); ++x)
            s.at(x, y) = colour;
}

// The road picture, built from its geometry: thick lines cover their own row or column and
// one pixel on each side; lane lines are dashed five on, three off from their screen-edge end.
std::unique_ptr<Screen> expectedRoad() {
    auto s = std::make_unique<Screen>();
    // Kerb lines, white.
    fill(*s, 0, 164, 235, 166, 15);
    // Each line keeps its own end points, so corners are not squared off: the row line stops at x
    // = 235 and this one at y = 165, which leaves (236, 166) black.
    fill(*s, 234, 0, 236, 165, 15);
    fill(*s, 404, 0, 406, 165, 15);
    fill(*s, 405, 164, 639, 166, 15);
    fill(*s, 405, 314, 639, 316, 15);
    fill(*s, 404, 315, 406, 479, 15);
    fill(*s, 234, 315, 236, 479, 15);
    fill(*s, 0, 314, 235, 316, 15);
    // Dividers, dark grey.
    fill(*s, 348, 0, 350, 165, 8);
    fill(*s, 405, 264, 639, 266, 8);
    fill(*s, 290, 315, 292, 479, 8);
    fill(*s, 0, 214, 235, 216, 8);
    // Lane lines, light grey.
    const auto dash = [](int step) { return step % 8 < 5; };
    for (int y = 0; y <= 165; ++y)
        if (dash(y)) s->at(291, y) = 7;
    // Step 0 falls at x = 640, one column off the screen, so the first dash shows four pixels: x
    // 639 to 636 are lit, 635 to 633 dark, 632 lit again.
    for (int x = 405; x <= 639; ++x)
        if (dash(640 - x)) s->at(x, 215) = 7;
    for (int y = 315; y <= 479; ++y)
        if (dash(480 - y)) s->at(349, y) = 7;
    for (int x = 0; x <= 235; ++x)
        if (dash(x)) s->at(x, 265) = 7;
    return s;
}

// Returns an empty string for equal screens. The count takes in every differing pixel, while the
// text lists the first eight as expected->actual.
std::string differences(const Screen& expected, const Screen& actual) {
    std::ostringstream out;
    long count = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            if (expected.at(x, y) != actual.at(x, y) && ++count <= 8)
                out << " (" << x << ", " << y << ") " << int{expected.at(x, y)} << "->"
                    << int{actual.at(x, y)};
    if (count == 0) return {};
    return std::to_string(count) + " pixels differ:" + out.str();
}

class Road : public testing_support::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        drawRoad();
    }
};

TEST_F(Road, EdgeCases) {
    struct Probe {
        int x, y;
        unsigned colour;
    };
    constexpr std::array<Probe, 6> probes{{
        {100, 165, 15},
        {100, 215, 8},
        {349, 100, 8},
        {320, 100, 0},
        {320, 240, 0},
        {639, 165, 15},
    }};
    for (const Probe& p : probes)
        EXPECT_EQ(getpixel(p.x, p.y), p.colour) << p.x << ", " << p.y;
    // These columns run midway between neighbouring lines, such as 263 between the kerb at 235 and
    // the lane line at 291.
    for (int y = 0; y < 480; ++y)
        for (int x : {263, 320, 377})
            ASSERT_EQ(getpixel(x, y), 0u) << "centre line x " << x << " at y " << y;
    for (int x = 0; x < 640; ++x)
        for (int y : {190, 240, 290})
            ASSERT_EQ(getpixel(x, y), 0u) << "centre line y " << y << " at x " << x;
    for (int y = 167; y <= 313; ++y)
        for (int x = 236; x <= 404; ++x)
            ASSERT_EQ(getpixel(x, y), 0u) << "crossing area " << x << ", " << y;
}

TEST_F(Road, WholePicture) {
    const auto expected = expectedRoad();
    EXPECT_EQ(differences(*expected, screen()), "");
    EXPECT_EQ(getcolor(), LIGHTGRAY) << "left for the caller to replace";
}

// Start-up opens on the road with both signal heads in phase 1 and nothing else.
TEST(StartUpScreen, RoadAndLampsOnly) {
    auto rig = platform::installHeadless(3000);
    resetSystemState();
    auto expected = expectedRoad();
    model::paintLamps(*expected, model::phases[0].groups);
    // Stays in place if the observer never runs, so a run without a frame fails.
    std::string seen = "not reached";
    platform::setFrameObserver([&] { seen = differences(*expected, platform::screen()); });
    rig.display.pressKey();
    crossingMain();
    EXPECT_EQ(seen, "");
}

} // namespace
