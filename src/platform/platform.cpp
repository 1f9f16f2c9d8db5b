/*
 * Keeps the process-wide context in a function-local static, built on first use, and hands out
 * references into it. install() swaps the devices and resets the state around them, while
 * frameBoundary() ties counter, clock, display and observer together in a fixed order.
 */
#include "platform.h"

#include "headless_display.h"
#include "platform_internal.h"

namespace platform {

namespace {

struct Context {
    // Until a program installs its own: no display to open, the wall clock.
    std::unique_ptr<Display> display =
        std::make_unique<HeadlessDisplay>(HeadlessDisplay::Hardware::missing);
    std::unique_ptr<Clock> clock = std::make_unique<RealClock>();
    Screen screen;
    DrawnArea drawn;
    Lcg random;
    std::function<void()> observer;
    CallCounts counts;
};

Context& context() {
    static Context instance;
    return instance;
}

} // namespace

DrawnArea* detail::keptDrawnArea = nullptr;

void install(std::unique_ptr<Display> display, std::unique_ptr<Clock> clock) {
    Context& c = context();
    // Runs while the old display is still installed; the assignment below destroys it.
    detail::forgetGraphics();
    c.display = std::move(display);
    c.clock = std::move(clock);
    c.screen.clear();
    // The old marks stay in c.drawn; with this null, the next keepDrawnArea() marks everything
    // again.
    detail::keptDrawnArea = nullptr;
    c.random = Lcg{};
    c.observer = nullptr;
    c.counts = CallCounts{};
}

Screen& screen() { return context().screen; }

DrawnArea& keepDrawnArea() {
    Context& c = context();
    if (detail::keptDrawnArea == nullptr) c.drawn.addAll(); // what was drawn before is unknown
    detail::keptDrawnArea = &c.drawn;
    return c.drawn;
}

Display& display() { return *context().display; }
Clock& clock() { return *context().clock; }
Lcg& randomSource() { return context().random; }

void setFrameObserver(std::function<void()> observer) { context().observer = std::move(observer); }

const CallCounts& callCounts() { return context().counts; }
CallCounts& detail::mutableCallCounts() { return context().counts; }

void detail::frameBoundary() {
    Context& c = context();
    ++c.counts.frames;
    c.clock->sync();
    c.display->frameDone(c.screen);
    // Empty until set and after each install(); calling an empty std::function would throw.
    if (c.observer) c.observer();
}

} // namespace platform
