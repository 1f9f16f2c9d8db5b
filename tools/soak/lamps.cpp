/*
 * Draws the signal heads from one table of lamp positions. paintLamps turns each group's state
 * into three lamp colours and fills the squares of both its heads; markLamps fills the same
 * squares with a single value. Because both walk the same table, the marked pixels are exactly the
 * painted ones.
 */
#include "lamps.h"

#include "platform/raster.h"

#include <array>

namespace soak {

namespace {

// Top-left pixels of the red, amber and green lamp of each movement (left, straight, right)
// in each of the two heads of each axis (1 west-east, 2 south-north).
constexpr platform::raster::Point lamps[2][3][2][3] = {
    {
        {{{220, 330}, {215, 330}, {210, 330}}, {{420, 150}, {425, 150}, {430, 150}}},
        {{{220, 335}, {215, 335}, {210, 335}}, {{420, 145}, {425, 145}, {430, 145}}},
        {{{220, 340}, {215, 340}, {210, 340}}, {{420, 140}, {425, 140}, {430, 140}}},
    },
    {
        {{{420, 330}, {420, 335}, {420, 340}}, {{220, 150}, {220, 145}, {220, 140}}},
        {{{425, 330}, {425, 335}, {425, 340}}, {{215, 150}, {215, 145}, {215, 140}}},
        {{{430, 330}, {430, 335}, {430, 340}}, {{210, 150}, {210, 145}, {210, 140}}},
    },
};

// Red, amber, green lamp colours for a signal state.
std::array<std::uint8_t, 3> colours(int state) {
    // Each lamp's lit colour is its dark one plus 8: 12 over 4, 14 over 6, 10 over 2. So state 1
    // lights red and amber, 2 green, 3 amber, and any other value red alone.
    switch (state) {
    case 1: return {12, 14, 2};
    case 2: return {4, 6, 10};
    case 3: return {4, 14, 2};
    default: return {12, 6, 2};
    }
}

// Neighbouring lamps are 5 px apart in the table, so a square reaching 2 px from its corner cannot
// touch the next.
void square(platform::Screen& screen, platform::raster::Point topLeft, std::uint8_t colour) {
    platform::raster::fillRect(screen, topLeft, {topLeft.x + 2, topLeft.y + 2}, colour);
}

} // namespace

void paintLamps(platform::Screen& screen, const analysis::SignalGroups& g) {
    // Rows and columns must keep the order of the lamps table, or a movement's state would appear
    // on another movement's heads.
    const std::array<std::array<int, 3>, 2> states{{
        {g.west_to_north, g.west_to_east, g.west_to_south},
        {g.south_to_west, g.south_to_north, g.south_to_east},
    }};
    for (std::size_t axis = 0; axis < 2; ++axis)
        for (std::size_t movement = 0; movement < 3; ++movement) {
            const auto lit = colours(states[axis][movement]);
            for (const auto& head : lamps[axis][movement])
                for (std::size_t lamp = 0; lamp < 3; ++lamp)
                    square(screen, head[lamp], lit[lamp]);
        }
}

void markLamps(platform::Screen& screen, std::uint8_t value) {
    for (const auto& axis : lamps)
        for (const auto& movement : axis)
            for (const auto& head : movement)
                for (const auto& lamp : head)
                    square(screen, lamp, value);
}

} // namespace soak
