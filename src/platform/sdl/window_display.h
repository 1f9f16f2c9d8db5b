#pragma once

#include "platform/display.h"

#include <memory>

namespace platform {

// A desktop window (SDL 2) showing the screen scaled by the largest whole factor that fits,
// nearest-neighbour, at most at the display's refresh rate; a window smaller than the screen
// shows it shrunk to fit. It opens at the largest whole factor the desktop's usable area
// holds. Any key, closing the window, SIGINT and SIGTERM all arrive as a key; a lost X
// connection ends the process with status 1. Opening fails, with one line on standard error,
// where no real video driver (X11, Wayland) can start; SDL_VIDEODRIVER in the environment
// overrides that choice.
std::unique_ptr<Display> makeWindowDisplay();

} // namespace platform
