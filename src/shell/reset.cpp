/*
 * Zeroes the shared globals; with the groups at 0, lights() matches no phase until crossingMain
 * sets one.
 */
#include "shell.h"

#include "cars/biili.h"
#include "signals/signals.h"

void resetSystemState() {
    west_to_north = west_to_east = west_to_south = 0;
    south_to_west = south_to_north = south_to_east = 0;
    time1 = time2 = 0;
    for (auto& lanes : queue)
        lanes[0] = lanes[1] = 0;
    qWait = 0;
}
