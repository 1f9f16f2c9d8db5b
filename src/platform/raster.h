#pragma once

// Pure rasteriser on the 640 x 480 index screen. No state, no I/O; every function clips at
// the screen edges and never writes outside the pixel array, whatever its coordinates.

#include "screen.h"

#include <cstdint>
#include <span>

namespace platform::raster {

enum class Thickness { normal, thick };

struct Pen {
    std::uint8_t colour = 15;
    // Bit 15 is the first pixel from the line's start point, then bit 14, and so on,
    // repeating every 16 pixels.
    std::uint16_t pattern = 0xFFFF;
    Thickness thickness = Thickness::normal;
};

struct Point {
    int x = 0;
    int y = 0;
};

// All pixels of the segment, both end points included. Along the major axis (x when
// |dx| >= |dy|) each step moves one pixel; the minor coordinate at step i is the exact
// rounding (halves away from the start) of the ideal line. A thick line adds the pixel on each
// side across the major axis.
void drawLine(Screen& screen, Point from, Point to, const Pen& pen);

// The closed polygon's interior and its edges (drawn as thin solid lines), in one colour.
// The pixel set depends only on the points, so a second fill in black removes all of it.
void fillPolygon(Screen& screen, std::span<const Point> points, std::uint8_t colour);

// Pixels (x, y) strictly inside, ((x-cx)/rx)^2 + ((y-cy)/ry)^2 < 1, get `fill`; those of
// them with a four-neighbour outside the set are the edge and get `edge`. Radii are taken as
// absolute values; a zero radius degenerates to a line. Radius 1 gives the centre pixel alone
// (in `edge`): a car's turn-signal dot then stays inside its body at every heading, where the
// five-pixel plus of "<= 1" sticks out by one pixel at headings 26 and 206.
void fillEllipse(Screen& screen, Point centre, int rx, int ry, std::uint8_t fill,
                 std::uint8_t edge);

// The rectangle with both corners included, in either corner order.
void fillRect(Screen& screen, Point a, Point b, std::uint8_t colour);

} // namespace platform::raster
