#pragma once

#include "platform/palette.h"

#include <cairo.h>

#include <cstdint>

namespace plots {

struct Colour {
    double r = 0, g = 0, b = 0, a = 1;
};

constexpr Colour rgb(std::uint32_t hex, double alpha = 1) {
    return {((hex >> 16) & 0xFF) / 255.0, ((hex >> 8) & 0xFF) / 255.0, (hex & 0xFF) / 255.0, alpha};
}

// A colour of the screen's sixteen-colour palette, by index.
constexpr Colour ega(int index) {
    const platform::Rgb c = platform::egaPalette[static_cast<std::size_t>(index & 15)];
    return {c.r / 255.0, c.g / 255.0, c.b / 255.0, 1};
}

inline void setColour(cairo_t* cr, Colour c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

// The page's own colours.
inline constexpr Colour ink = rgb(0x202020);
inline constexpr Colour mutedInk = rgb(0x606060);
inline constexpr Colour gridLine = rgb(0xDDDDDD);
// The plot area of pictures that show cars: the road's black, so that each car keeps the
// colour it has on the screen.
inline constexpr Colour road = ega(0);

} // namespace plots
