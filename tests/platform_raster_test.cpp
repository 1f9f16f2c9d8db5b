#include "platform/raster.h"

#include "geometry/polar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <memory>
#include <random>
#include <set>
#include <span>
#include <sstream>
#include <utility>
#include <vector>

namespace {

using namespace platform;
using namespace platform::raster;

using Pixel = std::pair<int, int>; // (x, y)
using Pixels = std::set<Pixel>;

Pixels lit(const Screen& s) {
    Pixels out;
    for (int y = 0; y < screenHeight; ++y)
        for (int x = 0; x < screenWidth; ++x)
            if (s.at(x, y) != 0) out.insert({x, y});
    return out;
}

Pixels rect(int x0, int y0, int x1, int y1) {
    Pixels out;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            out.insert({x, y});
    return out;
}

// Every pixel lit in `inner` is lit in `outer`.
bool covers(const Screen& outer, const Screen& inner) {
    for (std::size_t i = 0; i < inner.pixels.size(); ++i)
        if (inner.pixels[i] != 0 && outer.pixels[i] == 0) return false;
    return true;
}

bool blank(const Screen& s) {
    return std::all_of(s.pixels.begin(), s.pixels.end(), [](std::uint8_t p) { return p == 0; });
}

// A screen with guard bytes on both sides: a write outside the pixel array shows there (and
// under AddressSanitizer as well).
struct Guarded {
    static constexpr std::uint8_t guard = 0xA5;
    std::array<std::uint8_t, 4096> before{};
    Screen screen;
    std::array<std::uint8_t, 4096> after{};
    Guarded() {
        before.fill(guard);
        after.fill(guard);
    }
    bool guardsIntact() const {
        const auto ok = [](std::uint8_t b) { return b == guard; };
        return std::all_of(before.begin(), before.end(), ok) &&
               std::all_of(after.begin(), after.end(), ok);
    }
};

constexpr Pen thin{15, 0xFFFF, Thickness::normal};
constexpr Pen thick{15, 0xFFFF, Thickness::thick};

TEST(RasterLine, SmallCases) {
    struct Case {
        const char* name;
        Point from, to;
        Pen pen;
        Pixels expected;
    };
    const std::vector<Case> cases{
        {"single point", {5, 5}, {5, 5}, thin, {{5, 5}}},
        {"horizontal", {1, 1}, {4, 1}, thin, rect(1, 1, 4, 1)},
        {"vertical, drawn upwards", {2, 4}, {2, 1}, thin, rect(2, 1, 2, 4)},
        {"diagonal", {3, 3}, {0, 0}, thin, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
        {"thick horizontal: one pixel above and below", {1, 3}, {4, 3}, thick, rect(1, 2, 4, 4)},
        {"thick vertical: one pixel left and right", {3, 1}, {3, 3}, thick, rect(2, 1, 4, 3)},
        {"thick diagonal widens across its major axis (x)",
         {5, 5},
         {7, 7},
         thick,
         {{5, 4}, {5, 5}, {5, 6}, {6, 5}, {6, 6}, {6, 7}, {7, 6}, {7, 7}, {7, 8}}},
        {"thick single point", {9, 9}, {9, 9}, thick, rect(9, 8, 9, 10)},
    };
    for (const Case& c : cases) {
        auto s = std::make_unique<Screen>();
        drawLine(*s, c.from, c.to, c.pen);
        EXPECT_EQ(lit(*s), c.expected) << c.name;
    }
}

// Any segment: one pixel per step of the major axis, both end points included, every pixel
// within half a pixel of the ideal line across the major axis.
TEST(RasterLine, EndPointsIncludedAndPixelsOnTheIdealLine) {
    std::mt19937 rng(20240601); // seed
    std::uniform_int_distribution<int> coordinate(0, 60);
    for (int n = 0; n < 400; ++n) {
        const Point a{coordinate(rng), coordinate(rng)}, b{coordinate(rng), coordinate(rng)};
        auto s = std::make_unique<Screen>();
        drawLine(*s, a, b, thin);
        const Pixels pixels = lit(*s);
        const int dx = b.x - a.x, dy = b.y - a.y;
        const int steps = std::max(std::abs(dx), std::abs(dy));
        ASSERT_EQ(pixels.size(), static_cast<std::size_t>(steps) + 1)
            << a.x << "," << a.y << " " << b.x << "," << b.y;
        EXPECT_TRUE(pixels.count({a.x, a.y}) && pixels.count({b.x, b.y}));
        for (const auto& [x, y] : pixels) {
            if (steps == 0) break;
            // Distance across the major axis from the ideal line.
            const double off = std::abs(dx) >= std::abs(dy)
                                   ? std::abs(y - (a.y + static_cast<double>(dy) * (x - a.x) / dx))
                                   : std::abs(x - (a.x + static_cast<double>(dx) * (y - a.y) / dy));
            EXPECT_LE(off, 0.5) << "(" << x << "," << y << ") on " << a.x << "," << a.y << " "
                                << b.x << "," << b.y;
        }
    }
}

TEST(RasterLine, PatternStartsAtTheFirstEndPointEvenWhenItIsClipped) {
    // 0xF8F8: five on, three off, bit 15 is the first pixel.
    const Pen dashed{7, 0xF8F8, Thickness::normal};
    const auto on = [](int step) { return step % 8 < 5; };
    struct Case {
        Point from, to;
        int y;
        int stepOfX0; // pattern step at x = 0 (the step grows with x) or, drawn leftwards, at x =
                      // 39
        bool leftwards;
    };
    const std::array<Case, 3> cases{{
        {{0, 1}, {39, 1}, 1, 0, false},
        {{39, 2}, {0, 2}, 2, 0, true},
        {{-3, 3}, {39, 3}, 3, 3, false}, // starts off the screen: the phase counts from x = -3
    }};
    for (const Case& c : cases) {
        auto s = std::make_unique<Screen>();
        drawLine(*s, c.from, c.to, dashed);
        for (int x = 0; x < 40; ++x) {
            const int step = c.leftwards ? 39 - x : x + c.stepOfX0;
            EXPECT_EQ(s->at(x, c.y), on(step) ? 7 : 0) << "x " << x << " from " << c.from.x;
        }
    }
}

TEST(RasterPolygon, FillsInteriorAndEdges) {
    auto s = std::make_unique<Screen>();
    const std::array<Point, 4> square{{{2, 2}, {6, 2}, {6, 5}, {2, 5}}};
    fillPolygon(*s, square, 9);
    EXPECT_EQ(lit(*s), rect(2, 2, 6, 5));

    s->clear();
    const std::array<Point, 3> triangle{{{0, 0}, {8, 0}, {0, 8}}};
    fillPolygon(*s, triangle, 9);
    Pixels expected;
    for (int y = 0; y <= 8; ++y)
        for (int x = 0; x + y <= 8; ++x)
            expected.insert({x, y});
    EXPECT_EQ(lit(*s), expected);
}

std::vector<std::array<Point, 4>> seededQuads() {
    std::mt19937 rng(777); // seed
    std::uniform_int_distribution<int> coordinate(-40, 680);
    std::vector<std::array<Point, 4>> quads;
    for (int n = 0; n < 300; ++n) {
        std::array<Point, 4> q;
        for (Point& p : q)
            p = {coordinate(rng), coordinate(rng) * 3 / 4};
        quads.push_back(q);
    }
    return quads;
}

// Convex, concave and self-crossing quadrilaterals, some partly off the screen.
TEST(RasterPolygon, EdgesLieInsideTheFillAndBlackRefillLeavesNothing) {
    for (const auto& q : seededQuads()) {
        auto fill = std::make_unique<Screen>();
        auto edges = std::make_unique<Screen>();
        fillPolygon(*fill, q, 5);
        for (std::size_t i = 0; i < q.size(); ++i)
            drawLine(*edges, q[i], q[(i + 1) % q.size()], thin);
        EXPECT_TRUE(covers(*fill, *edges));
        fillPolygon(*fill, q, 0);
        EXPECT_TRUE(blank(*fill));
    }
}

// The fill written the slow way: each row's crossings (every edge from the row of its upper
// end to the row above its lower end) in order of x, the pixels between each pair rounded
// inwards, then the edges as lines.
void referencePolygon(Screen& s, std::span<const Point> points, std::uint8_t colour) {
    struct Crossing {
        long long num, den; // x = num / den, den > 0
    };
    const auto floorDiv = [](long long n, long long d) { return n / d - (n % d < 0 ? 1 : 0); };
    const std::size_t n = points.size();
    const auto [top, bottom] = std::minmax_element(points.begin(), points.end(),
                                                   [](Point a, Point b) { return a.y < b.y; });
    std::vector<Crossing> xs;
    for (int y = std::max(top->y, 0); y <= std::min(bottom->y, screenHeight - 1); ++y) {
        xs.clear();
        for (std::size_t i = 0; i < n; ++i) {
            const Point a = points[i], b = points[(i + 1) % n];
            const Point lo = a.y < b.y ? a : b, hi = a.y < b.y ? b : a;
            if (y < lo.y || y >= hi.y) continue;
            const long long den = hi.y - lo.y;
            xs.push_back({lo.x * den + (y - lo.y) * static_cast<long long>(hi.x - lo.x), den});
        }
        std::sort(xs.begin(), xs.end(),
                  [](Crossing a, Crossing b) { return a.num * b.den < b.num * a.den; });
        for (std::size_t k = 0; k + 1 < xs.size(); k += 2) {
            const long long from = -floorDiv(-xs[k].num, xs[k].den);
            const long long to = floorDiv(xs[k + 1].num, xs[k + 1].den);
            for (long long x = std::max(from, 0LL); x <= std::min(to, 639LL); ++x)
                s.at(static_cast<int>(x), y) = colour;
        }
    }
    for (std::size_t i = 0; i < n; ++i)
        drawLine(s, points[i], points[(i + 1) % n], Pen{colour, 0xFFFF, Thickness::normal});
}

// Small polygons on the screen, most of them a car's size: convex, concave and self-crossing,
// with repeated points, flat edges and points on the screen's edges; seeded.
TEST(RasterPolygon, SmallPolygonsMatchTheSlowFill) {
    std::mt19937 rng(16); // seed
    auto fast = std::make_unique<Screen>(), slow = std::make_unique<Screen>();
    for (int n = 0; n < 1500; ++n) {
        const int size = n % 4 == 0 ? 80 : n % 2 == 0 ? 30 : 8; // coincident points at 8
        std::uniform_int_distribution<int> count(3, 6), offset(0, size);
        const Point origin{std::uniform_int_distribution<int>(0, screenWidth - 1 - size)(rng),
                           std::uniform_int_distribution<int>(0, screenHeight - 1 - size)(rng)};
        std::vector<Point> points(static_cast<std::size_t>(count(rng)));
        for (Point& p : points)
            p = {origin.x + offset(rng), origin.y + offset(rng)};
        if (n % 7 == 0) points[0].x = 0; // on the left edge of the screen
        fillPolygon(*fast, points, 5);
        referencePolygon(*slow, points, 5);
        // Both draw within the rows of the points only; those are compared, then cleared.
        const auto rows = fast->pixels.begin() + origin.y * screenWidth;
        const auto end = rows + (size + 1) * screenWidth;
        const bool same = std::equal(rows, end, slow->pixels.begin() + origin.y * screenWidth);
        std::fill(rows, end, 0);
        std::fill(slow->pixels.begin() + origin.y * screenWidth,
                  slow->pixels.begin() + (origin.y + size + 1) * screenWidth, 0);
        if (same) continue;
        std::ostringstream text;
        for (const Point p : points)
            text << "(" << p.x << ", " << p.y << ") ";
        ADD_FAILURE() << "polygon " << text.str();
        break;
    }
}

// Pixel centres strictly inside the ellipse; the ones with a neighbour outside are its edge.
TEST(RasterEllipse, SmallCases) {
    auto s = std::make_unique<Screen>();
    fillEllipse(*s, {10, 10}, 1, 1, 14, 3);
    EXPECT_EQ(lit(*s), (Pixels{{10, 10}})) << "radius 1: the centre pixel, all edge";
    EXPECT_EQ(s->at(10, 10), 3);

    s->clear();
    fillEllipse(*s, {20, 20}, -3, 2, 14, 3);
    EXPECT_EQ(lit(*s), rect(18, 19, 22, 21));
    for (const auto& [x, y] : rect(18, 19, 22, 21))
        EXPECT_EQ(s->at(x, y), y == 20 && x >= 19 && x <= 21 ? 14 : 3) << x << "," << y;
}

// The turn-signal dots (radius 12 at heading -26, +206, +26, +154, drawn with radii 1) never
// stick out of the car body (radius 14 at heading -30, +30, +150, +210), at any heading a car
// takes. Offsets do not depend on the centre, so one centre covers every position.
TEST(RasterEllipse, TurnSignalDotsStayInsideTheBodyAtEveryHeading) {
    constexpr int cx = 320, cy = 240;
    for (int heading = 0; heading <= 360; ++heading) {
        std::array<Point, 4> body;
        const std::array<int, 4> corners{-30, 30, 150, 210};
        for (std::size_t i = 0; i < 4; ++i)
            body[i] = {calcX(cx, heading + corners[i], 14), calcY(cy, heading + corners[i], 14)};
        auto bodyScreen = std::make_unique<Screen>();
        fillPolygon(*bodyScreen, body, 4);
        for (int dot : {-26, 206, 26, 154}) {
            auto dotScreen = std::make_unique<Screen>();
            fillEllipse(*dotScreen, {calcX(cx, heading + dot, 12), calcY(cy, heading + dot, 12)}, 1,
                        1, 14, 14);
            EXPECT_FALSE(blank(*dotScreen));
            EXPECT_TRUE(covers(*bodyScreen, *dotScreen)) << "heading " << heading << " dot " << dot;
        }
    }
}

TEST(RasterRect, BothCornersIncludedInEitherOrder) {
    for (const auto& [a, b] : std::array<std::pair<Point, Point>, 4>{
             {{{2, 3}, {5, 7}}, {{5, 7}, {2, 3}}, {{5, 3}, {2, 7}}, {{2, 7}, {5, 3}}}}) {
        auto s = std::make_unique<Screen>();
        fillRect(*s, a, b, 12);
        EXPECT_EQ(lit(*s), rect(2, 3, 5, 7));
    }
    auto s = std::make_unique<Screen>();
    fillRect(*s, {8, 8}, {8, 8}, 12);
    EXPECT_EQ(lit(*s), rect(8, 8, 8, 8));
}

// Coordinates near the ends of int: nothing is written outside the array, what crosses the
// screen is drawn there, and the work stays bounded by the screen (an unclipped loop over
// 2^32 steps would not finish).
TEST(RasterClipping, FarOutsideTheScreen) {
    constexpr int lo = INT_MIN, hi = INT_MAX;
    using Lit = bool (*)(int x, int y); // the pixels expected on the screen
    const Lit none = [](int, int) { return false; };
    const Lit all = [](int, int) { return true; };
    struct Case {
        const char* name;
        void (*draw)(Screen&);
        Lit expected;
    };
    const std::vector<Case> cases{
        {"line across a row",
         [](Screen& s) {
             drawLine(s, {lo, 7}, {hi, 7}, thin);
         },
         [](int, int y) { return y == 7; }},
        {"line down a column, upwards",
         [](Screen& s) {
             drawLine(s, {5, hi}, {5, lo}, thin);
         },
         [](int x, int) { return x == 5; }},
        {"thick line across a row",
         [](Screen& s) {
             drawLine(s, {hi, 0}, {lo, 0}, thick);
         },
         [](int, int y) { return y <= 1; }},
        {"diagonal of slope 1",
         [](Screen& s) {
             drawLine(s, {lo, lo}, {hi, hi}, thin);
         },
         [](int x, int y) { return x == y; }},
        {"thick diagonal",
         [](Screen& s) {
             drawLine(s, {lo, lo}, {hi, hi}, thick);
         },
         [](int x, int y) { return std::abs(x - y) <= 1; }},
        {"line wholly off the screen",
         [](Screen& s) {
             drawLine(s, {lo, lo}, {hi, -2}, thick);
         },
         none},
        {"line off the right edge",
         [](Screen& s) {
             drawLine(s, {640, lo}, {hi, hi}, thick);
         },
         none},
        // The pattern's phase at x = 0 is step 2^31, a multiple of 16.
        {"thick dashed line just above the screen",
         [](Screen& s) {
             drawLine(s, {lo, -1}, {hi, -1}, Pen{7, 0xF8F8, Thickness::thick});
         },
         [](int x, int y) { return y == 0 && x % 8 < 5; }},
        {"polygon covering the screen",
         [](Screen& s) {
             const std::array<Point, 3> p{{{lo, lo}, {hi, lo}, {0, hi}}};
             fillPolygon(s, p, 3);
         },
         all},
        {"polygon with extreme corners beside the screen",
         [](Screen& s) {
             const std::array<Point, 4> p{{{lo, lo}, {-1, lo}, {-1, hi}, {lo, hi}}};
             fillPolygon(s, p, 3);
         },
         none},
        {"ellipse larger than the screen",
         [](Screen& s) {
             fillEllipse(s, {320, 240}, hi, lo, 3, 3);
         },
         all},
        {"ellipse reaching x = -1",
         [](Screen& s) {
             fillEllipse(s, {lo, 240}, hi, hi, 3, 3);
         },
         none},
        {"ellipse far away",
         [](Screen& s) {
             fillEllipse(s, {hi, hi}, 1, 1, 3, 3);
         },
         none},
        {"flat ellipse across a row",
         [](Screen& s) {
             fillEllipse(s, {0, 9}, hi, 0, 3, 3);
         },
         [](int, int y) { return y == 9; }},
        {"rectangle covering the screen",
         [](Screen& s) {
             fillRect(s, {lo, hi}, {hi, lo}, 3);
         },
         all},
        {"rectangle beside the screen",
         [](Screen& s) {
             fillRect(s, {lo, lo}, {hi, -1}, 3);
         },
         none},
    };
    for (const Case& c : cases) {
        auto g = std::make_unique<Guarded>();
        c.draw(g->screen);
        EXPECT_TRUE(g->guardsIntact()) << c.name;
        long wrong = 0;
        for (int y = 0; y < screenHeight; ++y)
            for (int x = 0; x < screenWidth; ++x)
                wrong += (g->screen.at(x, y) != 0) != c.expected(x, y);
        EXPECT_EQ(wrong, 0) << c.name;
    }
}

} // namespace
