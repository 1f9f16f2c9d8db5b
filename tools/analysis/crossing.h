#pragma once

// The crossing as the measures name it: sides, movements, lanes, signal groups and stop lines.

#include "frame_sample.h"

#include <array>
#include <string_view>

namespace analysis {

// Direction codes of the car record: the arm a car comes from (its approach) or leaves by.
constexpr int sideCount = 4;
// "west", "south", "east", "north" for 1 to 4; "?" otherwise.
std::string_view sideName(int side);

enum class Kind { left, straight, right };
std::string_view kindName(Kind kind);

// The six signal groups, in the order of SignalGroups and of the trace's columns.
constexpr int groupCount = 6;
std::string_view groupName(int group); // "west_to_north" ...
int groupState(const SignalGroups& groups, int group);

// Signal state values: -1 red, 1 red and amber, 2 green, 3 amber.
std::string_view stateName(int state); // "red", "red_amber", "green", "amber"
// Green and amber let a car at its stop line go.
constexpr bool letsGo(int state) { return state >= 2; }

// Lanes: 0 the left-turn lane, 1 the straight-on and right-turn lane of each approach,
// numbered (approach - 1) * 2 + lane.
constexpr int laneCount = 8;
constexpr int laneIndex(int approach, int lane) { return (approach - 1) * 2 + lane; }
constexpr int laneApproach(int index) { return index / 2 + 1; }
constexpr int laneOfIndex(int index) { return index % 2; }

struct Movement {
    int index = 0;    // 0 to 11: by approach, then left, straight, right
    int approach = 0; // dir1
    int exit = 0;     // dir2
    Kind kind = Kind::straight;
    int lane = 0;          // 0 or 1
    int group = 0;         // the signal group that governs it
    std::string_view name; // "west-north"
    int laneIndex() const { return analysis::laneIndex(approach, lane); }
};

constexpr int movementCount = 12;
const std::array<Movement, movementCount>& movements();
// The movement of a car on the road; null for a pair that names none (equal sides).
const Movement* movementOf(int dir1, int dir2);

// Pixels along the approach from the car's centre back to its stop line position: 0 on it,
// positive before it, negative past it. Every lane's stop line lies on the line
// x 211 (west), y 342 (south), x 429 (east) or y 138 (north).
int distanceToStopLine(int approach, int x, int y);

// On its approach (stage 1) at or behind its stop line.
bool onApproach(const CarSample& car);
// On its stop line position, still on its approach.
bool atStopLine(const CarSample& car);

} // namespace analysis
