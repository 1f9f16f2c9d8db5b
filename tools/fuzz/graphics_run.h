#pragma once

#include "fuzz_input.h"

#include "platform/screen.h"

#include <span>

namespace fuzz {

// Runs the calls through the graphics API on the platform's screen, which must have been
// installed headless; opens graphics afresh first. Aborts when a property fails.
void runOnGraphics(std::span<const Op> ops, platform::Screen& scratch, platform::Screen& before);

} // namespace fuzz
