#include "car_sight.h"

#include "model/cars.h"
#include "soak/sample_model.h"

#include "platform/raster.h"

#include <array>
#include <cstdlib>

namespace page {

namespace {

constexpr int yellow = 14; // the turn-signal dots, drawn over the body

// Before the first frame the screen holds only the road (7, 8 and 15) and the lamps.
bool lampColour(int colour) {
    switch (colour) {
    case 2:
    case 4:
    case 6:
    case 10:
    case 12:
    case 14: return true;
    default: return false;
    }
}

// The body's corners are 14 px from its centre.
constexpr int bodyReach = 14;

} // namespace

int CarSight::carAt(int x, int y, int colour, int self, std::span<const biili> cars) {
    int found = -1;
    for (int j = static_cast<int>(cars.size()) - 1; j >= 0; --j) {
        const biili& other = cars[static_cast<std::size_t>(j)];
        if (j == self || other.eta != 0) continue;
        if (std::abs(other.origoX - x) > bodyReach || std::abs(other.origoY - y) > bodyReach)
            continue;
        std::array<platform::raster::Point, 4> points{};
        for (std::size_t i = 0; i < points.size(); ++i)
            points[i] = {other.corner[2 * i], other.corner[2 * i + 1]};
        platform::raster::fillPolygon(scratch_, points, 1);
        const bool inside = scratch_.at(x, y) != 0;
        platform::raster::fillPolygon(scratch_, points, 0);
        if (!inside) continue;
        // Where bodies overlap, the pixel shows the one drawn last that has its colour.
        if (other.vari == colour || colour == yellow) return j;
        if (found < 0) found = j;
    }
    return found;
}

Sight CarSight::look(int index, const analysis::FrameSample& sample, std::span<const biili> cars,
                     const platform::Screen& screen) {
    Sight sight;
    const analysis::CarSample& car = sample.cars[static_cast<std::size_t>(index)];
    if (car.eta != 0) return sight;
    const std::optional<model::Point> probe = model::probePoint(soak::modelCar(car));
    if (!probe || !platform::Screen::contains(probe->x, probe->y)) return sight;
    sight.read = true;
    sight.x = probe->x;
    sight.y = probe->y;
    sight.colour = screen.at(sight.x, sight.y);
    if (sight.colour == 0) return sight;
    sight.holderCar = carAt(sight.x, sight.y, sight.colour, index, cars);
    const int scenery = scene_.at(sight.x, sight.y);
    if (sight.holderCar >= 0 || scenery == 0)
        sight.holder = Holder::car;
    else
        sight.holder = lampColour(scenery) ? Holder::lamp : Holder::marking;
    return sight;
}

} // namespace page
