#pragma once

// What calcX and calcY are proven against, by the tests, the benchmarks and the browser
// check; the system itself does not use this header.

#include "polar.h"
#include "polar_domain.h"

#include <cmath>

namespace geometry {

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
