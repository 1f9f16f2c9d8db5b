/*
 * Brings graphics up, paints the road and the opening signals, then hands control to testInit
 * until a key is waiting. The groups and time1 must be set before that, because lights() picks its
 * phase from them.
 */
#include "shell.h"

#include "geometry/road.h"
#include "platform/graphics.h"
#include "platform/runtime.h"
#include "signals/signals.h"

void grafmode() {
    int gdriver = DETECT;
    int gmode = 0;
    initgraph(&gdriver, &gmode, "");
    const int errcode = graphresult();
    if (errcode == grOk) return;
    dos::cputs("Graffat ei toimi...\n");
    dos::cputs(grapherrormsg(errcode));
    dos::cputs("\nPaina jotain!");
    dos::getch();
    dos::exit(1);
}

int crossingMain() {
    grafmode();
    // Only the low 16 bits of the time become the seed, so times 65536 seconds apart give the same
    // one.
    dos::srand(static_cast<unsigned short>(dos::time(nullptr)));
    drawRoad();
    setlinestyle(SOLID_LINE, 0, NORM_WIDTH);

    time1 = dos::time(nullptr);
    south_to_east = 2;
    west_to_north = 2;
    south_to_north = -1;
    south_to_west = -1;
    west_to_south = -1;
    west_to_east = -1;
    drawLights(1, west_to_north, west_to_east, west_to_south);
    drawLights(2, south_to_west, south_to_north, south_to_east);

    for (auto& lanes : queue) {
        lanes[0] = 0;
        lanes[1] = 0;
    }
    // Kept: qWait is not reset here; a fresh process starts it at 0 (resetSystemState for more
    // runs in one process).
    testInit();
    closegraph();
    return 0;
}
