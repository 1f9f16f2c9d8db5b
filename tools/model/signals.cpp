/*
 * Recognises the signal cycle's phase from a set of group states and paints the lamps those states
 * call for, as plain lookups and arithmetic with no state kept between calls. paintLamps splits
 * the six groups into two axes, and paintAxis turns each movement's state into three colours and
 * asks lampAt where each lamp lies.
 */
#include "model/signals.h"

namespace model {

// The match is exact over all six states, so one group out of step gives 0; index 0 becomes phase
// 1.
int phaseOf(const Groups& groups) {
    for (std::size_t i = 0; i < phases.size(); ++i)
        if (phases[i].groups == groups) return static_cast<int>(i) + 1;
    return 0;
}

// A pitch of 5 leaves 2 px between the 3 px squares. Head 1 runs both offsets the other way: for
// axis 1, movement 2, lamp 2, head 0 gives (210, 340) and head 1 gives (430, 140).
Lamp lampAt(int axis, int head, int movement, int lamp) {
    if (axis == 1)
        return head == 0 ? Lamp{220 - 5 * lamp, 330 + 5 * movement}
                         : Lamp{420 + 5 * lamp, 150 - 5 * movement};
    return head == 0 ? Lamp{420 + 5 * movement, 330 + 5 * lamp}
                     : Lamp{220 - 5 * movement, 150 - 5 * lamp};
}

std::optional<std::array<int, 3>> aspectColours(int state) {
    if (state < 1) return std::array<int, 3>{12, 6, 2};
    if (state == 1) return std::array<int, 3>{12, 14, 2};
    if (state == 2) return std::array<int, 3>{4, 6, 10};
    if (state == 3) return std::array<int, 3>{4, 14, 2};
    return std::nullopt;
}

void paintAxis(platform::Screen& screen, int axis, const std::array<int, 3>& states) {
    for (int movement = 0; movement < 3; ++movement) {
        const auto colours = aspectColours(states[static_cast<std::size_t>(movement)]);
        // Skipping keeps the pixels already on the screen, so a state above 3 does not blank the
        // lamps.
        if (!colours) continue;
        for (int head = 0; head < 2; ++head)
            for (int lamp = 0; lamp < 3; ++lamp) {
                const Lamp l = lampAt(axis, head, movement, lamp);
                const auto colour =
                    static_cast<std::uint8_t>((*colours)[static_cast<std::size_t>(lamp)]);
                for (int dy = 0; dy < 3; ++dy)
                    for (int dx = 0; dx < 3; ++dx)
                        screen.at(l.x + dx, l.y + dy) = colour;
            }
    }
}

void paintLamps(platform::Screen& screen, const Groups& g) {
    paintAxis(screen, 1, {g[0], g[1], g[2]});
    paintAxis(screen, 2, {g[3], g[4], g[5]});
}

} // namespace model
