#pragma once

// The headless set-up that tests, recordings and checks run on: a display in memory and a
// virtual clock, installed together.

#include "clock.h"
#include "headless_display.h"

#include <ctime>

namespace platform {

struct HeadlessRig {
    HeadlessDisplay& display;
    VirtualClock& clock;
};

// Installs a headless display and a virtual clock that reads `start` seconds, and returns
// them; they stay owned by the platform until the next install().
HeadlessRig
installHeadless(std::time_t start,
                HeadlessDisplay::Hardware hardware = HeadlessDisplay::Hardware::present);

} // namespace platform
