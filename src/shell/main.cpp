/*
 * Installs the window and real clock before crossingMain, whose start-up already draws through
 * them.
 */
#include "shell.h"

#include "platform/clock.h"
#include "platform/platform.h"
#include "platform/sdl/window_display.h"

#include <memory>

int main() {
    platform::install(platform::makeWindowDisplay(), std::make_unique<platform::RealClock>());
    return crossingMain();
}
