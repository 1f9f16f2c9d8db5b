/*
 * Moves a car at most one step per call, once its wait has run out and isMoving agrees.
 * Straight-on cars stay in stage 1 right across the screen; right turns pass through stages 1, 2,
 * 3 and left turns through 1, 2, 4, 5, 3. On the way the car gives back its place in queue, and at
 * the exit position respawn starts it anew.
 */
#include "biili.h"

#include "geometry/polar.h"

namespace {

constexpr int arcRadius = 51;

struct Point {
    int x, y;
};

// A right turn exits at the next side in the cycle 1, 2, 3, 4, 1: entry 4 gives 4 % 4 + 1 = 1.
bool isRightTurn(int dir1, int dir2) { return dir2 == dir1 % 4 + 1; }

// Must run once per admission, with the lane index initDir counted the car in, or the count no
// longer matches the lane.
void release(int side, int lane) {
    queue[side - 1][lane] = static_cast<std::int16_t>(queue[side - 1][lane] - 1);
}

// First arc, by entry side: right turns around these centres to these end headings.
constexpr Point rightCentre[5] = {{}, {212, 341}, {428, 341}, {428, 139}, {212, 139}};
constexpr int rightEnd[5] = {0, 270, 0, 90, 180};
// Left turns: the first 15 degrees.
constexpr Point leftCentre[5] = {{}, {211, 189}, {269, 342}, {429, 291}, {371, 138}};
constexpr int leftEnd[5] = {0, 15, 105, 195, 285};
// Diagonal, by exit side: origin (the first arc's end point) and the coordinate that ends it.
constexpr Point diagonalOrigin[5] = {{}, {318, 329}, {416, 242}, {322, 151}, {224, 238}};
// Second arc, by exit side.
constexpr Point secondCentre[5] = {{}, {242, 240}, {313, 322}, {398, 240}, {327, 158}};
constexpr int secondEnd[5] = {0, 180, 270, 360, 90};

// Tests the axis of faster travel, which changes by at most 1 px per step, so the value cannot be
// skipped. West to north: at rad 120, x = 224 + 116 = 340 and y = 238 - 31 = 207, where the second
// arc begins.
bool diagonalDone(int dir2, int x, int y) {
    switch (dir2) {
    case 4: return x == 340;
    case 1: return y == 227;
    case 2: return x == 300;
    default: return y == 253;
    }
}

} // namespace

void biili::moveCar() {
    if (moveAgain != 0) {
        moveAgain = static_cast<std::int16_t>(moveAgain - 1);
        return;
    }
    if (!isMoving()) return;

    switch (stage) {
    case 1: {
        // Turning cars start their arc with the step off the stop line; straight-on cars
        // free their lane a few pixels past it.
        bool turning = false, freed = false;
        switch (dir1) {
        case 1:
            ++origoX;
            turning = origoX > 211 && dir2 != 3;
            freed = origoX == 220 && dir2 == 3;
            break;
        case 2:
            --origoY;
            turning = origoY < 342 && dir2 != 4;
            freed = origoY == 330 && dir2 == 4;
            break;
        case 3:
            --origoX;
            turning = origoX < 429 && dir2 != 1;
            freed = origoX == 420 && dir2 == 1;
            break;
        default:
            ++origoY;
            turning = origoY > 138 && dir2 != 2;
            freed = origoY == 150 && dir2 == 2;
            break;
        }
        if (turning) {
            stage = 2;
            return;
        }
        // Tested straight after a 1 px step, so a held car cannot release twice.
        if (freed) release(dir1, 1);
        break;
    }
    case 2:
        if (isRightTurn(dir1, dir2)) {
            --angle;
            // Deliberate: 360, not 359; the first step of the west-to-south turn stands still.
            if (angle < 0) angle = 360;
            const Point c = rightCentre[dir1];
            // The centre lies to the car's right, so the car is at heading + 90 as seen from it;
            // in left turns, at heading - 90.
            origoX = static_cast<std::int16_t>(calcX(c.x, angle + 90, arcRadius));
            origoY = static_cast<std::int16_t>(calcY(c.y, angle + 90, arcRadius));
            if (angle == rightEnd[dir1]) {
                stage = 3;
                release(dir1, 1);
                signal_r = false;
                sCounter = -1;
                return;
            }
        } else {
            ++angle;
            const Point c = leftCentre[dir1];
            origoX = static_cast<std::int16_t>(calcX(c.x, angle - 90, arcRadius));
            origoY = static_cast<std::int16_t>(calcY(c.y, angle - 90, arcRadius));
            if (angle == leftEnd[dir1]) {
                stage = 4;
                release(dir1, 0);
                return;
            }
        }
        break;
    case 3:
        switch (dir2) {
        case 1: --origoX; break;
        case 2: ++origoY; break;
        case 3: ++origoX; break;
        default: --origoY; break;
        }
        break;
    case 4: {
        const Point o = diagonalOrigin[dir2];
        // rad is used before it grows: the first step, at rad 0, repeats the first arc's end
        // point.
        origoX = static_cast<std::int16_t>(calcX(o.x, angle, rad));
        origoY = static_cast<std::int16_t>(calcY(o.y, angle, rad));
        ++rad;
        if (diagonalDone(dir2, origoX, origoY)) {
            stage = 5;
            return;
        }
        break;
    }
    case 5: {
        ++angle;
        const Point c = secondCentre[dir2];
        origoX = static_cast<std::int16_t>(calcX(c.x, angle - 90, arcRadius));
        origoY = static_cast<std::int16_t>(calcY(c.y, angle - 90, arcRadius));
        if (angle == secondEnd[dir2]) {
            stage = 3;
            sCounter = -1;
            signal_l = false;
            return;
        }
        break;
    }
    default: break;
    }

    // Exit positions, 12 px beyond the screen edge.
    if (dir2 == 3 && origoX == 652) respawn(*this);
    // respawn has already changed dir2 and the position when later tests run. None can match the
    // new car: it spawns at -13, not -12, and one placed at y 492 entered from side 2, so it never
    // exits there.
    if (dir2 == 4 && origoY == -12) respawn(*this);
    if (dir2 == 1 && origoX == -12) respawn(*this);
    if (dir2 == 2 && origoY == 492) respawn(*this);
}
