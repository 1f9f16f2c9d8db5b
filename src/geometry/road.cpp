#include "road.h"

#include "platform/graphics.h"

void drawRoad() {
    // Kerb lines, clockwise from the north edge of the west arm. Lines that reach x = 640 or
    // y = 480 end one pixel past the screen and are clipped.
    setcolor(15);
    setlinestyle(SOLID_LINE, 0, THICK_WIDTH);
    line(0, 165, 235, 165);
    line(235, 165, 235, 0);
    line(405, 0, 405, 165);
    line(405, 165, 640, 165);
    line(640, 315, 405, 315);
    line(405, 315, 405, 480);
    line(235, 480, 235, 315);
    line(235, 315, 0, 315);

    // Dividers between each arm's exit lane and its approach lanes.
    setcolor(8);
    line(349, 0, 349, 165);
    line(640, 265, 405, 265);
    line(291, 480, 291, 315);
    line(0, 215, 235, 215);

    // Lane lines, each from its screen edge so the dashes start there.
    setcolor(7);
    setlinestyle(DASHED_LINE, 0, NORM_WIDTH);
    line(291, 0, 291, 165);
    line(640, 215, 405, 215);
    line(349, 480, 349, 315);
    line(0, 265, 235, 265);
}
