#pragma once

#include "platform/clock.h"

namespace platform {

// The browser's clock: whole seconds from Date.now(); charges are deadlines on
// performance.now(). Waiting yields to the browser (emscripten_sleep, so the build needs
// ASYNCIFY): the page is drawn and keys arrive only then. After a stall of more than a
// quarter second the deadlines restart from now, as with the real clock.
class BrowserClock final : public Clock {
public:
    BrowserClock();
    std::time_t now() override;
    void charge(Micros amount) override;
    void sync() override;

private:
    double deadlineMs_;  // performance.now() time by which the charged work is due
    double lastYieldMs_; // when the browser last had control
};

} // namespace platform
