#pragma once

#include "run_record.h"

#include "plots/axes.h"
#include "plots/figure.h"
#include "plots/page.h"

#include <cmath>

namespace pictures {

// Where a time-space diagram lies on its figure: a panel per lane of the approach, time
// across, the distance to the stop line up (positive before it).
struct TimeSpaceLayout {
    plots::Rect panel[2];             // lane 0 above lane 1
    double begin = 0, end = 0;        // seconds of the run
    double nearest = 0, farthest = 0; // the distances shown, px
    double x(double t) const { return panel[0].x + (t - begin) * panel[0].width / (end - begin); }
    // On whole pixels: a line 2 px wide there fills the rows above and below exactly.
    double y(int lane, double d) const {
        const plots::Rect& p = panel[lane];
        return std::round(p.bottom() - (d - nearest) * p.height / (farthest - nearest));
    }
    // The band of the signal at the stop line: just past it, this many pixels down.
    static constexpr double bandHeight = 10;
};

// What a time-space diagram shows: the whole run, or its first complete cycles (the whole
// run when it holds none), where each car can be told apart.
struct TimeSpaceSpan {
    int cycles = 0; // 0: the whole run
};

TimeSpaceLayout timeSpaceLayout(const plots::Figure& figure, const RunRecord& run, int approach,
                                TimeSpaceSpan span = {});

// The time-space diagram of one approach (1 west ... 4 north): every car's distance to its
// stop line over time in its own colour (right turns dashed), a panel for each lane, and at
// the stop line a band in the colours of the signal group each lane obeys.
void drawTimeSpace(const plots::Figure& figure, const RunRecord& run, int approach,
                   const plots::RunCaption& caption, TimeSpaceSpan span = {});

} // namespace pictures
