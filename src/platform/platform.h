#pragma once

// The platform context: which display and clock the program runs on, the screen, the
// random source, and the frame-boundary hook. One per process; the program is single-threaded.

#include "clock.h"
#include "display.h"
#include "drawn_area.h"
#include "random.h"
#include "screen.h"

#include <functional>
#include <memory>

namespace platform {

// Takes ownership of both; replaces what was installed, closing an open display.
void install(std::unique_ptr<Display> display, std::unique_ptr<Clock> clock);

Screen& screen();
// Where the graphics operations have drawn on the screen since its reader last cleared it.
// The operations mark it only once a reader has asked for it with keepDrawnArea() (from then
// until the next install()), so that programs without such a reader pay nothing for it.
DrawnArea& keepDrawnArea();
Display& display();
Clock& clock();
Lcg& randomSource();

// Called at every frame boundary (each kbhit), after the display has been given the frame.
// Set outside the frame loop: the loop itself allocates nothing.
void setFrameObserver(std::function<void()> observer);

} // namespace platform
