#include "polar.h"
#include "polar_domain.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>

// The products must round as if the function value and the product were carried with 64-bit
// significands and only the product rounded to double: at 30 and 150 degrees with radius 17
// that gives exactly 8.5 (plain double gives 8.499999999999998), which decides a probe pixel.
// A quick cosine or sine in plain double, within 2^-44 of the true value, decides every call
// whose product is not within 2^-40 of an edge of round (a positive half-integer or a negative
// integer up to -1). The calls that are, in practice the corners and probes at the multiples of
// 30 degrees, get the exact evaluation below, in double-double arithmetic with both 64-bit
// roundings reproduced. Nothing depends on long double, whose width differs between builds
// (80 bits on x86, 128 in WebAssembly), nor on the C library's sine and cosine.

namespace {

// The double nearest pi / 180.
constexpr double degreeFactor = 0.017453292519943295;

// Unevaluated sum hi + lo, |lo| <= ulp(hi) / 2.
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

#if defined(FP_FAST_FMA) || defined(__FMA__)
// With a fused multiply-add in hardware (where a compiler may also fuse products on its own,
// which Dekker's splitting does not survive) the error of a product comes out exactly.
Dd twoProd(double a, double b) {
    const double p = a * b;
    return {p, std::fma(a, b, -p)};
}
#else
// a = hi + lo, each with at most 26 significant bits (Dekker).
Dd split(double a) {
    const double t = 134217729.0 * a; // 2^27 + 1
    const double hi = t - (t - a);
    return {hi, a - hi};
}

Dd twoProd(double a, double b) {
    const double p = a * b;
    const Dd x = split(a), y = split(b);
    return {p, ((x.hi * y.hi - p) + x.hi * y.lo + x.lo * y.hi) + x.lo * y.lo};
}
#endif

Dd operator-(Dd a) { return {-a.hi, -a.lo}; }

Dd operator+(Dd a, Dd b) {
    const Dd s = twoSum(a.hi, b.hi);
    const Dd t = twoSum(a.lo, b.lo);
    const Dd r = fastTwoSum(s.hi, s.lo + t.hi);
    return fastTwoSum(r.hi, r.lo + t.lo);
}

Dd operator+(Dd a, double b) {
    const Dd s = twoSum(a.hi, b);
    return fastTwoSum(s.hi, s.lo + a.lo);
}

Dd operator*(Dd a, Dd b) {
    const Dd p = twoProd(a.hi, b.hi);
    return fastTwoSum(p.hi, p.lo + (a.hi * b.lo + a.lo * b.hi));
}

Dd operator/(Dd a, double b) {
    const double q1 = a.hi / b;
    const Dd r = a + -twoProd(q1, b);
    return fastTwoSum(q1, r.hi / b);
}

// pi / 6 in four parts; the first three have 30 significant bits, so k times each is exact
// for |k| < 2^23.
constexpr double piSixth1 = 0x1.0c15238p-1;
constexpr double piSixth2 = 0x1.6b9b2c2p-32;
constexpr double piSixth3 = 0x1.96eccb8p-63;
constexpr double piSixth4 = 0x1.eacf5a22dc2b1p-94;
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

// sin d and cos d; near a multiple of 30 degrees |d| is about 1e-16 and two terms suffice.
Dd sinOf(Dd d) {
    if (std::fabs(d.hi) < 0x1p-26) return d + -(d.hi * d.hi * d.hi / 6.0);
    return series(d, 1, d * d);
}

Dd cosOf(Dd d) {
    if (std::fabs(d.hi) < 0x1p-26) return {1.0, -(d.hi * d.hi) * 0.5};
    return series({1.0, 0.0}, 0, d * d);
}

enum class Component { cosine, sine };

// a = m * 30 degrees + d, with c and s the cosine and sine of m * 30 degrees, so that the
// cosine of a is c cos d - s sin d. For the sine of a, m is taken 90 degrees further back.
struct Reduced {
    Dd c;
    Dd s;
    Dd d;
};

// Around the nearest multiple of 30 degrees, so |d| <= pi/12. Exact while k * piSixth1 is,
// for |k| < 2^23: angles below 2^27 degrees.
Reduced reduce(double a, Component component) {
    const double t = a * (6.0 / 3.14159265358979323846);
    const auto k = static_cast<std::int64_t>(t < 0.0 ? t - 0.5 : t + 0.5);
    const auto kd = static_cast<double>(k);
    const Dd d =
        (twoSum(a - kd * piSixth1, -(kd * piSixth2)) + -(kd * piSixth3)) + -(kd * piSixth4);
    const std::int64_t m = (((component == Component::sine ? k - 3 : k) % 12) + 12) % 12;
    Dd c0{1.0, 0.0}, s0{0.0, 0.0}; // at 0, 30 or 60 degrees
    if (m % 3 == 1) {
        c0 = halfRoot3;
        s0 = {0.5, 0.0};
    } else if (m % 3 == 2) {
        c0 = {0.5, 0.0};
        s0 = halfRoot3;
    }
    switch (m / 3) { // then turned by whole quarters
    case 1: return {-s0, c0, d};
    case 2: return {-c0, -s0, d};
    case 3: return {s0, -c0, d};
    default: return {c0, s0, d};
    }
}

// The cosine or sine to about 106 bits.
Dd value(const Reduced& x) {
    Dd v{0.0, 0.0};
    if (x.c.hi != 0.0) v = x.c * cosOf(x.d);
    if (x.s.hi != 0.0) v = v + -(x.s * sinOf(x.d));
    return v;
}

// The bits of a double and back (std::bit_cast is missing from some standard libraries).
std::uint64_t bitsOf(double v) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

double powerOfTwo(int e) {
    const std::uint64_t bits = static_cast<std::uint64_t>(e + 1023) << 52;
    double v = 0.0;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

int exponentOf(double v) { return static_cast<int>((bitsOf(v) >> 52) & 0x7ff) - 1023; }

bool isPowerOfTwo(double v) { return v != 0.0 && (bitsOf(v) & 0xfffffffffffffull) == 0; }

// v rounded to a whole number of units (a power of two), ties to even; |v| < 2^51 units.
double roundToUnits(double v, double unit) {
    const double shifter = 0x1.8p52 * unit;
    return (v + shifter) - shifter;
}

// The exact evaluation where calcX and calcY need it in practice: a within 2^-40 of a multiple
// of 30 degrees whose cosine c is +-1/2 or +-1, a power of two. Then the cosine is c + t with
// t = -s sin d - c (1 - cos d), known to 2^-51 of itself from two terms in plain double, and
// each rounding happens on a small offset from a power of two or from c * radius, whose units
// are powers of two and whose ties go to even offsets. Empty where t is too close to a tie of
// the first rounding for its error.
std::optional<double> productNearPowerOfTwo(const Reduced& x, int radius) {
    const double c = x.c.hi, d = x.d.hi;
    constexpr int radiusLimit = 1 << 26; // keeps the offsets below exact
    if (x.c.lo != 0.0 || !isPowerOfTwo(c) || !(std::fabs(d) < 0x1p-40) || radius <= -radiusLimit ||
        radius >= radiusLimit)
        return std::nullopt;
    const double t = -(x.s.hi * d) - c * (d * d) * 0.5;
    // The cosine to 64 bits, in units of its binade: c's, or the one below.
    const double unit = powerOfTwo(exponentOf(c) - 63 - ((t < 0.0) != (c < 0.0) ? 1 : 0));
    const double units = t / unit;
    const double whole = roundToUnits(units, 1.0);
    if (std::fabs(units - whole) > 0.5 - 0x1p-20) return std::nullopt;
    // Times radius, exact: b + offset.
    const auto r = static_cast<double>(radius);
    const double b = c * r;
    const double offset = whole * unit * r;
    if (b == 0.0 || offset == 0.0) return b;
    const int e = exponentOf(b) - (isPowerOfTwo(b) && (offset < 0.0) != (b < 0.0) ? 1 : 0);
    return b + roundToUnits(roundToUnits(offset, powerOfTwo(e - 63)), powerOfTwo(e - 52));
}

// v rounded to a 64-bit significand, nearest or even; the result is exact as hi + lo.
// Needs |v| >= 2^-958, far below any cosine or sine of a whole degree.
Dd roundTo64Bits(Dd v) {
    if (v.hi == 0.0) return {v.hi, 0.0};
    // hi may be a power of two rounded up from below.
    const int e = exponentOf(v.hi) -
                  (isPowerOfTwo(v.hi) && v.lo != 0.0 && (v.lo < 0.0) != (v.hi < 0.0) ? 1 : 0);
    // hi is a multiple of 2^11 units of the 64-bit significand, so rounding lo to whole units
    // rounds the sum, ties to even.
    return {v.hi, roundToUnits(v.lo, powerOfTwo(e - 63))};
}

// The product as the 64-bit evaluation gives it: f rounded to 64 bits, times radius rounded to
// 64 bits, then to double.
double extendedProduct(Dd f, int radius) {
    const Dd f64 = roundTo64Bits(f);
    const auto r = static_cast<double>(radius);
    const Dd p = twoProd(f64.hi, r);
    if (p.hi == 0.0) return p.hi; // radius 0: the zero keeps the sign of f
    // f64.lo has at most 12 significant bits, so f64.lo * r and its sum with the error term of
    // the first product are exact, and so is the whole product as a double-double.
    const Dd exact = twoSum(p.hi, p.lo + f64.lo * r);
    const Dd p64 = roundTo64Bits(exact);
    return p64.hi + p64.lo;
}

// pi / 2 in two parts, the first with 33 significant bits: q times it is exact for |q| < 2^20.
constexpr double halfPi1 = 0x1.921fb544p+0;
constexpr double halfPi2 = 0x1.0b4611a626331p-34;
constexpr int quickLimit = 1 << 15; // degrees: every 16-bit angle

// cos a or sin a, a = angle * degreeFactor, |angle| <= quickLimit: a is reduced to
// |x| <= pi/4 around the nearest quarter turn (whole degrees tell which), and the Taylor
// polynomials of sin x to x^13 and cos x to x^14 are within 2^-45 of their functions there.
// With rounding the result is within 2^-44 of itself, or 2^-78 absolute where it is nearly 0
// (checked at every angle in range against long double).
double quickValue(int angle, double a, Component component) {
    const int shifted = angle + 45;
    const int q = shifted / 90 - (shifted % 90 < 0 ? 1 : 0);
    const auto qd = static_cast<double>(q);
    const double x = (a - qd * halfPi1) - qd * halfPi2;
    // Estrin's scheme in y = x^2: shorter chains of dependent operations than Horner's.
    const double y = x * x, y2 = y * y, y4 = y2 * y2;
    const double sinX =
        x + x * y *
                ((-1.0 / 6 + y * (1.0 / 120)) + y2 * (-1.0 / 5040 + y * (1.0 / 362880)) +
                 y4 * (-1.0 / 39916800 + y * (1.0 / 6227020800.0)));
    const double cosX =
        1.0 + y * ((-0.5 + y * (1.0 / 24)) + y2 * (-1.0 / 720 + y * (1.0 / 40320)) +
                   y4 * ((-1.0 / 3628800 + y * (1.0 / 479001600)) + y2 * (-1.0 / 87178291200.0)));
    // cos(x + turn quarters); the sine of a is its cosine a quarter turn back.
    const int turn = (q + (component == Component::sine ? 3 : 0)) & 3;
    const double v = (turn & 1) != 0 ? sinX : cosX;
    return turn == 1 || turn == 2 ? -v : v;
}

// Could the quick product p and the extended one lie on different sides of an edge of round
// (a positive half-integer, or a negative integer up to -1)? Both are within 2^-44 |p| (plus
// 2^-47 absolute) of the true product; the margin is sixteen times that. Within the angles and
// radii the system uses, no product that is not on an edge comes closer than 2^-15 |p|.
bool nearRoundingEdge(double p) {
    if (!(std::fabs(p) < 0x1p51)) return true;
    const double margin = 0x1p-40 * (std::fabs(p) + 1.0);
    const auto whole = static_cast<std::int64_t>(p);        // toward zero
    const double fraction = p - static_cast<double>(whole); // exact, with the sign of p
    if (p >= 0.0) return std::fabs(fraction - 0.5) <= margin;
    return (whole <= -1 && fraction >= -margin) || fraction <= -1.0 + margin;
}

// The product as the 64-bit evaluation gives it.
double exactProduct(double a, Component component, int radius) {
    const Reduced x = reduce(a, component);
    if (const auto p = productNearPowerOfTwo(x, radius)) return *p;
    return extendedProduct(value(x), radius);
}

int evaluated(int angle, int radius, Component component) {
    const double a = angle * degreeFactor;
    if (angle < -quickLimit || angle > quickLimit)
        return geometry::round(exactProduct(a, component, radius));
    const double p = quickValue(angle, a, component) * radius;
    return geometry::round(nearRoundingEdge(p) ? exactProduct(a, component, radius) : p);
}

// Every use has its place in the table below.
constexpr bool everyUseIndexed() {
    const auto uses = geometry::polarUses();
    for (const geometry::PolarUse& use : uses) {
        const auto i = geometry::polarUseIndex(use.angle, use.radius);
        if (!i || uses[*i].angle != use.angle || uses[*i].radius != use.radius) return false;
    }
    return true;
}
static_assert(everyUseIndexed());

// The rounded products for every (angle, radius) the system passes, evaluated once on first
// use: a frame then costs a look-up per call.
struct Rounded {
    std::int16_t cosine;
    std::int16_t sine;
};

const std::array<Rounded, geometry::polarUseCount>& roundedUses() {
    static const auto table = [] {
        std::array<Rounded, geometry::polarUseCount> t{};
        for (const geometry::PolarUse& use : geometry::polarUses()) {
            Rounded& r = t[*geometry::polarUseIndex(use.angle, use.radius)];
            r.cosine =
                static_cast<std::int16_t>(evaluated(use.angle, use.radius, Component::cosine));
            r.sine = static_cast<std::int16_t>(evaluated(use.angle, use.radius, Component::sine));
        }
        return t;
    }();
    return table;
}

int rounded(int angle, int radius, Component component) {
    if (const auto i = geometry::polarUseIndex(angle, radius)) {
        const Rounded& r = roundedUses()[*i];
        return component == Component::cosine ? r.cosine : r.sine;
    }
    return evaluated(angle, radius, component);
}

} // namespace

namespace geometry {

int round(double val) {
    double n = 0.0;
    const double y = std::modf(val, &n);
    if (y >= 0.5f) n = n + 1;
    return static_cast<int>(n);
}

double cosProduct(int angle, int radius) {
    return exactProduct(angle * degreeFactor, Component::cosine, radius);
}

double sinProduct(int angle, int radius) {
    return exactProduct(angle * degreeFactor, Component::sine, radius);
}

} // namespace geometry

int calcX(int x, int angle, int radius) { return x + rounded(angle, radius, Component::cosine); }

int calcY(int y, int angle, int radius) { return y - rounded(angle, radius, Component::sine); }
