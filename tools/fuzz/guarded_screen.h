#pragma once

// A screen with a guard zone of a whole screen before and after it: a write that misses the
// pixel array by up to 480 rows lands in a guard. Under AddressSanitizer the guards are
// poisoned, so such a write stops the run at once; elsewhere they hold a pattern that
// intact() checks.

#include "platform/screen.h"

#include <cstdint>
#include <memory>

namespace fuzz {

class GuardedScreen {
public:
    GuardedScreen();
    ~GuardedScreen();
    GuardedScreen(const GuardedScreen&) = delete;
    GuardedScreen& operator=(const GuardedScreen&) = delete;

    platform::Screen& screen() { return *screen_; }
    // Both guards still hold their pattern.
    bool intact() const;

private:
    static constexpr std::size_t guard = sizeof(platform::Screen);
    std::unique_ptr<std::uint8_t[]> block_;
    platform::Screen* screen_; // lives inside block_, between the guards
};

} // namespace fuzz
