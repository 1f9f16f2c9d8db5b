/*
 * Checks the polar functions against extended-precision references for the angle and radius pairs
 * that polarUses lists. The products are compared first, as exact doubles, then the rounded
 * integer coordinates built on them, so a failure in the second test alone points at rounding or
 * lookup.
 */
#include "geometry/polar.h"
#include "geometry/polar_reference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

namespace {

using geometry::referenceCosProduct;
using geometry::referenceSinProduct;

// The %a form shows a double's exact value, so equal strings mean equal doubles, and 0 and -0
// differ, which == would miss.
std::string hex(double v) {
    char text[40];
    std::snprintf(text, sizeof text, "%a", v);
    return text;
}

class PolarExhaustive : public ::testing::Test {
protected:
    void SetUp() override {
        // Skipping in SetUp keeps the test bodies from running where long double lacks the 64-bit
        // significand.
        if (std::numeric_limits<long double>::digits != 64)
            GTEST_SKIP() << "the reference needs an x87 extended long double";
    }
};

TEST_F(PolarExhaustive, ProductsEqualExtendedPrecisionBitForBit) {
    for (const geometry::PolarUse& p : geometry::polarUses()) {
        const double cosRef = referenceCosProduct(p.angle, p.radius);
        const double sinRef = referenceSinProduct(p.angle, p.radius);
        EXPECT_EQ(hex(geometry::cosProduct(p.angle, p.radius)), hex(cosRef))
            << "cos, angle " << p.angle << " radius " << p.radius;
        EXPECT_EQ(hex(geometry::sinProduct(p.angle, p.radius)), hex(sinRef))
            << "sin, angle " << p.angle << " radius " << p.radius;
    }
}

TEST_F(PolarExhaustive, CalcEqualsExtendedPrecisionOverWholeDomain) {
    for (const geometry::PolarUse& p : geometry::polarUses()) {
        EXPECT_EQ(calcX(0, p.angle, p.radius),
                  geometry::round(referenceCosProduct(p.angle, p.radius)))
            << "angle " << p.angle << " radius " << p.radius;
        // The sign is flipped after rounding: 2.5 becomes 3 and then -3, whereas rounding -2.5
        // would give -2.
        EXPECT_EQ(calcY(0, p.angle, p.radius),
                  -geometry::round(referenceSinProduct(p.angle, p.radius)))
            << "angle " << p.angle << " radius " << p.radius;
    }
}

} // namespace
