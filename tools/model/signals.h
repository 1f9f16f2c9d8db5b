#pragma once

// The signal cycle and the lamps that show it, as the checks expect them.

#include "platform/screen.h"

#include <array>
#include <cstddef>
#include <optional>

namespace model {

// The six signal groups; each governs one movement from both approaches of its axis.
enum class Group { westToNorth, westToEast, westToSouth, southToWest, southToNorth, southToEast };

// A state for each group, in the order of Group: -1 red, 1 red and amber, 2 green, 3 amber.
using Groups = std::array<int, 6>;

constexpr int stateOf(const Groups& groups, Group group) {
    return groups[static_cast<std::size_t>(group)];
}

struct Phase {
    Groups groups;
    int seconds; // how long the phase lasts
};

// The twelve phases of the cycle, phase 1 (the one start-up sets) first; 56 s in all.
// clang-format off
inline constexpr std::array<Phase, 12> phases{{
    {{ 2, -1, -1, -1, -1,  2}, 10},
    {{ 3, -1, -1, -1, -1,  3},  2},
    {{-1,  1,  1, -1, -1, -1},  2},
    {{-1,  2,  2, -1, -1, -1}, 10},
    {{-1,  3,  2, -1, -1, -1},  2},
    {{-1, -1,  2,  1, -1, -1},  2},
    {{-1, -1,  2,  2, -1, -1}, 10},
    {{-1, -1,  3,  3, -1, -1},  2},
    {{-1, -1, -1, -1,  1,  1},  2},
    {{-1, -1, -1, -1,  2,  2}, 10},
    {{-1, -1, -1, -1,  3,  2},  2},
    {{ 1, -1, -1, -1, -1,  2},  2},
}};
// clang-format on

// The phase 1..12 the groups show, or 0 when they show none.
int phaseOf(const Groups& groups);

// Lamps are 3 x 3 squares. Axis 1 (west-east) or 2 (south-north); head 0 is the south-west
// one for axis 1 and the south-east one for axis 2, head 1 the opposite one; movement 0 left,
// 1 straight, 2 right; lamp 0 red, 1 amber, 2 green.
struct Lamp {
    int x, y; // top-left pixel
};
Lamp lampAt(int axis, int head, int movement, int lamp);

// Colours of the red, amber and green lamp for a signal state: any state below 1 shows red;
// nothing above 3.
std::optional<std::array<int, 3>> aspectColours(int state);

// Both heads of the axis as the states of its left, straight and right movements show them;
// a state above 3 leaves that movement's lamps as they are.
void paintAxis(platform::Screen& screen, int axis, const std::array<int, 3>& states);
// All 36 lamps as the groups show them.
void paintLamps(platform::Screen& screen, const Groups& groups);

} // namespace model
