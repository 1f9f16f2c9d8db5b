/*
 * Works out from one car record which movement the car makes and, from that, its lane, its stop
 * line, the signal group it obeys and the pixel it looks at. The lane, stop line, place, group and
 * probe rules all go through turnOf, so a change there moves them all. The body and the dots
 * depend on position and heading instead. Nothing is kept between calls.
 */
#include "car_model.h"

#include "geometry/polar.h"

#include <array>
#include <cstdio>

namespace soak {

namespace {

constexpr std::array<const char*, 5> sideName{"?", "west", "south", "east", "north"};

} // namespace

// Sides run 1 west, 2 south, 3 east, 4 north, so the next side round is a right turn and the one
// after it straight on. From 3 that makes 4 right and 1 straight; any other dir2 counts as left.
Turn turnOf(int dir1, int dir2) {
    if (dir2 == dir1 % 4 + 1) return Turn::right;
    if (dir2 == (dir1 + 1) % 4 + 1) return Turn::straight;
    return Turn::left;
}

Lane laneOf(const analysis::CarSample& car) {
    return {car.dir1, turnOf(car.dir1, car.dir2) == Turn::left ? 0 : 1};
}

int laneLimit(Lane lane) { return lane.side % 2 == 1 ? 8 : 6; }

// A nonzero eta holds the place wherever the car is. After that a turning car is judged by its
// stage and a straight one by its position.
bool holdsPlace(const analysis::CarSample& car) {
    if (car.eta != 0) return true;
    if (turnOf(car.dir1, car.dir2) != Turn::straight) return car.stage <= 2;
    // Straight on: freed 9 px (west, east) or 12 px (south, north) past the stop line.
    switch (car.dir1) {
    // The west stop line is at x 211, so a car at 219 still holds its place and one at 220 has
    // freed it.
    case 1: return car.origoX < 220;
    case 2: return car.origoY > 330;
    case 3: return car.origoX > 420;
    default: return car.origoY < 150;
    }
}

Point stopLine(const analysis::CarSample& car) {
    const bool left = laneOf(car).index == 0;
    switch (car.dir1) {
    case 1: return left ? Point{211, 240} : Point{211, 290};
    case 2: return left ? Point{320, 342} : Point{377, 342};
    case 3: return left ? Point{429, 240} : Point{429, 190};
    default: return left ? Point{320, 138} : Point{263, 138};
    }
}

bool atStopLine(const analysis::CarSample& car) {
    // Any stage: the east left turn's first arc step rounds back onto its stop line.
    return car.eta == 0 && Point{car.origoX, car.origoY} == stopLine(car);
}

// Opposite sides share a group, named after west or south: a left turn from the east reads
// west_to_north.
int groupOf(const analysis::CarSample& car, const analysis::SignalGroups& g) {
    const bool westEast = car.dir1 % 2 == 1;
    switch (turnOf(car.dir1, car.dir2)) {
    case Turn::left: return westEast ? g.west_to_north : g.south_to_west;
    case Turn::straight: return westEast ? g.west_to_east : g.south_to_north;
    case Turn::right: return westEast ? g.west_to_south : g.south_to_east;
    }
    return -1;
}

std::optional<Point> probePoint(const analysis::CarSample& car) {
    constexpr int distance = 17;
    const int x = car.origoX, y = car.origoY;
    // The probe is read only while it stays 17 px inside the exit edge.
    bool readable = false;
    // Only the exit edge is tested. Leaving east, x 622 probes column 639 and is readable, while
    // 623 would probe 640, off the screen.
    switch (car.dir2) {
    case 1: readable = x - distance > 0; break;
    case 2: readable = y + distance < 480; break;
    case 3: readable = x + distance < 640; break;
    default: readable = y - distance > 0; break;
    }
    if (!readable) return std::nullopt;
    // Straight cars probe along their axis, whatever car.angle says; turning cars probe along
    // their heading.
    if (turnOf(car.dir1, car.dir2) == Turn::straight) {
        switch (car.dir1) {
        case 1: return Point{x + distance, y};
        case 2: return Point{x, y - distance};
        case 3: return Point{x - distance, y};
        default: return Point{x, y + distance};
        }
    }
    return Point{calcX(x, car.angle, distance), calcY(y, car.angle, distance)};
}

Body bodyOf(const analysis::CarSample& car) {
    // Degrees from the heading, in order round the outline so that the polygon does not cross
    // itself. At 14 px they give a body about 24 px long and 14 px wide.
    constexpr std::array<int, 4> directions{-30, 30, 150, 210};
    Body body{};
    for (std::size_t i = 0; i < directions.size(); ++i) {
        body.corner[2 * i] =
            static_cast<std::int16_t>(calcX(car.origoX, car.angle + directions[i], 14));
        body.corner[2 * i + 1] =
            static_cast<std::int16_t>(calcY(car.origoY, car.angle + directions[i], 14));
    }
    return body;
}

Dots dotsOf(const analysis::CarSample& car) {
    Dots dots;
    if (car.sCounter == -1) return dots;
    int first = 0, second = 0;
    if (car.signal_r) {
        // 206 is 180 + 26, so the second dot is at the rear on the same side as the first; the
        // left pair mirrors this with 154. signal_r wins if both flags are set.
        first = -26;
        second = 206;
    } else if (car.signal_l) {
        first = 26;
        second = 154;
    } else {
        return dots;
    }
    dots.centre[0] = {calcX(car.origoX, car.angle + first, 12),
                      calcY(car.origoY, car.angle + first, 12)};
    dots.centre[1] = {calcX(car.origoX, car.angle + second, 12),
                      calcY(car.origoY, car.angle + second, 12)};
    dots.count = 2;
    return dots;
}

std::string describe(int index, const analysis::CarSample& car) {
    // Indexed by the value of Turn, so the order must match the enum.
    constexpr std::array<const char*, 3> turnName{"left turn", "straight on", "right turn"};
    const auto side = static_cast<std::size_t>(car.dir1 >= 1 && car.dir1 <= 4 ? car.dir1 : 0);
    char text[160];
    std::snprintf(text, sizeof text, "car %d (%s %s, stage %d, (%d, %d) heading %d)", index,
                  sideName[side], turnName[static_cast<std::size_t>(turnOf(car.dir1, car.dir2))],
                  car.stage, car.origoX, car.origoY, car.angle);
    return text;
}

} // namespace soak
