#pragma once

#include "screen.h"

namespace platform {

// A place the screen is shown and keys come from: a window, a browser canvas, or memory.
class Display {
public:
    virtual ~Display() = default;
    // False when there is no graphics hardware to open; initgraph then fails.
    virtual bool open() = 0;
    virtual void close() = 0;
    // Called at each frame boundary, when the screen holds a whole frame: show it if a
    // refresh is due and collect pending input.
    virtual void frameDone(const Screen& screen) = 0;
    // A key is waiting; does not consume it. Closing the window counts as a key.
    virtual bool keyWaiting() = 0;
    // Takes one key, waiting for it if none is there.
    virtual int takeKey() = 0;
};

} // namespace platform
