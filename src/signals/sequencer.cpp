/*
 * Steps the signal groups through a repeating cycle, nominally 56 seconds: four greens of 10
 * seconds, each with 2 seconds before and after. lights() takes a clock reading, finds the phase
 * from the first tested group holding 1, 2 or 3, and lets phaseOver decide whether to advance. The
 * group values are the only record of the phase, so each step must leave exactly one tested group
 * above 0.
 */
#include "signals.h"

#include "platform/runtime.h"

int west_to_north;
int west_to_east;
int west_to_south;
int south_to_west;
int south_to_north;
int south_to_east;

std::time_t time1;
std::time_t time2;

namespace {

void drawAxis1() { drawLights(1, west_to_north, west_to_east, west_to_south); }
void drawAxis2() { drawLights(2, south_to_west, south_to_north, south_to_east); }

// True once the current phase has lasted `duration` seconds; then the phase change starts
// with a fresh clock reading.
bool phaseOver(double duration) {
    // Readings are whole seconds, so a phase begun at 10.9 is stored as 10 and a 2-second one can
    // end at 12.0.
    if (dos::difftime(time2, time1) < duration) return false;
    time1 = dos::time(nullptr);
    return true;
}

} // namespace

void lights() {
    time2 = dos::time(nullptr);

    if (west_to_north == 1) {
        if (!phaseOver(2.0)) return;
        west_to_north = west_to_north + 1;
        drawAxis1();
    } else if (west_to_north == 2) {
        if (!phaseOver(10.0)) return;
        west_to_north = west_to_north + 1;
        // This group was already green (2) from the south_to_north phase or from start-up, so
        // adding 1 makes it amber.
        south_to_east = south_to_east + 1;
        drawAxis1();
        drawAxis2();
    } else if (west_to_north == 3) {
        if (!phaseOver(2.0)) return;
        west_to_north = -1;
        south_to_east = -1;
        west_to_east = 1;
        west_to_south = 1;
        drawAxis1();
        drawAxis2();
    } else if (west_to_east == 1) {
        if (!phaseOver(2.0)) return;
        west_to_east = west_to_east + 1;
        west_to_south = west_to_south + 1;
        drawAxis1();
    } else if (west_to_east == 2) {
        if (!phaseOver(10.0)) return;
        // west_to_south is left at 2: its right turns stay green into the south_to_west phase.
        west_to_east = west_to_east + 1;
        drawAxis1();
    } else if (west_to_east == 3) {
        if (!phaseOver(2.0)) return;
        west_to_east = -1;
        south_to_west = 1;
        drawAxis1();
        drawAxis2();
    } else if (south_to_west == 1) {
        if (!phaseOver(2.0)) return;
        south_to_west = south_to_west + 1;
        drawAxis2();
    } else if (south_to_west == 2) {
        if (!phaseOver(10.0)) return;
        south_to_west = south_to_west + 1;
        // From 2 to 3, so these right turns turn amber and then red together with the
        // south_to_west left turns.
        west_to_south = west_to_south + 1;
        drawAxis2();
        drawAxis1();
    } else if (south_to_west == 3) {
        if (!phaseOver(2.0)) return;
        south_to_west = -1;
        west_to_south = -1;
        south_to_north = 1;
        south_to_east = 1;
        drawAxis2();
        drawAxis1();
    } else if (south_to_north == 1) {
        if (!phaseOver(2.0)) return;
        south_to_north = south_to_north + 1;
        south_to_east = south_to_east + 1;
        drawAxis2();
    } else if (south_to_north == 2) {
        if (!phaseOver(10.0)) return;
        // south_to_east stays green here and ends only with the next west_to_north green.
        south_to_north = south_to_north + 1;
        drawAxis2();
    } else if (south_to_north == 3) {
        if (!phaseOver(2.0)) return;
        south_to_north = -1;
        west_to_north = 1;
        drawAxis2();
        drawAxis1();
    }
}
