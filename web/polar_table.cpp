/*
 * Builds a text table by walking polarUses() in order and formatting each angle and radius with
 * its calcX and calcY results.
 */
#include "polar_table.h"

#include "geometry/polar.h"
#include "geometry/polar_reference.h"

#include <array>
#include <charconv>

namespace {

void appendLine(std::string& out, std::array<int, 4> values) {
    // Sixteen chars fit any 32-bit int, at most 11 with its sign, so to_chars cannot run out.
    std::array<char, 16> digits{};
    for (std::size_t i = 0; i < values.size(); ++i) {
        const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), values[i]).ptr;
        out.append(digits.data(), end);
        out += i + 1 < values.size() ? ' ' : '\n';
    }
}

void appendPoint(std::string& out, int angle, int radius) {
    appendLine(out, {angle, radius, calcX(0, angle, radius), calcY(0, angle, radius)});
}

} // namespace

std::string polarTable() {
    std::string out;
    for (const geometry::PolarUse& use : geometry::polarUses())
        appendPoint(out, use.angle, use.radius);
    return out;
}
