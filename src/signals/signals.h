#pragma once

#include <ctime>

// Signal state values: -1 red, 1 red and amber, 2 green, 3 amber. Each group governs one
// movement from both approaches of its axis, named after the west or south approach.
extern int west_to_north;  // west-east left turns
extern int west_to_east;   // west-east straight on
extern int west_to_south;  // west-east right turns
extern int south_to_west;  // south-north left turns
extern int south_to_north; // south-north straight on
extern int south_to_east;  // south-north right turns

// Clock readings in whole seconds: the start of the current phase, and the latest poll.
// Kept as the run time's full time_t: a 32-bit reading would wrap in January 2038 and stop
// the cycle for good.
extern std::time_t time1;
extern std::time_t time2;

// Polled once per frame: after the current phase has lasted its 2 or 10 seconds, moves to
// the next phase and redraws the heads of each axis whose groups changed.
void lights();

// Paints both signal heads of axis `dir` (1 west-east, 2 south-north; others draw nothing)
// in the given states. A value below 1 shows red; above 3 leaves that movement's lamps alone.
void drawLights(int dir, int left, int straight, int right);
