/*
 * Charges move one deadline forward, and sync sleeps until that deadline or, once too far behind,
 * moves it to the present.
 */
#include "clock.h"

#include <thread>

namespace platform {

namespace {
constexpr auto stallLimit = std::chrono::milliseconds(250);
}

RealClock::RealClock() : deadline_(std::chrono::steady_clock::now()) {}

std::time_t RealClock::now() { return std::time(nullptr); }

void RealClock::charge(Micros amount) { deadline_ += amount; }

void RealClock::sync() {
    const auto now = std::chrono::steady_clock::now();
    if (now < deadline_) {
        std::this_thread::sleep_until(deadline_);
    } else if (now - deadline_ > stallLimit) {
        // A lag of 250 ms or less keeps its deadline, so later syncs sleep less and make it up.
        deadline_ = now;
    }
}

} // namespace platform
