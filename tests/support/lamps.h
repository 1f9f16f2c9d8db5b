#pragma once

// Where the signal lamps are and what they should show, written out independently of the
// drawing code, for tests that read the lamps off the screen.

#include "platform/screen.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <sstream>

namespace testing_support {

struct Lamp {
    int x, y; // top-left pixel of the 3 x 3 square
};

// axis 1 (west-east) or 2 (south-north); head 0 is the one drawn first (south-west for axis 1,
// south-east for axis 2), head 1 the other; movement 0 left, 1 straight, 2 right; lamp 0 red,
// 1 amber, 2 green.
constexpr Lamp lampAt(int axis, int head, int movement, int lamp) {
    if (axis == 1)
        return head == 0 ? Lamp{220 - 5 * lamp, 330 + 5 * movement}
                         : Lamp{420 + 5 * lamp, 150 - 5 * movement};
    return head == 0 ? Lamp{420 + 5 * movement, 330 + 5 * lamp}
                     : Lamp{220 - 5 * movement, 150 - 5 * lamp};
}

// Colours of the red, amber and green lamp for a signal state; nothing above 3.
constexpr std::optional<std::array<int, 3>> aspectColours(int value) {
    if (value < 1) return std::array<int, 3>{12, 6, 2};
    if (value == 1) return std::array<int, 3>{12, 14, 2};
    if (value == 2) return std::array<int, 3>{4, 6, 10};
    if (value == 3) return std::array<int, 3>{4, 14, 2};
    return std::nullopt;
}

// The colour all nine pixels of the lamp share, or -1 if they differ.
inline int lampColour(const platform::Screen& screen, Lamp lamp) {
    const int c = screen.at(lamp.x, lamp.y);
    for (int dy = 0; dy < 3; ++dy)
        for (int dx = 0; dx < 3; ++dx)
            if (screen.at(lamp.x + dx, lamp.y + dy) != c) return -1;
    return c;
}

// Both heads of the axis show the three states (each at most 3).
inline ::testing::AssertionResult axisShows(const platform::Screen& screen, int axis, int left,
                                            int straight, int right) {
    const std::array<int, 3> values{left, straight, right};
    std::ostringstream wrong;
    for (int head = 0; head < 2; ++head)
        for (int m = 0; m < 3; ++m)
            for (int lamp = 0; lamp < 3; ++lamp) {
                const int expected = (*aspectColours(
                    values[static_cast<std::size_t>(m)]))[static_cast<std::size_t>(lamp)];
                const int seen = lampColour(screen, lampAt(axis, head, m, lamp));
                if (seen != expected)
                    wrong << " head " << head << " movement " << m << " lamp " << lamp << ": "
                          << seen << " instead of " << expected << ";";
            }
    if (wrong.str().empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "axis " << axis << " showing " << left << "/"
                                         << straight << "/" << right << ":" << wrong.str();
}

} // namespace testing_support
