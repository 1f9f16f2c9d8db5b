#pragma once

#include "analysis/frame_sample.h"

#include <optional>
#include <string>

namespace soak {

// Each lane counter lies within 0 and its limit and equals the number of cars that hold a
// place in that lane. Returns what is wrong, or nothing.
std::optional<std::string> checkLanes(const analysis::FrameSample& sample);

} // namespace soak
