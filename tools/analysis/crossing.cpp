/*
 * Holds the crossing's fixed layout: a table of twelve movements with their lanes and signal
 * groups, the names of the codes, and the geometry of the stop lines. Lookups by direction pair go
 * through the table, while the position tests build on distanceToStopLine.
 */
#include "crossing.h"

namespace analysis {

namespace {

// Opposite approaches share a group: east-west is governed by westToEast, just as west-east is.
// These numbers also index the names in groupName and select the cases in groupState, so all three
// must change together.
constexpr int westToNorth = 0, westToEast = 1, westToSouth = 2;
constexpr int southToWest = 3, southToNorth = 4, southToEast = 5;

// clang-format off
constexpr std::array<Movement, movementCount> table{{
    {0, 1, 4, Kind::left, 0, westToNorth, "west-north"},
    {1, 1, 3, Kind::straight, 1, westToEast, "west-east"},
    {2, 1, 2, Kind::right, 1, westToSouth, "west-south"},
    {3, 2, 1, Kind::left, 0, southToWest, "south-west"},
    {4, 2, 4, Kind::straight, 1, southToNorth, "south-north"},
    {5, 2, 3, Kind::right, 1, southToEast, "south-east"},
    {6, 3, 2, Kind::left, 0, westToNorth, "east-south"},
    {7, 3, 1, Kind::straight, 1, westToEast, "east-west"},
    {8, 3, 4, Kind::right, 1, westToSouth, "east-north"},
    {9, 4, 3, Kind::left, 0, southToWest, "north-east"},
    {10, 4, 2, Kind::straight, 1, southToNorth, "north-south"},
    {11, 4, 1, Kind::right, 1, southToEast, "north-west"},
}};
// clang-format on

} // namespace

std::string_view sideName(int side) {
    constexpr std::array<std::string_view, 5> names{"?", "west", "south", "east", "north"};
    return side >= 1 && side <= sideCount ? names[static_cast<std::size_t>(side)] : names[0];
}

std::string_view kindName(Kind kind) {
    switch (kind) {
    case Kind::left: return "left";
    case Kind::straight: return "straight";
    case Kind::right: return "right";
    }
    return "?";
}

// A group outside 0 to 5 throws here, whereas groupState reads it as south_to_east.
std::string_view groupName(int group) {
    constexpr std::array<std::string_view, groupCount> names{"west_to_north",  "west_to_east",
                                                             "west_to_south",  "south_to_west",
                                                             "south_to_north", "south_to_east"};
    return names.at(static_cast<std::size_t>(group));
}

int groupState(const SignalGroups& g, int group) {
    switch (group) {
    case westToNorth: return g.west_to_north;
    case westToEast: return g.west_to_east;
    case westToSouth: return g.west_to_south;
    case southToWest: return g.south_to_west;
    case southToNorth: return g.south_to_north;
    default: return g.south_to_east;
    }
}

std::string_view stateName(int state) {
    switch (state) {
    case 1: return "red_amber";
    case 2: return "green";
    case 3: return "amber";
    default: return "red";
    }
}

const std::array<Movement, movementCount>& movements() { return table; }

const Movement* movementOf(int dir1, int dir2) {
    for (const Movement& m : table)
        if (m.approach == dir1 && m.exit == dir2) return &m;
    return nullptr;
}

// Signed so that the distance shrinks as a car drives in: from the west, x 200 gives 11 and x 215
// gives -4. A code other than 1 to 3 is measured as north.
int distanceToStopLine(int approach, int x, int y) {
    switch (approach) {
    case 1: return 211 - x;
    case 2: return y - 342;
    case 3: return x - 429;
    default: return 138 - y;
    }
}

// The stop line itself counts, so a car that satisfies atStopLine satisfies this as well.
bool onApproach(const CarSample& car) {
    return car.eta == 0 && car.stage == 1 &&
           distanceToStopLine(car.dir1, car.origoX, car.origoY) >= 0;
}

bool atStopLine(const CarSample& car) {
    return car.eta == 0 && car.stage == 1 &&
           distanceToStopLine(car.dir1, car.origoX, car.origoY) == 0;
}

} // namespace analysis
