#pragma once

// Every (angle, radius) the system passes to calcX and calcY: each heading from -89 to 570
// with the dot, body, probe and arc radii, then each distance 0 to 300 along the diagonals of
// the left turns, in that order. The polar helpers keep their results for these; the tests,
// the benchmarks and the browser check go over them all.

#include <array>
#include <cstddef>
#include <optional>

namespace geometry {

struct PolarUse {
    int angle;
    int radius;
};

inline constexpr int firstHeading = -89;
inline constexpr int lastHeading = 570;
inline constexpr std::array<int, 4> headingRadii{12, 14, 17, 51};
inline constexpr std::array<int, 4> diagonalAngles{15, 105, 195, 285};
inline constexpr int longestDiagonal = 300;

inline constexpr std::size_t headingUses =
    static_cast<std::size_t>(lastHeading - firstHeading + 1) * headingRadii.size();
inline constexpr std::size_t polarUseCount =
    headingUses + diagonalAngles.size() * (longestDiagonal + 1);

constexpr std::array<PolarUse, polarUseCount> polarUses() {
    std::array<PolarUse, polarUseCount> uses{};
    std::size_t n = 0;
    for (int angle = firstHeading; angle <= lastHeading; ++angle)
        for (const int radius : headingRadii)
            uses[n++] = {angle, radius};
    for (const int angle : diagonalAngles)
        for (int distance = 0; distance <= longestDiagonal; ++distance)
            uses[n++] = {angle, distance};
    return uses;
}

// Where (angle, radius) first occurs in polarUses(); none outside it.
constexpr std::optional<std::size_t> polarUseIndex(int angle, int radius) {
    if (angle >= firstHeading && angle <= lastHeading) {
        for (std::size_t r = 0; r < headingRadii.size(); ++r)
            if (radius == headingRadii[r])
                return static_cast<std::size_t>(angle - firstHeading) * headingRadii.size() + r;
    }
    if (radius < 0 || radius > longestDiagonal) return std::nullopt;
    for (std::size_t d = 0; d < diagonalAngles.size(); ++d)
        if (angle == diagonalAngles[d])
            return headingUses + d * (longestDiagonal + 1) + static_cast<std::size_t>(radius);
    return std::nullopt;
}

} // namespace geometry
