#pragma once

#include "platform/clock.h"

namespace platform {

// The browser's clock. Program time is the page's time (performance.now()) scaled by the
// speed, and stands still while the run is paused; the readings are whole seconds of it,
// counted from Date.now() at construction, and charges are deadlines on it. Waiting yields to
// the browser (emscripten_sleep, so the build needs ASYNCIFY): the page is drawn and keys and
// clicks arrive only then. After a stall of more than a quarter second of page time the
// deadlines restart from now, as with the real clock.
//
// Pausing stops program time at once; the frame in progress then completes without waiting
// and the run holds at the next frame boundary (holdAtBoundary) until it is resumed or
// stepped. A step runs exactly one frame, at the speed set, and holds again.
class BrowserClock final : public Clock {
public:
    BrowserClock();
    std::time_t now() override;
    void charge(Micros amount) override;
    void sync() override;

    // Milliseconds of program time since construction.
    double programMs() const;
    // Date.now() at construction: program time 0 on the page's calendar clock, in ms.
    double originMs() const { return originMs_; }

    // Program time per page time: 0.5 to 8. Takes effect at once.
    void setSpeed(double speed);
    double speed() const { return speed_; }
    void pause();
    void resume();
    // While paused: lets one more frame run.
    void step();
    bool paused() const { return paused_; }

    // At a frame boundary: returns at once while running; while paused, waits (yielding to
    // the page) until the run is resumed or stepped, or until `stop()` says the run ends.
    template <class Stop> void holdAtBoundary(Stop stop) {
        if (stepping_) {
            stepping_ = false;
            freeze();
        }
        while (paused_ && !stepping_ && !stop())
            idle();
    }

private:
    void freeze(); // program time stops at its current value
    void thaw();   // program time runs on from where it stopped
    static void idle();

    double originMs_;
    double speed_ = 1;
    bool paused_ = false;
    bool stepping_ = false;    // a step's frame is running
    bool running_ = true;      // program time advances
    double anchorProgram_ = 0; // program time at the last freeze, thaw or speed change
    double anchorPage_;        // performance.now() then
    double deadlineMs_ = 0;    // program time by which the charged work is due
    double lastYieldMs_;       // performance.now() when the browser last had control
};

} // namespace platform
