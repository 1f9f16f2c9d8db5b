#pragma once

#include "run_record.h"

#include "plots/axes.h"
#include "plots/colours.h"
#include "plots/figure.h"
#include "plots/page.h"

#include <array>
#include <cmath>

namespace pictures {

// Where the queue chart lies on its figure: a panel per approach (west, south, east, north)
// with both lanes, the signal plan in thin rows under them, time across.
struct QueueLayout {
    std::array<plots::Rect, 4> panel;
    plots::Rect plan;
    double begin = 0, end = 0;
    int mostQueued = 1;
    double x(double t) const { return plan.x + (t - begin) * plan.width / (end - begin); }
    // On whole pixels: a line 2 px wide there fills the rows above and below exactly.
    double y(int approach, double queued) const {
        const plots::Rect& p = panel[static_cast<std::size_t>(approach - 1)];
        return std::round(p.bottom() - queued * p.height / mostQueued);
    }
    double planRow(int group) const { return plan.y + group * plan.height / 6; }
};

QueueLayout queueLayout(const plots::Figure& figure, const RunRecord& run);

// Queued cars per lane over time, with the signal plan underneath.
void drawQueues(const plots::Figure& figure, const RunRecord& run,
                const plots::RunCaption& caption);

// The lanes' line colours: lane 0 dashed, lane 1 solid.
plots::Colour laneColour(int lane);

} // namespace pictures
