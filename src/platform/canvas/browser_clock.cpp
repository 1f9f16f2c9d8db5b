#include "browser_clock.h"

#include <emscripten.h>

#include <cmath>

namespace platform {

namespace {
constexpr double stallLimitMs = 250;
// A machine too slow to keep pace never reaches a deadline; it still yields this often, so
// the page keeps painting and taking keys.
constexpr double maxBusyMs = 100;
} // namespace

BrowserClock::BrowserClock() : deadlineMs_(emscripten_get_now()), lastYieldMs_(deadlineMs_) {}

std::time_t BrowserClock::now() { return std::time(nullptr); }

void BrowserClock::charge(Micros amount) {
    deadlineMs_ += static_cast<double>(amount.count()) / 1000.0;
}

void BrowserClock::sync() {
    const double now = emscripten_get_now();
    if (now < deadlineMs_) {
        emscripten_sleep(static_cast<unsigned>(std::ceil(deadlineMs_ - now)));
    } else {
        if (now - deadlineMs_ > stallLimitMs) deadlineMs_ = now;
        if (now - lastYieldMs_ < maxBusyMs) return;
        emscripten_sleep(0);
    }
    lastYieldMs_ = emscripten_get_now();
}

} // namespace platform
