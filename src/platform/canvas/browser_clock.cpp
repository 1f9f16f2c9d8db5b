#include "browser_clock.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <cmath>

namespace platform {

namespace {
constexpr double stallLimitMs = 250;
// A machine too slow to keep pace never reaches a deadline; it still yields this often, so
// the page keeps painting and taking keys.
constexpr double maxBusyMs = 100;
// How often a paused run looks for a resume, a step or a key.
constexpr unsigned idleWaitMs = 10;
} // namespace

BrowserClock::BrowserClock()
    : originMs_(emscripten_date_now()), anchorPage_(emscripten_get_now()),
      lastYieldMs_(anchorPage_) {}

double BrowserClock::programMs() const {
    if (!running_) return anchorProgram_;
    return anchorProgram_ + (emscripten_get_now() - anchorPage_) * speed_;
}

std::time_t BrowserClock::now() {
    return static_cast<std::time_t>(std::floor((originMs_ + programMs()) / 1000.0));
}

void BrowserClock::charge(Micros amount) {
    deadlineMs_ += static_cast<double>(amount.count()) / 1000.0;
}

void BrowserClock::sync() {
    if (!running_) return; // paused: the frame completes without waiting
    const double now = programMs();
    if (now < deadlineMs_) {
        emscripten_sleep(static_cast<unsigned>(std::ceil((deadlineMs_ - now) / speed_)));
    } else {
        if ((now - deadlineMs_) / speed_ > stallLimitMs) deadlineMs_ = now;
        if (emscripten_get_now() - lastYieldMs_ < maxBusyMs) return;
        emscripten_sleep(0);
    }
    lastYieldMs_ = emscripten_get_now();
}

void BrowserClock::setSpeed(double speed) {
    if (!(speed >= 0.5 && speed <= 8)) return;
    anchorProgram_ = programMs();
    anchorPage_ = emscripten_get_now();
    speed_ = speed;
}

void BrowserClock::pause() {
    paused_ = true;
    stepping_ = false;
    freeze();
}

void BrowserClock::resume() {
    paused_ = false;
    stepping_ = false;
    thaw();
}

void BrowserClock::step() {
    if (!paused_ || stepping_) return;
    stepping_ = true;
    thaw();
}

void BrowserClock::freeze() {
    if (!running_) return;
    anchorProgram_ = programMs();
    running_ = false;
}

void BrowserClock::thaw() {
    if (running_) return;
    anchorPage_ = emscripten_get_now();
    running_ = true;
}

void BrowserClock::idle() { emscripten_sleep(idleWaitMs); }

} // namespace platform
