#pragma once

#include "run_record.h"

#include "plots/axes.h"
#include "plots/colours.h"
#include "plots/figure.h"
#include "plots/page.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace pictures {

// Where the input-output diagrams lie on their figure: one panel per lane, the approaches
// across (west, south, east, north), lane 0 above lane 1.
struct ArrivalsLayout {
    std::array<plots::Rect, analysis::laneCount> panel; // by lane index
    double begin = 0, end = 0;
    std::array<int, analysis::laneCount> cars{}; // passages of each lane
    double x(int lane, double t) const {
        const plots::Rect& p = panel[static_cast<std::size_t>(lane)];
        return p.x + (t - begin) * p.width / (end - begin);
    }
    // On whole pixels: a line 2 px wide there fills the rows above and below exactly.
    double y(int lane, double count) const {
        const plots::Rect& p = panel[static_cast<std::size_t>(lane)];
        const int most = std::max(cars[static_cast<std::size_t>(lane)], 1);
        return std::round(p.bottom() - count * p.height / most);
    }
};

ArrivalsLayout arrivalsLayout(const plots::Figure& figure, const RunRecord& run);

// Cumulative arrivals at the stop line (when each car would have reached it had it never
// stood) and cumulative departures from it, per lane, the area between them shaded: that area
// is the lane's summed delay up to the stop line.
void drawArrivals(const plots::Figure& figure, const RunRecord& run,
                  const plots::RunCaption& caption);

plots::Colour arrivalsColour();
plots::Colour departuresColour();

} // namespace pictures
