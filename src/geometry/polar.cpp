#include "polar.h"

#include <cmath>
#include <cstdlib>

// The products must round as if the function value and the product were carried with 64-bit
// significands and only the product rounded to double: at 30 and 150 degrees with radius 17
// that gives exactly 8.5 (plain double gives 8.499999999999998), which decides a probe pixel.
// Plain double is within a few units in the last place of that, so it decides every call whose
// product is not close to an edge of round (a positive half-integer or a negative integer);
// the few that are get the exact evaluation below, in double-double arithmetic with the two
// 64-bit roundings reproduced. Nothing depends on long double, whose width differs between
// builds (80 bits on x86, 128 in WebAssembly).

namespace {

// The double nearest pi / 180.
constexpr double degreeFactor = 0.017453292519943295;

// Unevaluated sum hi + lo.
struct Dd {
    double hi;
    double lo;
};

Dd twoSum(double a, double b) {
    const double s = a + b;
    const double bb = s - a;
    return {s, (a - (s - bb)) + (b - bb)};
}

Dd fastTwoSum(double a, double b) { // |a| >= |b| or a == 0
    const double s = a + b;
    return {s, b - (s - a)};
}

Dd twoProd(double a, double b) {
    const double p = a * b;
    return {p, std::fma(a, b, -p)};
}

Dd operator-(Dd a) { return {-a.hi, -a.lo}; }

Dd operator+(Dd a, Dd b) {
    const Dd s = twoSum(a.hi, b.hi);
    const Dd t = twoSum(a.lo, b.lo);
    Dd r = fastTwoSum(s.hi, s.lo + t.hi);
    return fastTwoSum(r.hi, r.lo + t.lo);
}

Dd operator*(Dd a, Dd b) {
    Dd p = twoProd(a.hi, b.hi);
    p.lo += a.hi * b.lo + a.lo * b.hi;
    return fastTwoSum(p.hi, p.lo);
}

Dd operator/(Dd a, double b) {
    const double q1 = a.hi / b;
    const Dd r = a + -twoProd(q1, b);
    return fastTwoSum(q1, r.hi / b);
}

// pi / 6 to about 160 bits.
constexpr double piSixth1 = 0x1.0c152382d7366p-1;
constexpr double piSixth2 = -0x1.ee6913347c2a6p-55;
constexpr double piSixth3 = -0x1.4bba47a9e5fd2p-111;
constexpr Dd halfRoot3{0x1.bb67ae8584caap-1, 0x1.cec95d0b5c1e3p-55};

// Taylor series from `first` (d or 1), each term the one before times -d^2 / (n+1)(n+2),
// until the terms no longer change a double-double.
Dd series(Dd first, int n, Dd d2) {
    Dd sum = first, term = first;
    while (term.hi != 0.0) {
        term = -(term * d2) / static_cast<double>((n + 1) * (n + 2));
        sum = sum + term;
        if (std::fabs(term.hi) < 0x1p-110 * std::fabs(sum.hi)) break;
        n += 2;
    }
    return sum;
}

struct CosSin {
    Dd cos;
    Dd sin;
};

// cos a and sin a to about 106 bits, around the nearest multiple k of 30 degrees:
// a = k pi/6 + d with |d| <= pi/12, and only the small d goes through the series.
CosSin cosSin(double a) {
    const double k = std::nearbyint(a / piSixth1);
    const Dd d = ((Dd{a, 0.0} + -twoProd(k, piSixth1)) + -twoProd(k, piSixth2)) + Dd{-k * piSixth3, 0.0};
    const Dd d2 = d * d;
    const Dd cosD = series({1.0, 0.0}, 0, d2);
    const Dd sinD = series(d, 1, d2);

    // cos and sin of k * 30 degrees: a multiple of 90 degrees turned on by 0, 30 or 60.
    const long m = ((static_cast<long>(k) % 12) + 12) % 12;
    Dd c{1.0, 0.0}, s{0.0, 0.0};
    if (m % 3 == 1) {
        c = halfRoot3;
        s = {0.5, 0.0};
    } else if (m % 3 == 2) {
        c = {0.5, 0.0};
        s = halfRoot3;
    }
    for (long quarter = 0; quarter < m / 3; ++quarter) {
        const Dd turned = -s;
        s = c;
        c = turned;
    }
    return {c * cosD + -(s * sinD), s * cosD + c * sinD};
}

// v rounded to a 64-bit significand, nearest or even; the result is exact as hi + lo.
Dd roundTo64Bits(Dd v) {
    if (v.hi == 0.0) return {0.0, 0.0};
    int e = std::ilogb(v.hi);
    // hi may have been rounded up to a power of two from below.
    if (std::fabs(v.hi) == std::ldexp(1.0, e) && (v.lo < 0.0) != (v.hi < 0.0) && v.lo != 0.0) --e;
    const double unit = std::ldexp(1.0, e - 63);
    // hi is a multiple of 2^11 units, so rounding lo to whole units rounds the sum, ties to even.
    return {v.hi, std::nearbyint(v.lo / unit) * unit};
}

// The product as the 64-bit evaluation gives it: f rounded to 64 bits, times radius rounded to
// 64 bits, then to double.
double extendedProduct(Dd f, int radius) {
    const Dd f64 = roundTo64Bits(f);
    const auto r = static_cast<double>(radius);
    // f64.hi * r is exact as a double-double; f64.lo has at most 12 significant bits, so
    // f64.lo * r and its sum with the error term are exact too.
    const Dd p = twoProd(f64.hi, r);
    if (p.hi == 0.0) return p.hi; // radius 0: the zero keeps the sign of f
    const Dd exact = twoSum(p.hi, p.lo + f64.lo * r);
    const Dd p64 = roundTo64Bits(exact);
    return p64.hi + p64.lo;
}

// Could plain double p and the extended product lie on different sides of an edge of round?
// Both are within 2^-51 |p| of the true product; the margin is eight times that.
bool nearRoundingEdge(double p) {
    const double margin = 0x1p-48 * std::fabs(p) + 0x1p-60;
    if (p >= 0.0) return std::fabs(p - (std::floor(p) + 0.5)) <= margin;
    const double edge = std::nearbyint(p);
    return edge <= -1.0 && std::fabs(p - edge) <= margin;
}

int roundedCos(int angle, int radius) {
    const double a = angle * degreeFactor;
    const double p = std::cos(a) * radius;
    return geometry::round(nearRoundingEdge(p) ? extendedProduct(cosSin(a).cos, radius) : p);
}

int roundedSin(int angle, int radius) {
    const double a = angle * degreeFactor;
    const double p = std::sin(a) * radius;
    return geometry::round(nearRoundingEdge(p) ? extendedProduct(cosSin(a).sin, radius) : p);
}

} // namespace

namespace geometry {

int round(double val) {
    double n = 0.0;
    const double y = std::modf(val, &n);
    if (y >= 0.5f) n = n + 1;
    return static_cast<int>(n);
}

double cosProduct(int angle, int radius) { return extendedProduct(cosSin(angle * degreeFactor).cos, radius); }

double sinProduct(int angle, int radius) { return extendedProduct(cosSin(angle * degreeFactor).sin, radius); }

} // namespace geometry

int calcX(int x, int angle, int radius) { return x + roundedCos(angle, radius); }

int calcY(int y, int angle, int radius) { return y - roundedSin(angle, radius); }
