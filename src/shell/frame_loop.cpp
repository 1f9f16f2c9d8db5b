#include "shell.h"

#include "platform/runtime.h"
#include "signals/signals.h"

int qWait = 0;

namespace {
LoopView view;
}

const LoopView& loopView() { return view; }

void testInit() {
    biili car[maxCars];
    view.cars = car;
    int lkm = 0;
    view.lkm = lkm;

    while (!dos::kbhit()) {
        lkm = 0;
        for (int i = 0; i < maxCars; ++i) {
            if (car[i].eta == 0) {
                car[i].removeCar();
                car[i].moveCar();
                car[i].drawCar();
                lkm = lkm + 1;
            } else {
                if (qWait == 0) car[i].eta = static_cast<std::int16_t>(car[i].eta - 1);
                // Kept: entering looks only at the spacing, not at the spawn point, where a car
                // of the same lane may still be held: the two then stand on the same spot.
                if (car[i].eta == 0) qWait = 20;
            }
        }
        if (qWait != 0) qWait = qWait - 1;
        lights();
        // Tuned against the drawing speed of the original adapter, which the platform
        // charges per polygon fill.
        if (lkm <= 20) dos::delay(static_cast<unsigned>(11 - lkm / 2));
        view.lkm = lkm;
    }
    view.cars = {};
}
