#pragma once

// What the checks know about a car from its record alone: its lane place, where it waits for
// its signal, where it looks, and which screen pixels are its own. Stated independently of the
// car code, so that the checks do not trust the code they check.

#include "model/movements.h"
#include "model/signals.h"

#include <cstdint>
#include <optional>
#include <string>

namespace model {

// The fields of a car record the rules read (the system's biili, a recorded sample).
struct Car {
    int eta = 0; // entry countdown; 0 on the road
    int dir1 = 1;
    int dir2 = 3;
    int x = 0; // centre
    int y = 0;
    int angle = 0;
    int stage = 1;
    int sCounter = -1; // -1 without a turn signal
    bool signalRight = false;
    bool signalLeft = false;
};

struct Point {
    int x = 0;
    int y = 0;
    bool operator==(const Point&) const = default;
};

// The lane counter the car is counted in: side dir1, lane 0 (left-turn) or 1.
struct Lane {
    int side = 1;
    int index = 0;
    bool operator==(const Lane&) const = default;
};
Lane laneOf(const Car& car);

// Counted in its lane: admitted (waiting or on the road) and not yet past the point where its
// trip frees the place: the end of the first arc for a turning car, 9 px (west, east) or
// 12 px (south, north) past the stop line for a straight-on one.
bool holdsPlace(const Car& car);

Point stopLine(const Car& car);
// On the road exactly at its stop line, whatever its stage: the signal may hold it there.
bool atStopLine(const Car& car);
// The state of the group that governs the car's movement.
int groupOf(const Car& car, const Groups& groups);

// The pixel the clearance test reads, 17 px ahead, or nothing while the car is within 17 px of
// its exit edge.
std::optional<Point> probePoint(const Car& car);

// The body polygon as drawn at the car's place: four corners 14 px from the centre.
struct Body {
    std::int16_t corner[8];
};
Body bodyOf(const Car& car);

// The centres of the two turn-signal dots of the flagged side; count 0 without a signal.
struct Dots {
    Point centre[2];
    int count = 0;
};
Dots dotsOf(const Car& car);

// "car 7 (west left turn, stage 4, (330, 205) heading 15)", for failure messages.
std::string describe(int index, const Car& car);

} // namespace model
