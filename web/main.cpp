// The crossing in a web page. The page asks for one of three runs (page_library.js):
//   live    the program on the page's canvas and the browser's clock, ended by a key;
//   frames  the recorder's deterministic run: headless on a virtual clock from `seed` for
//           `frames` frames; reports the final frame's hash and paints that frame;
//   polar   reports every calcX/calcY value the system uses, one line each.
// Each run is a fresh module instance: the system's globals start from a fresh process.
// In the live and frames runs the page's view (page_view.h) is filled at every frame
// boundary; the live run is paused, stepped and sped up by the page (crossing_pause ...).

#include "page_view.h"
#include "page_watch.h"
#include "polar_table.h"

#include "platform/canvas/browser_clock.h"
#include "platform/canvas/canvas_display.h"
#include "platform/headless_rig.h"
#include "platform/platform.h"
#include "platform/runtime.h"
#include "platform/screen_hash.h"
#include "shell/shell.h"

#include <emscripten.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>

// page_library.js
extern "C" {
int crossing_request_mode();
double crossing_request_seed();
double crossing_request_frames();
void crossing_report(const char* name, const char* text);
}

namespace {

enum class Mode { live = 0, frames = 1, polar = 2 };

page::PageWatch watch;
platform::BrowserClock* liveClock = nullptr; // owned by the platform during the live run

int runLive() {
    auto clock = std::make_unique<platform::BrowserClock>();
    liveClock = clock.get();
    platform::install(platform::makeCanvasDisplay(), std::move(clock));
    page::describeView();
    watch.start(liveClock->originMs());
    platform::setFrameObserver([] {
        watch.observe(std::chrono::duration_cast<platform::Micros>(
            std::chrono::duration<double, std::milli>(liveClock->programMs())));
        liveClock->holdAtBoundary([] { return platform::display().keyWaiting(); });
    });
    const int status = crossingMain();
    watch.finish();
    return status;
}

int runFrames() {
    const auto seed = static_cast<std::uint32_t>(crossing_request_seed());
    const auto frames = static_cast<long>(std::max(0.0, crossing_request_frames()));
    platform::HeadlessRig rig = platform::installHeadless(static_cast<std::time_t>(seed));
    rig.display.pressKeyAfterFrames(frames);
    page::describeView();
    watch.start(static_cast<double>(seed) * 1000.0);
    platform::setFrameObserver([&rig] { watch.observe(rig.clock.elapsed()); });
    const int status = crossingMain();
    watch.finish();
    watch.measure();
    platform::paintOnCanvas(platform::screen());
    crossing_report("hash",
                    platform::frameHashText(platform::frameHash(platform::screen())).c_str());
    return status;
}

int runPolar() {
    crossing_report("polar", polarTable().c_str());
    return 0;
}

} // namespace

// The page's controls of the live run; nothing happens outside it.
extern "C" {
EMSCRIPTEN_KEEPALIVE void crossing_pause() {
    if (liveClock) liveClock->pause();
}
EMSCRIPTEN_KEEPALIVE void crossing_resume() {
    if (liveClock) liveClock->resume();
}
EMSCRIPTEN_KEEPALIVE void crossing_step() {
    if (liveClock) liveClock->step();
}
EMSCRIPTEN_KEEPALIVE void crossing_set_speed(double speed) {
    if (liveClock) liveClock->setSpeed(speed);
}
// Called by the page while the program has yielded, a few times a second at most.
EMSCRIPTEN_KEEPALIVE void crossing_measure() { watch.measure(); }
}

int main() {
    int status = 0;
    switch (static_cast<Mode>(crossing_request_mode())) {
    case Mode::live: status = runLive(); break;
    case Mode::frames: status = runFrames(); break;
    case Mode::polar: status = runPolar(); break;
    }
    dos::exit(status); // the page learns of every end through the module's onExit
}
