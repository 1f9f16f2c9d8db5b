#pragma once

// The twelve movements through the crossing and the lanes they use, as the checks expect
// them. Sides: 1 west, 2 south, 3 east, 4 north.

#include "model/signals.h"

#include <array>

namespace model {

enum class Turn { left, straight, right };

struct Movement {
    int dir1; // entry side
    int dir2; // exit side
    const char* name;
    Turn turn;
    Group group; // the signal group that governs it
    int stopX;   // where its signal holds it
    int stopY;
    int lane; // second index of the lane counters: 0 left-turn lane, 1 straight/right lane
};

// Straight on, right turns, left turns; each by entry side 1 to 4.
// clang-format off
inline constexpr std::array<Movement, 12> movements{{
    {1, 3, "west straight on",  Turn::straight, Group::westToEast,   211, 290, 1},
    {2, 4, "south straight on", Turn::straight, Group::southToNorth, 377, 342, 1},
    {3, 1, "east straight on",  Turn::straight, Group::westToEast,   429, 190, 1},
    {4, 2, "north straight on", Turn::straight, Group::southToNorth, 263, 138, 1},
    {1, 2, "west right turn",   Turn::right,    Group::westToSouth,  211, 290, 1},
    {2, 3, "south right turn",  Turn::right,    Group::southToEast,  377, 342, 1},
    {3, 4, "east right turn",   Turn::right,    Group::westToSouth,  429, 190, 1},
    {4, 1, "north right turn",  Turn::right,    Group::southToEast,  263, 138, 1},
    {1, 4, "west left turn",    Turn::left,     Group::westToNorth,  211, 240, 0},
    {2, 1, "south left turn",   Turn::left,     Group::southToWest,  320, 342, 0},
    {3, 2, "east left turn",    Turn::left,     Group::westToNorth,  429, 240, 0},
    {4, 3, "north left turn",   Turn::left,     Group::southToWest,  320, 138, 0},
}};
// clang-format on

// The movement from dir1 to dir2, or nothing for equal or unknown sides (admission never
// leaves a car with those).
const Movement* findMovement(int dir1, int dir2);
// Precondition: findMovement(dir1, dir2) is a movement.
const Movement& movement(int dir1, int dir2);

// The most cars a lane counter may count: 8 on the west and east arms, 6 on the south and
// north arms, either lane.
int laneLimit(int side);

} // namespace model
