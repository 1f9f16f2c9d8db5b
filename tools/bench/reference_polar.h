#pragma once

// The evaluation calcX and calcY reproduce, kept to compare speed with: cosine or sine and
// product in long double, which on x86 is x87 extended precision (64-bit significand).

#include <cmath>

namespace bench {

inline int referenceCalcX(int x, int angle, int radius) {
    const double a = angle * 0.017453292519943295;
    return x + geometry::round(static_cast<double>(std::cos(static_cast<long double>(a)) * radius));
}

inline int referenceCalcY(int y, int angle, int radius) {
    const double a = angle * 0.017453292519943295;
    return y - geometry::round(static_cast<double>(std::sin(static_cast<long double>(a)) * radius));
}

} // namespace bench
