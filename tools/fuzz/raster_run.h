#pragma once

#include "fuzz_input.h"
#include "guarded_screen.h"

#include <span>

namespace fuzz {

// Runs the calls on the rasteriser, as the graphics API would but with any colour byte and
// any 16-bit line pattern, onto a guarded screen. Aborts when a property fails.
void runOnRaster(std::span<const Op> ops, GuardedScreen& target, platform::Screen& scratch,
                 platform::Screen& before);

} // namespace fuzz
