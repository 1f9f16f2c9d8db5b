#pragma once

// What a car sees, worked out read-only from its record and the screen at a frame boundary:
// the pixel its clearance test reads, what that pixel belongs to, and what holds the car. It
// never runs the clearance test itself, which has a side effect on the car.

#include "page_view.h"

#include "analysis/frame_sample.h"
#include "cars/biili.h"
#include "platform/screen.h"

#include <span>

namespace page {

struct Sight {
    bool read = false; // false within 17 px of the exit edge
    int x = 0, y = 0;
    int colour = 0;
    Holder holder = Holder::clear;
    int holderCar = -1;
};

class CarSight {
public:
    // `scene` is the screen before the first frame: the road and the lamps, no car.
    void takeScene(const platform::Screen& scene) { scene_ = scene; }

    // For car `index` of `cars` (the records of the running loop) as sampled in `sample`.
    Sight look(int index, const analysis::FrameSample& sample, std::span<const biili> cars,
               const platform::Screen& screen);

private:
    int carAt(int x, int y, int colour, int self, std::span<const biili> cars);

    platform::Screen scene_;
    platform::Screen scratch_; // black between uses
};

} // namespace page
