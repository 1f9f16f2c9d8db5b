#pragma once

// Helpers for tests that drive single cars by hand: the twelve movements, cars placed by lane
// admission, one car's turn of a frame, and screen comparisons.

#include "cars/biili.h"
#include "platform/screen.h"

#include <array>
#include <string>
#include <vector>

namespace testing_support {

enum class Turn { left, straight, right };

// One of the twelve movements, with the signal group that governs it and its stop line.
struct Movement {
    int dir1;
    int dir2;
    const char* name;
    Turn turn;
    int* group;
    int stopX;
    int stopY;
    int lane; // second index of queue: 0 left-turn lane, 1 straight/right lane
};

// Straight on, right turns, left turns; each group by entry side 1 to 4.
const std::array<Movement, 12>& movements();
const Movement& movement(int dir1, int dir2);

// A car placed by lane admission at the spawn point of the lane for (dir1, dir2), on the road
// (eta 0). The lane counters hold this car alone afterwards.
biili admittedCar(int dir1, int dir2);

// A car of movement (dir1, dir2) standing at (x, y) with the given heading and stage, on the
// road, signal flags and blink counter as admission leaves them. The lane counters hold this
// car alone afterwards.
biili carAt(int dir1, int dir2, int x, int y, int angle, int stage);

void setAllGroups(int state);
// Its own group at `own`, every other group at `others`.
void setGroups(const Movement& m, int own, int others);

// One car's turn in a frame: erase, move, draw.
void frameStep(biili& car);

// The states of a car of (dir1, dir2) after each call of moveCar on a black screen with every
// group green, from its spawn point up to the call before its respawn. The first element is the
// admitted car at its spawn point. Leaves the screen black.
std::vector<biili> tripStates(int dir1, int dir2);

// Sum of all eight lane counters.
int queuedCars();

// How many pixels differ, and the first few of them as "(x, y) a->b".
long differingPixels(const platform::Screen& expected, const platform::Screen& actual);
std::string describeDifferences(const platform::Screen& expected, const platform::Screen& actual,
                                int limit = 8);

} // namespace testing_support
