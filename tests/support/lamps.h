#pragma once

// Reading the signal lamps off the screen, against where the checking model puts them and
// what it says they show.

#include "model/signals.h"
#include "platform/screen.h"

#include <gtest/gtest.h>

#include <array>
#include <sstream>

namespace testing_support {

// The colour all nine pixels of the lamp share, or -1 if they differ.
inline int lampColour(const platform::Screen& screen, model::Lamp lamp) {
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
                const int expected = (*model::aspectColours(
                    values[static_cast<std::size_t>(m)]))[static_cast<std::size_t>(lamp)];
                const int seen = lampColour(screen, model::lampAt(axis, head, m, lamp));
                if (seen != expected)
                    wrong << " head " << head << " movement " << m << " lamp " << lamp << ": "
                          << seen << " instead of " << expected << ";";
            }
    if (wrong.str().empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "axis " << axis << " showing " << left << "/"
                                         << straight << "/" << right << ":" << wrong.str();
}

} // namespace testing_support
