#pragma once

#include "car_sight.h"
#include "page_view.h"

#include "analysis/analysis.h"
#include "platform/clock.h"

#include <cstdint>

namespace page {

// Fills pageView() at every frame boundary, from the running loop, the signal globals and the
// screen, without touching any of them; the traffic measures come from the same analysis the
// recorder runs. Large (it keeps two screens): give it static storage.
class PageWatch final : analysis::Listener {
public:
    // `originMs`: program time 0 on the calendar clock, in ms.
    void start(double originMs);
    // At a frame boundary, `clock` after start-up.
    void observe(platform::Micros clock);
    // After the last frame.
    void finish() { traffic_.finish(); }
    // The summary's delays and letters as the run stands (summarize() sorts every trip: a few
    // times a second at most), into pageView().
    void measure();

    const analysis::Analysis& traffic() const { return traffic_; }

private:
    void recordSignals(const analysis::FrameSample& sample);
    void queueSecond(std::int64_t second,
                     std::span<const analysis::LaneQueue, analysis::laneCount> lanes) override;

    analysis::Analysis traffic_;
    CarSight sight_;
    std::int64_t frame_ = 0;
};

} // namespace page
