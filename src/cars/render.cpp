#include "biili.h"
#include "body.h"

#include "geometry/polar.h"
#include "platform/graphics.h"

void storeBody(biili& car) {
    constexpr int directions[4] = {-30, 30, 150, 210};
    for (int i = 0; i < 4; ++i) {
        car.corner[2 * i] =
            static_cast<std::int16_t>(calcX(car.origoX, car.angle + directions[i], 14));
        car.corner[2 * i + 1] =
            static_cast<std::int16_t>(calcY(car.origoY, car.angle + directions[i], 14));
    }
}

void biili::drawCar() {
    storeBody(*this);
    setcolor(vari);
    setfillstyle(SOLID_FILL, vari);
    fillpoly(4, corner);
    if (sCounter != -1) {
        drawBlinker();
        sCounter = static_cast<std::int16_t>(sCounter - 1);
        if (sCounter == 0) sCounter = 150;
    }
}

void biili::drawBlinker() {
    // The dark half paints the dots in the body colour: there is no separate erase.
    if (sCounter > 75) {
        setfillstyle(SOLID_FILL, YELLOW);
        setcolor(YELLOW);
    } else {
        setfillstyle(SOLID_FILL, vari);
        setcolor(vari);
    }
    if (signal_r) {
        fillellipse(calcX(origoX, angle - 26, 12), calcY(origoY, angle - 26, 12), 1, 1);
        fillellipse(calcX(origoX, angle + 206, 12), calcY(origoY, angle + 206, 12), 1, 1);
    }
    if (signal_l) {
        fillellipse(calcX(origoX, angle + 26, 12), calcY(origoY, angle + 26, 12), 1, 1);
        fillellipse(calcX(origoX, angle + 154, 12), calcY(origoY, angle + 154, 12), 1, 1);
    }
}

void biili::removeCar() {
    // A held car stays on the screen: it is drawn again in place later in the frame. Kept:
    // this test also starts the car's 20-frame wait, which moveCar counts down at once.
    if (!isMoving()) return;
    setcolor(BLACK);
    setfillstyle(SOLID_FILL, BLACK);
    fillpoly(4, corner);
}
