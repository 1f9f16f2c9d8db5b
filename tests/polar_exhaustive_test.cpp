#include "geometry/polar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr double degreeFactor = 0.017453292519943295;

// The evaluation calcX and calcY must agree with: cosine or sine and product in x87 extended
// precision (64-bit significand), the product rounded once to double.
double referenceCosProduct(int angle, int radius) {
    const double a = angle * degreeFactor;
    return static_cast<double>(std::cos(static_cast<long double>(a)) * radius);
}

double referenceSinProduct(int angle, int radius) {
    const double a = angle * degreeFactor;
    return static_cast<double>(std::sin(static_cast<long double>(a)) * radius);
}

struct Polar {
    int angle;
    int radius;
};

// Every (angle, radius) the system passes: each heading from -89 to 570 with the body, dot,
// probe and arc radii, and each distance along the diagonal of a left turn.
std::vector<Polar> wholeDomain() {
    std::vector<Polar> points;
    for (int angle = -89; angle <= 570; ++angle)
        for (int radius : {12, 14, 17, 51}) points.push_back({angle, radius});
    for (int angle : {15, 105, 195, 285})
        for (int distance = 0; distance <= 300; ++distance) points.push_back({angle, distance});
    return points;
}

std::string hex(double v) {
    char text[40];
    std::snprintf(text, sizeof text, "%a", v);
    return text;
}

class PolarExhaustive : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::numeric_limits<long double>::digits != 64)
            GTEST_SKIP() << "the reference needs an x87 extended long double";
    }
};

TEST_F(PolarExhaustive, ProductsEqualExtendedPrecisionBitForBit) {
    for (const Polar& p : wholeDomain()) {
        const double cosRef = referenceCosProduct(p.angle, p.radius);
        const double sinRef = referenceSinProduct(p.angle, p.radius);
        EXPECT_EQ(hex(geometry::cosProduct(p.angle, p.radius)), hex(cosRef))
            << "cos, angle " << p.angle << " radius " << p.radius;
        EXPECT_EQ(hex(geometry::sinProduct(p.angle, p.radius)), hex(sinRef))
            << "sin, angle " << p.angle << " radius " << p.radius;
    }
}

TEST_F(PolarExhaustive, CalcEqualsExtendedPrecisionOverWholeDomain) {
    for (const Polar& p : wholeDomain()) {
        EXPECT_EQ(calcX(0, p.angle, p.radius), geometry::round(referenceCosProduct(p.angle, p.radius)))
            << "angle " << p.angle << " radius " << p.radius;
        EXPECT_EQ(calcY(0, p.angle, p.radius), -geometry::round(referenceSinProduct(p.angle, p.radius)))
            << "angle " << p.angle << " radius " << p.radius;
    }
}

} // namespace
