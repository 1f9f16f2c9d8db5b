/*
 * Derives what the checks need to know about a car from its record and the movement table, keeping
 * no state between calls. Most functions look up the movement by dir1 and dir2, so the pair must
 * be in the table.
 */
#include "model/cars.h"

#include "geometry/polar.h"

#include <array>
#include <cstdio>

namespace model {

namespace {

Turn turnOf(const Car& car) { return movement(car.dir1, car.dir2).turn; }

} // namespace

Lane laneOf(const Car& car) { return {car.dir1, movement(car.dir1, car.dir2).lane}; }

bool holdsPlace(const Car& car) {
    if (car.eta != 0) return true;
    if (turnOf(car) != Turn::straight) return car.stage <= 2;
    // The limits are the stop lines moved on by 9 or 12 px: from the west 211 + 9 = 220, so a car
    // at x 219 holds its place and one at 220 does not.
    switch (car.dir1) {
    case 1: return car.x < 220;
    case 2: return car.y > 330;
    case 3: return car.x > 420;
    default: return car.y < 150;
    }
}

Point stopLine(const Car& car) {
    const Movement& m = movement(car.dir1, car.dir2);
    return {m.stopX, m.stopY};
}

bool atStopLine(const Car& car) {
    // Any stage: the east left turn's first arc step rounds back onto its stop line.
    return car.eta == 0 && Point{car.x, car.y} == stopLine(car);
}

int groupOf(const Car& car, const Groups& groups) {
    return stateOf(groups, movement(car.dir1, car.dir2).group);
}

std::optional<Point> probePoint(const Car& car) {
    constexpr int distance = 17;
    const int x = car.x, y = car.y;
    // The probe is read only while it stays 17 px inside the exit edge.
    bool readable = false;
    // The room left is measured towards the exit side: leaving east, x 622 reaches 639 and is
    // read, while x 623 reaches 640 and is not.
    switch (car.dir2) {
    case 1: readable = x - distance > 0; break;
    case 2: readable = y + distance < 480; break;
    case 3: readable = x + distance < 640; break;
    default: readable = y - distance > 0; break;
    }
    if (!readable) return std::nullopt;
    // A straight-on car is probed along its axis by entry side, without using its angle.
    if (turnOf(car) == Turn::straight) {
        switch (car.dir1) {
        case 1: return Point{x + distance, y};
        case 2: return Point{x, y - distance};
        case 3: return Point{x - distance, y};
        default: return Point{x, y + distance};
        }
    }
    return Point{calcX(x, car.angle, distance), calcY(y, car.angle, distance)};
}

Body bodyOf(const Car& car) {
    // Offsets from the heading, in order round the outline so that the sides do not cross: two
    // front corners, then two rear ones. At 14 px from the centre they make a body 14 px wide and
    // about 24 px long.
    constexpr std::array<int, 4> directions{-30, 30, 150, 210};
    Body body{};
    for (std::size_t i = 0; i < directions.size(); ++i) {
        body.corner[2 * i] = static_cast<std::int16_t>(calcX(car.x, car.angle + directions[i], 14));
        body.corner[2 * i + 1] =
            static_cast<std::int16_t>(calcY(car.y, car.angle + directions[i], 14));
    }
    return body;
}

Dots dotsOf(const Car& car) {
    Dots dots;
    // An sCounter of -1 means no dots, whatever the flags say; if both flags are set, the right
    // one wins.
    if (car.sCounter == -1) return dots;
    int first = 0, second = 0;
    if (car.signalRight) {
        first = -26;
        second = 206;
    } else if (car.signalLeft) {
        first = 26;
        second = 154;
    } else {
        return dots;
    }
    dots.centre[0] = {calcX(car.x, car.angle + first, 12), calcY(car.y, car.angle + first, 12)};
    dots.centre[1] = {calcX(car.x, car.angle + second, 12), calcY(car.y, car.angle + second, 12)};
    dots.count = 2;
    return dots;
}

std::string describe(int index, const Car& car) {
    char what[40];
    // findMovement is used here because movement() would give a car with unknown sides the name of
    // the first row.
    if (const Movement* m = findMovement(car.dir1, car.dir2))
        std::snprintf(what, sizeof what, "%s", m->name);
    else
        std::snprintf(what, sizeof what, "sides %d to %d", car.dir1, car.dir2);
    char text[160];
    std::snprintf(text, sizeof text, "car %d (%s, stage %d, (%d, %d) heading %d)", index, what,
                  car.stage, car.x, car.y, car.angle);
    return text;
}

} // namespace model
