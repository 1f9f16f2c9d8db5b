#pragma once

// What the page shows beside the screen, as plain fixed-size data in the module's memory: the
// observer rewrites it at every frame boundary, the page reads it whenever the program has
// yielded (so it always sees one whole frame boundary). The page learns the layout once, from
// describeView(); nothing here is allocated while the run goes.

#include "shell/shell.h"

#include <cstdint>

namespace page {

// What the probe pixel shows.
enum class Holder : std::int8_t { clear = 0, car = 1, marking = 2, lamp = 3 };

struct CarView {
    std::int16_t eta, dir1, dir2, vari, origoX, origoY, angle, stage, rad, moveAgain, sCounter;
    std::int8_t signalR, signalL;
    std::int16_t corner[8]; // the body as last drawn
    // The lane counter queue[laneSide - 1][laneIndex] that counts the car; holdsPlace 0 once
    // its trip has released it.
    std::int8_t laneSide, laneIndex, holdsPlace;
    std::int8_t probeRead; // 0 near the exit edge, where the probe is not read
    std::int16_t probeX, probeY;
    std::int8_t probeColour;
    std::int8_t holder;    // Holder
    std::int8_t holderCar; // the car whose body is at the probe point, or -1
    std::int8_t turn;      // 0 left, 1 straight on, 2 right
    std::int8_t group;     // index into PageView::groups of the group that governs the car
    std::int8_t atStopLine;
    std::int8_t motion; // analysis::Motion in the frame that ended here
};

// Signal groups in this order everywhere on the page.
inline constexpr int groupCount = 6;

// The groups as they were from `ms` (program time) on.
struct SignalChange {
    double ms;
    std::int8_t groups[groupCount];
};

// Enough for two 56 s cycles of 12 phase changes, and some.
inline constexpr int historySize = 64;

// Each lane's queue at the first boundary at or after a whole second of program time.
struct QueueSecond {
    std::int8_t queued[8]; // lanes (approach - 1) * 2 + lane
};

// Two cycles of seconds, and some.
inline constexpr int queueHistorySize = 120;

// Control delay so far over the completed trips, as the recorder's summary has it.
struct DelayView {
    std::int32_t trips;
    double meanSeconds; // NaN without trips
    char los;           // the level of service, or 0
    char losReason[80]; // why there is no letter
};

struct PageView {
    std::int32_t frame;    // frames completed
    std::int32_t carCount; // 0 outside the frame loop
    double programMs;      // program time since start-up
    double originMs;       // program time 0 on the calendar clock (ms since 1970)
    std::int32_t phase;    // 1..12
    double phaseEndMs;     // program time at which the current phase has lasted its time
    std::int8_t groups[groupCount];
    std::int16_t laneCounters[8]; // queue[i][j] at 2 i + j
    std::int16_t lkm, qWait;
    std::int16_t onRoad, waiting; // cars on the road; cars waiting to enter
    std::int16_t standing;        // cars that stood in the last frame
    std::int32_t tripsDone;
    std::int8_t queued[8]; // each lane's queue now (analysis::LaneQueue)
    std::int16_t backOfQueuePx[8];
    std::int32_t historyCount; // changes recorded; the last historySize are kept
    SignalChange history[historySize];
    std::int32_t queueSeconds; // seconds recorded; second s is at s % queueHistorySize
    QueueSecond queueHistory[queueHistorySize];
    // The summary's delays, filled on request (measure()): approaches west, south, east, north,
    // then the crossing.
    std::int32_t measuredFrame; // -1 before the first request
    double measuredSeconds;     // simulated seconds then
    DelayView delays[5];
    CarView cars[maxCars];
};

PageView& pageView();

// Tells the page where the view is and how it is laid out (crossing_view_* in
// view_library.js). Once, before the run.
void describeView();

} // namespace page
