/*
 * Looks up the movement table by entry and exit side, and gives the car limit for each arm.
 */
#include "model/movements.h"

namespace model {

const Movement* findMovement(int dir1, int dir2) {
    for (const Movement& m : movements)
        if (m.dir1 == dir1 && m.dir2 == dir2) return &m;
    return nullptr;
}

const Movement& movement(int dir1, int dir2) {
    const Movement* m = findMovement(dir1, dir2);
    // An unknown pair yields the first row.
    return m != nullptr ? *m : movements[0];
}

int laneLimit(int side) { return side % 2 == 1 ? 8 : 6; }

} // namespace model
