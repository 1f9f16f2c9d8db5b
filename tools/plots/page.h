#pragma once

#include "figure.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace plots {

// What every picture says of the run it shows.
struct RunCaption {
    std::uint32_t seed = 0;
    std::int64_t frames = 0;
    double simulatedSeconds = 0;
};

// "seed 1 · 130,000 frames · 940.2 s simulated"
std::string captionText(const RunCaption& run);

inline constexpr double pageMargin = 24;

// The title and, under it, the caption, from the top left of the figure. Returns the y just
// below them.
double drawHeading(const Figure& figure, std::string_view title, std::string_view caption);

} // namespace plots
