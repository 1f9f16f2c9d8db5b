#pragma once

// Helpers for tests that drive single cars by hand: the twelve movements, cars placed by lane
// admission, one car's turn of a frame, and screen comparisons.

#include "cars/biili.h"
#include "model/movements.h"
#include "platform/screen.h"

#include <array>
#include <string>
#include <vector>

namespace testing_support {

// The twelve movements, their groups, stop lines and lanes are the checking model's.
using model::Movement;
using model::movement;
using model::Turn;

// The system's global that holds the group's state.
int& signalGroup(model::Group group);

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
