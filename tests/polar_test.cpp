/*
 * Pins the integer results of rounding and of calcX and calcY, which place a point at an angle in
 * degrees and a radius from a centre, with y growing downward. Tables of worked numbers cover the
 * offsets for car bodies, turn signals and probes; a sweep compares other inputs with the rounded
 * products. Positive and negative values round differently, so mirrored directions may differ by
 * one pixel, and the tables keep those differences.
 */
#include "geometry/polar.h"

#include <gtest/gtest.h>

#include <array>

namespace {

// Negative values simply lose their fraction: -2.7 gives -2. Adding 0.5 before truncating would
// suit the positive cases but turn -7.0 into -6.
TEST(Round, HalfUpForPositiveTruncatesNegative) {
    struct Case {
        double value;
        int expected;
    };
    constexpr std::array<Case, 12> cases{{{2.5, 3},
                                          {2.4999, 2},
                                          {0.5, 1},
                                          {-0.5, 0},
                                          {-2.5, -2},
                                          {-2.7, -2},
                                          {-0.3, 0},
                                          {-7.0, -7},
                                          {-6.999999999999999, -6},
                                          {6.999999999999999, 7},
                                          {8.499999999999998, 8},
                                          {0.0, 0}}};
    for (const Case& c : cases)
        EXPECT_EQ(geometry::round(c.value), c.expected) << c.value;
}

struct Worked {
    int angle, radius, x, y;
};

// calcX(0, angle, radius) and calcY(0, angle, radius).
constexpr std::array<Worked, 24> workedValues{{
    {30, 14, 12, -7},  {-30, 14, 12, 6},   {150, 14, -12, -7}, {210, 14, -12, 7},
    {60, 14, 7, -12},  {120, 14, -6, -12}, {240, 14, -7, 12},  {300, 14, 7, 12},
    {330, 14, 12, 7},  {390, 14, 12, -7},  {570, 14, -12, 6},  {0, 17, 17, 0},
    {30, 17, 15, -9},  {150, 17, -14, -9}, {45, 17, 12, -12},  {0, 51, 51, 0},
    {1, 51, 51, -1},   {89, 51, 1, -51},   {179, 51, -50, -1}, {180, 51, -51, 0},
    {181, 51, -50, 0}, {271, 51, 1, 50},   {60, 51, 26, -44},  {120, 51, -25, -44},
}};

// Products that are -7 on paper can land on either side of it. At -30 degrees and radius 14 the
// sine product truncates to -6, so y is 6; at 210 degrees y is 7.
TEST(Polar, WorkedValues) {
    for (const Worked& w : workedValues) {
        EXPECT_EQ(calcX(0, w.angle, w.radius), w.x)
            << "angle " << w.angle << " radius " << w.radius;
        EXPECT_EQ(calcY(0, w.angle, w.radius), w.y)
            << "angle " << w.angle << " radius " << w.radius;
    }
}

// On an axis the small floating-point error must vanish. Toward 180 degrees a product even
// slightly above -14 would truncate to -13 and put x at 87 instead of 86.
TEST(Polar, AxisDirectionsAreExact) {
    for (int r : {12, 14, 17, 51}) {
        EXPECT_EQ(calcX(100, 90, r), 100);
        EXPECT_EQ(calcY(100, 90, r), 100 - r);
        EXPECT_EQ(calcX(100, 180, r), 100 - r);
        EXPECT_EQ(calcY(100, 180, r), 100);
        EXPECT_EQ(calcX(100, 270, r), 100);
        EXPECT_EQ(calcY(100, 270, r), 100 + r);
        EXPECT_EQ(calcX(100, 360, r), 100 + r);
        EXPECT_EQ(calcY(100, 360, r), 100);
    }
}

// Away from the angles and radii the system passes (those come from a table) calcX and calcY
// evaluate the product, rounded as the exact products are.
TEST(Polar, OutsideTheSystemsUsesAsTheExactProduct) {
    for (const int radius : {-14, 0, 13, 50, 301, 1000, 1 << 20})
        for (int angle = -1000; angle <= 1000; angle += 15) {
            EXPECT_EQ(calcX(0, angle, radius), geometry::round(geometry::cosProduct(angle, radius)))
                << "angle " << angle << " radius " << radius;
            EXPECT_EQ(calcY(0, angle, radius),
                      -geometry::round(geometry::sinProduct(angle, radius)))
                << "angle " << angle << " radius " << radius;
        }
}

struct Offsets {
    int heading;
    std::array<int, 8> d; // (dx, dy) for the four directions of the table
};

// Subtracting the centre again leaves the offset, which must be rounded before the centre is
// added. For an offset just above -7, rounding the sum near 293 would give -7 where the tables
// hold -6.
void expectOffsets(const Offsets& o, const std::array<int, 4>& directions, int radius) {
    for (std::size_t i = 0; i < 4; ++i) {
        // The sum is passed on without reduction to one turn, so heading 360 with direction 210
        // asks for 570 degrees.
        const int a = o.heading + directions[i];
        EXPECT_EQ(calcX(300, a, radius) - 300, o.d[2 * i])
            << "heading " << o.heading << " +" << directions[i];
        EXPECT_EQ(calcY(200, a, radius) - 200, o.d[2 * i + 1])
            << "heading " << o.heading << " +" << directions[i];
    }
}

// Headings 0 and 360 have separate rows because they differ: the first corner uses -30 degrees and
// dy 6 in one, 330 degrees and dy 7 in the other. Normalising angles would break one of the rows.
TEST(Polar, BodyCornerOffsets) {
    constexpr std::array<Offsets, 5> table{{
        {0, {12, 6, 12, -7, -12, -7, -12, 7}},
        {90, {7, -12, -6, -12, -7, 12, 7, 12}},
        {180, {-12, -7, -12, 7, 12, 7, 12, -7}},
        {270, {-7, 12, 7, 12, 7, -12, -6, -12}},
        {360, {12, 7, 12, -7, -12, -7, -12, 6}},
    }};
    for (const auto& row : table)
        expectOffsets(row, {-30, 30, 150, 210}, 14);
}

// The one-pixel asymmetry here comes from plain fractions: 12 * cos 26 is about 10.79, which
// rounds to 11 on one side, while -10.79 truncates to -10 on the other.
TEST(Polar, TurnSignalDotOffsets) {
    constexpr std::array<Offsets, 4> table{{
        {0, {11, 5, -10, 5, 11, -5, -10, -5}},
        {90, {5, -11, 5, 10, -5, -11, -5, 10}},
        {180, {-10, -5, 11, -5, -10, 5, 11, 5}},
        {270, {-5, 10, -5, -11, 5, 10, 5, -11}},
    }};
    for (const auto& row : table)
        expectOffsets(row, {-26, 206, 26, 154}, 12);
}

// At 30 degrees 17 * sin is the half case 8.5, which goes up to 9 and gives dy -9. The cosine
// product, about 14.72, gives 15, but its mirror at 150 degrees gives -14.
TEST(Polar, ProbeOffsets) {
    struct Probe {
        int heading, dx, dy;
    };
    constexpr std::array<Probe, 7> probes{{{0, 17, 0},
                                           {90, 0, -17},
                                           {180, -17, 0},
                                           {270, 0, 17},
                                           {30, 15, -9},
                                           {150, -14, -9},
                                           {45, 12, -12}}};
    for (const Probe& p : probes) {
        EXPECT_EQ(calcX(0, p.heading, 17), p.dx) << p.heading;
        EXPECT_EQ(calcY(0, p.heading, 17), p.dy) << p.heading;
    }
}

} // namespace
