#pragma once

// The frame loop's pacing, as the checks expect it.

#include <array>
#include <cstddef>

namespace model {

// The delay in ms at the end of a frame with `carsOnRoad` cars on the road: 11 ms for 0 and 1
// car, one less for every two more, 1 ms for 20, none above.
constexpr int frameDelayMs(int carsOnRoad) {
    constexpr std::array<int, 21> delays{11, 11, 10, 10, 9, 9, 8, 8, 7, 7, 6,
                                         6,  5,  5,  4,  4, 3, 3, 2, 2, 1};
    return carsOnRoad >= 0 && carsOnRoad < static_cast<int>(delays.size())
               ? delays[static_cast<std::size_t>(carsOnRoad)]
               : 0;
}

} // namespace model
