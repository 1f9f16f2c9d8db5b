#pragma once

#include "analysis/frame_sample.h"
#include "platform/screen.h"

namespace soak {

// Paints the 36 lamps of both axes on `screen` as the signal groups show them: the picture
// the signal heads must show.
void paintLamps(platform::Screen& screen, const analysis::SignalGroups& groups);

// Marks every lamp pixel (whatever its colour) with `value`.
void markLamps(platform::Screen& screen, std::uint8_t value);

} // namespace soak
