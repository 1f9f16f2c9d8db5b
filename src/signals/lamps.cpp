#include "signals.h"

#include "platform/graphics.h"

#include <array>

namespace {

// Top-left pixel of each lamp, [head][movement left/straight/right][lamp red/amber/green].
struct Corner {
    int x, y;
};
using Head = std::array<std::array<Corner, 3>, 3>;

constexpr std::array<std::array<Head, 2>, 2> lampCorners{{
    // Axis 1: the south-west head, then the north-east head.
    {{
        {{{{{220, 330}, {215, 330}, {210, 330}}},
          {{{220, 335}, {215, 335}, {210, 335}}},
          {{{220, 340}, {215, 340}, {210, 340}}}}},
        {{{{{420, 150}, {425, 150}, {430, 150}}},
          {{{420, 145}, {425, 145}, {430, 145}}},
          {{{420, 140}, {425, 140}, {430, 140}}}}},
    }},
    // Axis 2: the south-east head, then the north-west head.
    {{
        {{{{{420, 330}, {420, 335}, {420, 340}}},
          {{{425, 330}, {425, 335}, {425, 340}}},
          {{{430, 330}, {430, 335}, {430, 340}}}}},
        {{{{{220, 150}, {220, 145}, {220, 140}}},
          {{{215, 150}, {215, 145}, {215, 140}}},
          {{{210, 150}, {210, 145}, {210, 140}}}}},
    }},
}};

// Colours of the red, amber and green lamps for a signal state, or false above 3.
bool lampColours(int value, std::array<int, 3>& colours) {
    if (value < 1)
        colours = {12, 6, 2};
    else if (value == 1)
        colours = {12, 14, 2};
    else if (value == 2)
        colours = {4, 6, 10};
    else if (value == 3)
        colours = {4, 14, 2};
    else
        return false;
    return true;
}

} // namespace

void drawLights(int dir, int left, int straight, int right) {
    if (dir != 1 && dir != 2) return;
    const auto& heads = lampCorners[static_cast<std::size_t>(dir - 1)];
    const std::array<int, 3> values{left, straight, right};
    for (std::size_t movement = 0; movement < 3; ++movement) {
        std::array<int, 3> colours{};
        if (!lampColours(values[movement], colours)) continue;
        for (std::size_t lamp = 0; lamp < 3; ++lamp) {
            setfillstyle(SOLID_FILL, colours[lamp]);
            for (const Head& head : heads) {
                const Corner c = head[movement][lamp];
                bar(c.x, c.y, c.x + 2, c.y + 2);
            }
        }
    }
}
