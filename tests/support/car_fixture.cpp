/*
 * Places single cars and steps them by hand on the program's global signal groups and lane
 * counters. carAt and tripStates both start from admittedCar, which resets the counters, so
 * placing a second car discards the first one's count. tripStates also turns every group green and
 * leaves it so; tests that need other signals set them afterwards.
 */
#include "support/car_fixture.h"

#include "signals/signals.h"

#include <sstream>

namespace testing_support {

namespace {

void clearQueue() {
    for (auto& lanes : queue)
        lanes[0] = lanes[1] = 0;
}

} // namespace

int& signalGroup(model::Group group) {
    switch (group) {
    case model::Group::westToNorth: return west_to_north;
    case model::Group::westToEast: return west_to_east;
    case model::Group::westToSouth: return west_to_south;
    case model::Group::southToWest: return south_to_west;
    case model::Group::southToNorth: return south_to_north;
    // Leaves the switch for the final return, so a value outside the enumeration also yields
    // south_to_east and every path returns a reference.
    case model::Group::southToEast: break;
    }
    return south_to_east;
}

biili admittedCar(int dir1, int dir2) {
    biili car; // random attributes; its own admission is undone below
    // Construction has already taken a lane place, so the counters are zeroed before initDir
    // admits the car to the requested lane; the other way round would wipe out that admission.
    clearQueue();
    car.dir1 = static_cast<std::int16_t>(dir1);
    car.dir2 = static_cast<std::int16_t>(dir2);
    car.signal_l = car.signal_r = false;
    car.sCounter = -1;
    car.initDir();
    car.eta = 0;
    return car;
}

biili carAt(int dir1, int dir2, int x, int y, int angle, int stage) {
    biili car = admittedCar(dir1, dir2);
    car.origoX = static_cast<std::int16_t>(x);
    car.origoY = static_cast<std::int16_t>(y);
    car.angle = static_cast<std::int16_t>(angle);
    car.stage = static_cast<std::int16_t>(stage);
    return car;
}

void setAllGroups(int state) {
    for (int* group : {&west_to_north, &west_to_east, &west_to_south, &south_to_west,
                       &south_to_north, &south_to_east})
        *group = state;
}

void setGroups(const Movement& m, int own, int others) {
    setAllGroups(others);
    signalGroup(m.group) = own;
}

void frameStep(biili& car) {
    car.removeCar();
    car.moveCar();
    car.drawCar();
}

std::vector<biili> tripStates(int dir1, int dir2) {
    setAllGroups(2);
    biili car = admittedCar(dir1, dir2);
    std::vector<biili> states{car};
    // The bound ends the loop for a car that never respawns; the result then holds 1001 states.
    for (int call = 0; call < 1000; ++call) {
        car.removeCar();
        car.moveCar();
        // Tested before recording and drawing: the respawned car stays out of the list, and the
        // screen keeps the erased state removeCar left.
        if (car.eta != 0) break; // respawned
        states.push_back(car);
        car.drawCar();
    }
    return states;
}

int queuedCars() {
    int sum = 0;
    for (const auto& lanes : queue)
        sum += lanes[0] + lanes[1];
    return sum;
}

long differingPixels(const platform::Screen& expected, const platform::Screen& actual) {
    long count = 0;
    for (std::size_t i = 0; i < expected.pixels.size(); ++i)
        if (expected.pixels[i] != actual.pixels[i]) ++count;
    return count;
}

std::string describeDifferences(const platform::Screen& expected, const platform::Screen& actual,
                                int limit) {
    std::ostringstream out;
    int shown = 0;
    for (int y = 0; y < platform::screenHeight && shown < limit; ++y)
        for (int x = 0; x < platform::screenWidth && shown < limit; ++x)
            if (expected.at(x, y) != actual.at(x, y)) {
                // int{} prints the colour as a number; a std::uint8_t would be streamed as a
                // character.
                out << " (" << x << ", " << y << ") " << int{expected.at(x, y)} << "->"
                    << int{actual.at(x, y)};
                ++shown;
            }
    return out.str();
}

} // namespace testing_support
