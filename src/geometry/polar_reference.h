#pragma once

// What calcX and calcY are proven against, by the tests, the benchmarks and the browser
// check; the system itself does not use this header.

#include "polar.h"

#include <array>
#include <cmath>
#include <cstddef>

namespace geometry {

struct PolarUse {
    int angle;
    int radius;
};

// Every (angle, radius) the system passes: each heading from -89 to 570 with the dot, body,
// probe and arc radii (12, 14, 17, 51), then each distance 0 to 300 along the diagonals of
// the left turns (15, 105, 195, 285 degrees), in that order.
inline constexpr std::size_t polarUseCount = 660 * 4 + 4 * 301;

constexpr std::array<PolarUse, polarUseCount> polarUses() {
    std::array<PolarUse, polarUseCount> uses{};
    std::size_t n = 0;
    for (int angle = -89; angle <= 570; ++angle)
        for (const int radius : {12, 14, 17, 51})
            uses[n++] = {angle, radius};
    for (const int angle : {15, 105, 195, 285})
        for (int distance = 0; distance <= 300; ++distance)
            uses[n++] = {angle, distance};
    return uses;
}

// The evaluation the products must equal: cosine or sine and product in long double, which
// on x86 is x87 extended precision (64-bit significand), the product rounded once to double.
inline double referenceCosProduct(int angle, int radius) {
    const double a = angle * 0.017453292519943295;
    return static_cast<double>(std::cos(static_cast<long double>(a)) * radius);
}

inline double referenceSinProduct(int angle, int radius) {
    const double a = angle * 0.017453292519943295;
    return static_cast<double>(std::sin(static_cast<long double>(a)) * radius);
}

inline int referenceCalcX(int x, int angle, int radius) {
    return x + round(referenceCosProduct(angle, radius));
}

inline int referenceCalcY(int y, int angle, int radius) {
    return y - round(referenceSinProduct(angle, radius));
}

} // namespace geometry
