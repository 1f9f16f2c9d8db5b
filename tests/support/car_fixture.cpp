#include "support/car_fixture.h"

#include "signals/signals.h"

#include <sstream>

namespace testing_support {

namespace {

// clang-format off
const std::array<Movement, 12> table{{
    {1, 3, "west straight on", Turn::straight, &west_to_east, 211, 290, 1},
    {2, 4, "south straight on", Turn::straight, &south_to_north, 377, 342, 1},
    {3, 1, "east straight on", Turn::straight, &west_to_east, 429, 190, 1},
    {4, 2, "north straight on", Turn::straight, &south_to_north, 263, 138, 1},
    {1, 2, "west right turn", Turn::right, &west_to_south, 211, 290, 1},
    {2, 3, "south right turn", Turn::right, &south_to_east, 377, 342, 1},
    {3, 4, "east right turn", Turn::right, &west_to_south, 429, 190, 1},
    {4, 1, "north right turn", Turn::right, &south_to_east, 263, 138, 1},
    {1, 4, "west left turn", Turn::left, &west_to_north, 211, 240, 0},
    {2, 1, "south left turn", Turn::left, &south_to_west, 320, 342, 0},
    {3, 2, "east left turn", Turn::left, &west_to_north, 429, 240, 0},
    {4, 3, "north left turn", Turn::left, &south_to_west, 320, 138, 0},
}};
// clang-format on

void clearQueue() {
    for (auto& lanes : queue)
        lanes[0] = lanes[1] = 0;
}

} // namespace

const std::array<Movement, 12>& movements() { return table; }

const Movement& movement(int dir1, int dir2) {
    for (const Movement& m : table)
        if (m.dir1 == dir1 && m.dir2 == dir2) return m;
    return table[0]; // equal sides: no such movement
}

biili admittedCar(int dir1, int dir2) {
    biili car; // random attributes; its own admission is undone below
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
    for (const Movement& m : table)
        *m.group = state;
}

void setGroups(const Movement& m, int own, int others) {
    setAllGroups(others);
    *m.group = own;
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
    for (int call = 0; call < 1000; ++call) {
        car.removeCar();
        car.moveCar();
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
                out << " (" << x << ", " << y << ") " << int{expected.at(x, y)} << "->"
                    << int{actual.at(x, y)};
                ++shown;
            }
    return out.str();
}

} // namespace testing_support
