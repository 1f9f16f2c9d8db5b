#pragma once

// What the checks know about a car, from its record alone: its movement, its lane, where it
// waits for its signal, where it looks, and which screen pixels are its own. An independent
// statement of the car rules, so that the checks do not trust the code they check.

#include "analysis/frame_sample.h"

#include <optional>
#include <string>

namespace soak {

enum class Turn { left, straight, right };

Turn turnOf(int dir1, int dir2);

// queue[side - 1][index]; index 0 the left-turn lane, 1 the straight/right lane.
struct Lane {
    int side = 1;
    int index = 0;
    bool operator==(const Lane&) const = default;
};

Lane laneOf(const analysis::CarSample& car);
int laneLimit(Lane lane);

// Counted in its lane: admitted (waiting or on the road) and not yet past the point where
// its trip frees the place.
bool holdsPlace(const analysis::CarSample& car);

struct Point {
    int x = 0;
    int y = 0;
    bool operator==(const Point&) const = default;
};

// Where the car waits for its signal. The signal holds a car on the road whenever it stands
// exactly there, whatever its stage.
Point stopLine(const analysis::CarSample& car);
bool atStopLine(const analysis::CarSample& car);
// The state of the signal group that governs the car's movement.
int groupOf(const analysis::CarSample& car, const analysis::SignalGroups& groups);

// The pixel the clearance test reads, or nothing while the car is within 17 px of its exit edge.
std::optional<Point> probePoint(const analysis::CarSample& car);

// The body polygon as drawn at the car's place: four corners, 14 px from the centre.
struct Body {
    std::int16_t corner[8];
};
Body bodyOf(const analysis::CarSample& car);

// The centres of the two turn-signal dots of the flagged side; count 0 without a signal.
struct Dots {
    Point centre[2];
    int count = 0;
};
Dots dotsOf(const analysis::CarSample& car);

// "car 7 (west left turn, stage 4, (330, 205) heading 15)", for failure messages.
std::string describe(int index, const analysis::CarSample& car);

} // namespace soak
