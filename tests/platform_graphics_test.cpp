/*
 * Exercises the BGI-style drawing calls on a headless screen: error codes, opening and closing,
 * line styles, fills, the time charged for drawing and the record of where drawing took place.
 * Tests draw through the global functions and read the effect back with getpixel, litPixels,
 * graphresult, the virtual clock or the raw pixels. The GraphicsStartup tests install the headless
 * platform and open graphics themselves, while the Graphics tests start with graphics open on a
 * blank screen. Colour, fill and line style persist from call to call, so the order of the setters
 * matters.
 */
#include "platform/graphics.h"

#include "geometry/polar.h"
#include "platform/headless_display.h"
#include "platform/headless_rig.h"
#include "platform/platform.h"
#include "support/headless_fixture.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

using testing_support::HeadlessTest;
using testing_support::litPixels;

TEST(GraphicsErrors, CodesAndTexts) {
    struct Code {
        int code;
        const char* text;
    };
    constexpr std::array<Code, 15> codes{{
        {grOk, "No error"},
        {grNoInitGraph, "(BGI) Graphics not installed (use initgraph)"},
        {grNotDetected, "Graphics hardware not detected"},
        {grFileNotFound, "Device driver file not found"},
        {grInvalidDriver, "Invalid device driver file"},
        {grNoLoadMem, "Not enough memory to load driver"},
        {grNoScanMem, "Out of memory in scan fill"},
        {grNoFloodMem, "Out of memory in flood fill"},
        {grFontNotFound, "Font file not found"},
        {grNoFontMem, "Not enough memory to load font"},
        {grInvalidMode, "Invalid graphics mode for selected driver"},
        {grError, "Graphics error"},
        {grIOerror, "Graphics I/O error"},
        {grInvalidFont, "Invalid font file"},
        {grInvalidFontNum, "Invalid font number"},
    }};
    // The table's order is part of the check, since entry i must hold code -i: entry 3 is
    // grFileNotFound and must equal -3.
    for (int i = 0; i < 15; ++i) {
        EXPECT_EQ(codes[static_cast<std::size_t>(i)].code, -i);
        EXPECT_STREQ(grapherrormsg(-i), codes[static_cast<std::size_t>(i)].text) << -i;
    }
}

TEST(GraphicsStartup, MissingHardwareIsNotDetectedAndDrawsNothing) {
    platform::installHeadless(0, platform::HeadlessDisplay::Hardware::missing);
    int driver = DETECT, mode = 0;
    initgraph(&driver, &mode, "");
    // The first read must see the failure and the second grOk, because reading clears the result.
    // That also makes the grNoInitGraph read after bar belong to bar and not to initgraph.
    EXPECT_EQ(graphresult(), grNotDetected);
    EXPECT_EQ(driver, grNotDetected);
    EXPECT_EQ(graphresult(), grOk) << "reading the result resets it";
    bar(0, 0, 639, 479);
    EXPECT_EQ(graphresult(), grNoInitGraph);
    EXPECT_EQ(litPixels(platform::screen()), 0);
}

TEST(GraphicsStartup, DetectSelectsVgaHiAndClearsTheScreen) {
    platform::installHeadless(0);
    // Dirties every pixel first, so that the zero count below proves initgraph cleared the screen.
    platform::screen().pixels.fill(9);
    int driver = DETECT, mode = 0;
    initgraph(&driver, &mode, "");
    EXPECT_EQ(graphresult(), grOk);
    EXPECT_EQ(driver, VGA);
    EXPECT_EQ(mode, VGAHI);
    EXPECT_EQ(getmaxx(), 639);
    EXPECT_EQ(getmaxy(), 479);
    EXPECT_EQ(litPixels(platform::screen()), 0);
    closegraph();
}

// Before initgraph and after closegraph every drawing call draws nothing, charges nothing and
// reports grNoInitGraph; getpixel reads 0.
TEST(GraphicsStartup, DrawingWithoutGraphicsDoesNothing) {
    const auto rig = platform::installHeadless(0);
    const std::array<std::int16_t, 6> triangle{10, 10, 50, 10, 10, 50};
    const auto tryEverything = [&](const char* when) {
        // The pixel is planted directly in the screen memory, past the drawing calls, so a 0 from
        // getpixel means it refused to read and not that the pixel was black.
        platform::screen().at(3, 3) = 12;
        EXPECT_EQ(getpixel(3, 3), 0u) << when;
        const auto before = platform::screen().pixels;
        setcolor(WHITE);
        setfillstyle(SOLID_FILL, WHITE);
        line(0, 0, 100, 100);
        // Each read resets the result, so an error reported by one drawing call cannot pass for
        // that of the next.
        EXPECT_EQ(graphresult(), grNoInitGraph) << when;
        fillpoly(3, triangle);
        EXPECT_EQ(graphresult(), grNoInitGraph) << when;
        fillellipse(20, 20, 5, 5);
        EXPECT_EQ(graphresult(), grNoInitGraph) << when;
        bar(0, 0, 10, 10);
        EXPECT_EQ(graphresult(), grNoInitGraph) << when;
        putpixel(1, 1, WHITE);
        EXPECT_EQ(graphresult(), grNoInitGraph) << when;
        EXPECT_TRUE(platform::screen().pixels == before) << when;
        // The clock is not restarted between the two rounds, so the second one also requires that
        // initgraph and closegraph charged no time.
        EXPECT_EQ(rig.clock.elapsed().count(), 0) << when;
    };
    tryEverything("before initgraph");
    int driver = DETECT, mode = 0;
    initgraph(&driver, &mode, "");
    ASSERT_EQ(graphresult(), grOk);
    closegraph();
    tryEverything("after closegraph");
}

// Adds nothing to the base fixture; it gives these tests their suite name.
class Graphics : public HeadlessTest {};

TEST_F(Graphics, GetpixelReadsWhatWasDrawn) {
    // Each colour has its own column, with putpixel in row 0, a one-pixel line in row 2 and a
    // one-pixel bar in row 4. Equal end points or corners still paint one pixel.
    for (int colour = 0; colour < 16; ++colour) {
        putpixel(colour, 0, colour);
        setcolor(colour);
        line(colour, 2, colour, 2);
        setfillstyle(SOLID_FILL, colour);
        bar(colour, 4, colour, 4);
    }
    for (int colour = 0; colour < 16; ++colour)
        for (int y : {0, 2, 4})
            EXPECT_EQ(getpixel(colour, y), static_cast<unsigned>(colour)) << colour;
    // One position just beyond each screen edge; reading there gives 0.
    for (const auto& [x, y] :
         std::array<std::pair<int, int>, 4>{{{-1, 0}, {640, 0}, {0, -1}, {0, 480}}})
        EXPECT_EQ(getpixel(x, y), 0u);
}

// Dashed lines use the 16-bit pattern 0xF8F8 (five on, three off), bit 15 being the pixel at
// the line's first end point; a user pattern follows the same bit order.
TEST_F(Graphics, DashedPatternIsF8F8WithBit15First) {
    setcolor(LIGHTGRAY);
    setlinestyle(DASHED_LINE, 0, NORM_WIDTH);
    line(0, 10, 31, 10);
    setlinestyle(USERBIT_LINE, 0x8001, NORM_WIDTH);
    line(0, 12, 31, 12);
    for (int x = 0; x < 32; ++x) {
        // The shift picks bit 15 at x = 0 and repeats every 16 pixels. For x = 5 it picks bit 10
        // of 0xF8F8, which is 0, so the pixel is dark; x = 8 picks bit 7 and is lit again.
        EXPECT_EQ(getpixel(x, 10), ((0xF8F8 >> (15 - x % 16)) & 1) ? 7u : 0u) << x;
        EXPECT_EQ(getpixel(x, 12), (x % 16 == 0 || x % 16 == 15) ? 7u : 0u) << x;
    }
}

TEST_F(Graphics, UnknownLineStyleIsAnErrorAndKeepsTheStyle) {
    setlinestyle(SOLID_LINE, 0, THICK_WIDTH);
    // Here the style is bad and the width valid; the next bad call has a valid style and a bad
    // width. Neither may be applied in part: had NORM_WIDTH been taken from this one, row 9 beside
    // the line on row 10 would stay dark.
    setlinestyle(7, 0, NORM_WIDTH);
    EXPECT_EQ(graphresult(), grError);
    setlinestyle(SOLID_LINE, 0, 2);
    EXPECT_EQ(graphresult(), grError);
    line(10, 10, 20, 10);
    EXPECT_EQ(getpixel(15, 9), static_cast<unsigned>(WHITE)) << "still thick";
}

TEST_F(Graphics, FillpolyOutlinesInTheCurrentColourBarAndEllipseAsDocumented) {
    const std::array<std::int16_t, 8> square{10, 10, 20, 10, 20, 20, 10, 20};
    setcolor(YELLOW);
    setfillstyle(SOLID_FILL, BLUE);
    fillpoly(4, square);
    EXPECT_EQ(getpixel(15, 15), static_cast<unsigned>(BLUE));
    EXPECT_EQ(getpixel(10, 15), static_cast<unsigned>(YELLOW));
    EXPECT_EQ(getpixel(20, 20), static_cast<unsigned>(YELLOW));
    // Both edges count, so a square from 10 to 20 is 11 pixels wide. Nothing is cleared
    // afterwards, and the later totals add to this one.
    EXPECT_EQ(litPixels(screen()), 11 * 11);

    bar(30, 10, 32, 12); // no outline
    for (int x = 30; x <= 32; ++x)
        for (int y = 10; y <= 12; ++y)
            EXPECT_EQ(getpixel(x, y), static_cast<unsigned>(BLUE));
    EXPECT_EQ(litPixels(screen()), 11 * 11 + 9);

    fillellipse(50, 50, 2, 2); // the centre in the fill colour, the edge around it
    EXPECT_EQ(getpixel(50, 50), static_cast<unsigned>(BLUE));
    EXPECT_EQ(getpixel(51, 51), static_cast<unsigned>(YELLOW));
    // Pixels strictly inside radius 2 have offsets with dx² + dy² < 4. That admits (1, 1) with 2
    // but not (2, 0) with 4, leaving a 3 by 3 block of nine.
    EXPECT_EQ(litPixels(screen()), 11 * 11 + 9 + 9);
    fillellipse(60, 50, 1, 1); // a dot: one pixel, all edge
    EXPECT_EQ(getpixel(60, 50), static_cast<unsigned>(YELLOW));
    EXPECT_EQ(litPixels(screen()), 11 * 11 + 9 + 9 + 1);
}

// A car body drawn and erased as the cars do (outline and fill in one colour, then both black),
// at every heading and at places on and beyond the screen edges.
TEST_F(Graphics, BodyErasedByBlackRefillLeavesNothing) {
    setlinestyle(SOLID_LINE, 0, NORM_WIDTH);
    const std::array<std::pair<int, int>, 6> centres{
        {{320, 240}, {-27, 240}, {666, 190}, {263, -13}, {377, 492}, {5, 474}}};
    for (const auto& [x, y] : centres) {
        for (int heading = 0; heading <= 360; ++heading) {
            std::array<std::int16_t, 8> corner{};
            // Corner directions relative to the heading; at radius 14 they span a body of about 24
            // by 14 pixels. The array holds x and y alternately, as fillpoly expects.
            const std::array<int, 4> directions{-30, 30, 150, 210};
            for (std::size_t i = 0; i < 4; ++i) {
                corner[2 * i] = static_cast<std::int16_t>(calcX(x, heading + directions[i], 14));
                corner[2 * i + 1] =
                    static_cast<std::int16_t>(calcY(y, heading + directions[i], 14));
            }
            setcolor(13);
            setfillstyle(SOLID_FILL, 13);
            fillpoly(4, corner);
            setcolor(BLACK);
            setfillstyle(SOLID_FILL, BLACK);
            fillpoly(4, corner);
            // The screen must be blank before the next heading is drawn, so a leftover pixel
            // belongs to the heading named. Stopping at once avoids the same pixel failing every
            // later heading.
            ASSERT_EQ(litPixels(screen()), 0)
                << "centre " << x << "," << y << " heading " << heading;
        }
    }
}

TEST_F(Graphics, OnlyFillpolyChargesTime) {
    const std::array<std::int16_t, 6> triangle{10, 10, 50, 10, 10, 50};
    setfillstyle(SOLID_FILL, RED);
    line(0, 0, 639, 479);
    bar(0, 0, 639, 479);
    fillellipse(100, 100, 50, 50);
    putpixel(1, 1, 1);
    // Checked before any polygon is drawn, so the total below comes from the four fillpoly calls
    // alone: 4 × 0.25 ms = 1 ms, or 1000 microseconds.
    EXPECT_EQ(clock().elapsed().count(), 0);
    for (int i = 0; i < 4; ++i)
        fillpoly(3, triangle);
    EXPECT_EQ(clock().elapsed().count(), 1000) << "0.25 ms a polygon";
}

// Every pixel an operation changes lies in the area it marks as drawn (where a recorder looks
// for changes), at the screen's edges and far beyond them too.
TEST_F(Graphics, EveryOperationMarksWhereItDraws) {
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas in the table cannot capture; far is usable
        // inside them because it is a compile-time constant.
        void (*draw)();
    };
    constexpr int far = 1 << 30;
    const std::array<Case, 10> cases{{
        {"thin line", [] { line(70, 10, 200, 90); }},
        {"thick line across a block edge",
         [] {
             setlinestyle(SOLID_LINE, 0, THICK_WIDTH);
             // Thick width also paints columns 62 and 64 beside column 63, so the marked area has
             // to allow for the width and not just the end points.
             line(63, 8, 63, 15);
         }},
        {"thick line far beyond the screen",
         [] {
             setlinestyle(SOLID_LINE, 0, THICK_WIDTH);
             line(-far, 479, far, 479);
         }},
        {"polygon outlined thick in another colour",
         [] {
             setlinestyle(DASHED_LINE, 0, THICK_WIDTH);
             const std::array<std::int16_t, 8> quad{300, 200, 340, 207, 330, 240, 290, 230};
             fillpoly(4, quad);
         }},
        {"polygon partly off the screen",
         [] {
             const std::array<std::int16_t, 6> triangle{-30, -20, 100, 40, 20, 500};
             fillpoly(3, triangle);
         }},
        {"turn-signal dot", [] { fillellipse(128, 64, 1, 1); }},
        {"ellipse over the corner", [] { fillellipse(639, 479, 30, -20); }},
        {"flat ellipse (a line)", [] { fillellipse(400, 100, 0, 9); }},
        {"bar, corners in either order",
         [] {
             setfillstyle(SOLID_FILL, GREEN);
             bar(600, 470, 500, 400);
         }},
        {"pixel", [] { putpixel(639, 0, WHITE); }},
    }};
    for (const Case& c : cases) {
        // Cases leave their styles behind, so each round sets the background, line style and
        // colours afresh. The fill for the background must come before the colours that the case
        // draws with.
        setfillstyle(SOLID_FILL, BROWN);
        bar(0, 0, 639, 479); // a colour no case draws in
        setlinestyle(SOLID_LINE, 0, NORM_WIDTH);
        setcolor(YELLOW);
        setfillstyle(SOLID_FILL, LIGHTBLUE);
        const auto before = screen().pixels;
        platform::DrawnArea& area = platform::keepDrawnArea();
        // Cleared after the background bar, which marks the whole screen; otherwise no change
        // could fall outside the area.
        area.clear();
        c.draw();
        long changed = 0, outside = 0;
        for (int y = 0; y < platform::screenHeight; ++y)
            for (int x = 0; x < platform::screenWidth; ++x) {
                const auto i = static_cast<std::size_t>(y * platform::screenWidth + x);
                // A pixel repainted in its old colour cannot be noticed here, which is why the
                // background colour must differ from those the cases use.
                if (screen().pixels[i] == before[i]) continue;
                ++changed;
                const int block = x / platform::DrawnArea::blockWidth;
                // A band is one row of blocks held as a bit mask, with bit 0 for the leftmost
                // block. A changed pixel passes if the bit of its block is set.
                if ((area.band(y / platform::DrawnArea::blockHeight) >> block) & 1) continue;
                // Reports the first stray pixel of a case and merely counts the rest.
                if (outside++ == 0)
                    ADD_FAILURE() << c.name << ": (" << x << ", " << y
                                  << ") changed outside the drawn area";
            }
        EXPECT_GT(changed, 0) << c.name << " drew nothing to check";
    }
}

// A reader that starts keeping the area after the screen has been drawn on cannot know where:
// everything counts as drawn.
TEST_F(Graphics, DrawnAreaKeptLateHoldsTheWholeScreen) {
    // Has to come before the first keepDrawnArea call of the test, since the case is about drawing
    // that took place while no area was kept.
    line(0, 0, 10, 10);
    const platform::DrawnArea& area = platform::keepDrawnArea();
    // A full band has its lowest blocksPerRow bits set, one for each block, and no bit above them.
    for (int band = 0; band < platform::DrawnArea::bands; ++band)
        EXPECT_EQ(area.band(band), (1 << platform::DrawnArea::blocksPerRow) - 1) << "band " << band;
}

} // namespace
