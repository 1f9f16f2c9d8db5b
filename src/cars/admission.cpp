/*
 * Gives a car random attributes, admits it to an approach lane with room and places it just off
 * the screen. The constructor and respawn both end in initDir, which raises the lane's counter in
 * queue; moveCar lowers it again, and must have done so before it respawns the car.
 */
#include "biili.h"

#include "body.h"
#include "platform/runtime.h"

#include <array>

std::int16_t queue[4][2];

namespace {

// The eight approach lanes, in the order an attempt tests them.
struct Lane {
    int dir1;
    int acceptsA, acceptsB; // exit sides that lead into this lane
    int laneIndex;          // 0 left-turn, 1 straight/right
    int limit;
    int spawnX, spawnY, heading;
    int rightExit; // straight/right lane: the exit that turns right; 0 for a left-turn lane
    int leftExit;  // left-turn lane: dir2 after admission; 0 for a straight/right lane
};

// Each pair of sides fits exactly one lane. Equal sides fall in the left-turn lane: 1, 1 is
// admitted as 1, 4. The coordinate across the lane must equal that of the stop point in
// clearance.cpp, which is compared exactly.
constexpr std::array<Lane, 8> lanes{{
    {1, 2, 3, 1, 8, -13, 290, 0, 2, 0},
    {1, 4, 1, 0, 8, -13, 240, 0, 0, 4},
    {2, 3, 4, 1, 6, 377, 492, 90, 3, 0},
    {2, 1, 2, 0, 6, 320, 492, 90, 0, 1},
    {3, 4, 1, 1, 8, 652, 190, 180, 4, 0},
    {3, 2, 3, 0, 8, 652, 240, 180, 0, 2},
    {4, 1, 2, 1, 6, 263, -13, 270, 1, 0},
    {4, 3, 4, 0, 6, 320, -13, 270, 0, 3},
}};

std::int16_t drawSide() { return static_cast<std::int16_t>(dos::random(4) + 1); }

} // namespace

biili::biili() {
    dir1 = drawSide();
    dir2 = drawSide();
    vari = static_cast<std::int16_t>(dos::random(13) + 1);
    eta = static_cast<std::int16_t>(dos::random(newCar) + 10);
    sCounter = -1;
    signal_l = false;
    signal_r = false;
    initDir();
}

void biili::initDir() {
    bool qMax = true;
    while (qMax) {
        for (const Lane& lane : lanes) {
            if (dir1 != lane.dir1 || (dir2 != lane.acceptsA && dir2 != lane.acceptsB)) continue;
            std::int16_t& counter = queue[lane.dir1 - 1][lane.laneIndex];
            if (counter == lane.limit) {
                dir1 = drawSide();
                dir2 = drawSide();
                // Rescan from the first lane, as the new pair may belong to one already passed.
                break;
            }
            counter = static_cast<std::int16_t>(counter + 1);
            qMax = false;
            origoX = static_cast<std::int16_t>(lane.spawnX);
            origoY = static_cast<std::int16_t>(lane.spawnY);
            angle = static_cast<std::int16_t>(lane.heading);
            if (lane.laneIndex == 1) {
                if (dir2 == lane.rightExit) {
                    signal_r = true;
                    sCounter = 150;
                }
            } else {
                signal_l = true;
                sCounter = 150;
                dir2 = static_cast<std::int16_t>(lane.leftExit);
            }
        }
    }
    stage = 1;
    moveAgain = 0;
    rad = 0;
    // removeCar fills the stored corners, so they must fit this position before the first drawCar.
    storeBody(*this);
}

void respawn(biili& car) {
    car.dir1 = drawSide();
    car.dir2 = drawSide();
    car.vari = static_cast<std::int16_t>(dos::random(13) + 1);
    car.eta = static_cast<std::int16_t>(dos::random(newCar) + 1);
    // sCounter needs no reset here: moveCar sets it to -1 when a turn ends.
    car.signal_l = false;
    car.signal_r = false;
    car.initDir();
}
