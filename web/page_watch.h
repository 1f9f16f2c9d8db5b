#pragma once

#include "car_sight.h"
#include "page_view.h"

#include <cstdint>

namespace page {

// Fills pageView() at every frame boundary, from the running loop, the signal globals and the
// screen, without touching any of them. Large (it keeps two screens): give it static storage.
class PageWatch {
public:
    // `originMs`: program time 0 on the calendar clock, in ms.
    void start(double originMs);
    // At a frame boundary, `programMs` after start-up.
    void observe(double programMs);

private:
    void recordSignals(const recording::FrameSample& sample, double programMs);

    CarSight sight_;
    std::int64_t frame_ = 0;
};

} // namespace page
