#pragma once

// What the platform's own files share and nobody else calls: the graphics state that
// install() and getch() reach into, the frame boundary, and the counters the operations bump.

#include "drawn_area.h"
#include "instrumentation.h"

namespace platform::detail {

// graphics.cpp: back to the state before the first initgraph, graphics closed.
void forgetGraphics();
bool graphicsOpen();

// platform.cpp: the screen is given to the display, the clock catches up, the frame
// observer runs. Each kbhit is one.
void frameBoundary();
CallCounts& mutableCallCounts();
// The drawn area while a reader keeps it (keepDrawnArea), else null: a pointer the operations
// test inline, so that marking costs nothing while nobody reads it.
extern DrawnArea* keptDrawnArea;

} // namespace platform::detail
