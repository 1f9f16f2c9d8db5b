#include "polar.h"

#include <cmath>

namespace {

// The double nearest pi / 180.
constexpr double degreeFactor = 0.017453292519943295;

// Function value and product with a 64-bit significand, only the product rounded to double:
// at 30 and 150 degrees with radius 17 the product is then exactly 8.5 (plain double gives
// 8.499999999999998), which decides a probe pixel.
double cosProduct(int angle, int radius) {
    const double a = angle * degreeFactor;
    return static_cast<double>(std::cos(static_cast<long double>(a)) * radius);
}

double sinProduct(int angle, int radius) {
    const double a = angle * degreeFactor;
    return static_cast<double>(std::sin(static_cast<long double>(a)) * radius);
}

} // namespace

namespace geometry {

int round(double val) {
    double n = 0.0;
    const double y = std::modf(val, &n);
    if (y >= 0.5f) n = n + 1;
    return static_cast<int>(n);
}

} // namespace geometry

int calcX(int x, int angle, int radius) { return x + geometry::round(cosProduct(angle, radius)); }

int calcY(int y, int angle, int radius) { return y - geometry::round(sinProduct(angle, radius)); }
