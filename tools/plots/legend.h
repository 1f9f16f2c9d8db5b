#pragma once

#include "colours.h"

#include <cairo.h>

#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace plots {

// How an entry of a legend looks: a short line (in a dash pattern) or a filled box, which may
// be split into an upper and a lower colour (a lamp showing red and amber).
struct Swatch {
    enum class Kind { line, box };
    Kind kind = Kind::box;
    Colour colour;
    std::optional<Colour> lower;
    std::vector<double> dash; // pixels on, off, ...; solid when empty
    double lineWidth = 2;
    Colour background = rgb(0xFFFFFF); // behind a line swatch

    static Swatch box(Colour colour) { return {Kind::box, colour, std::nullopt, {}, 0}; }
    static Swatch split(Colour upper, Colour lower) { return {Kind::box, upper, lower, {}, 0}; }
    static Swatch line(Colour colour, double width, std::vector<double> dash = {}) {
        return {Kind::line, colour, std::nullopt, std::move(dash), width};
    }
};

struct LegendEntry {
    Swatch swatch;
    std::string label;
};

// Draws a swatch in the box (x, y, w, h).
void drawSwatch(cairo_t* cr, const Swatch& swatch, double x, double y, double w, double h);

// Lays the entries out in rows from (x, y) to the right, starting a new row where one would
// pass x + maxWidth. Returns the height used.
double drawLegend(cairo_t* cr, double x, double y, double maxWidth,
                  std::span<const LegendEntry> entries);

} // namespace plots
