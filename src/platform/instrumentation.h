#pragma once

// Counters of the graphics and run-time operations, for tests and measurements. The system
// itself never reads them.

namespace platform {

// How often each operation has run since install().
struct CallCounts {
    long line = 0;
    long fillpoly = 0;
    long fillellipse = 0;
    long bar = 0;
    long setfillstyle = 0;
    long frames = 0; // kbhit calls
};
const CallCounts& callCounts();

} // namespace platform
