#pragma once

#include "colours.h"

#include <cairo.h>

#include <string_view>

namespace plots {

enum class Weight { normal, bold };
enum class Align { start, middle, end };         // along the line of text
enum class Baseline { top, middle, alphabetic }; // across it

struct TextStyle {
    double size = 13; // pixels
    Weight weight = Weight::normal;
    Colour colour = ink;
};

// Text is set in DejaVu Sans (Debian's fonts-dejavu-core), found through fontconfig.
inline constexpr const char* fontFamily = "DejaVu Sans";

// Width of `text` (UTF-8) in pixels.
double textWidth(cairo_t* cr, std::string_view text, const TextStyle& style);

// Draws `text` (UTF-8) anchored at (x, y), turned by `degrees` counterclockwise about the
// anchor (90 reads upwards, for the label of a vertical axis).
void drawText(cairo_t* cr, double x, double y, std::string_view text, const TextStyle& style,
              Align align = Align::start, Baseline baseline = Baseline::alphabetic,
              double degrees = 0);

} // namespace plots
