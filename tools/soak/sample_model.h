#pragma once

// A recorded frame as the checking model reads it.

#include "analysis/frame_sample.h"
#include "model/cars.h"
#include "model/signals.h"

namespace soak {

inline model::Car modelCar(const analysis::CarSample& c) {
    return {c.eta,   c.dir1,  c.dir2,     c.origoX,   c.origoY,
            c.angle, c.stage, c.sCounter, c.signal_r, c.signal_l};
}

inline model::Groups modelGroups(const analysis::SignalGroups& g) {
    return {g.west_to_north, g.west_to_east,   g.west_to_south,
            g.south_to_west, g.south_to_north, g.south_to_east};
}

} // namespace soak
