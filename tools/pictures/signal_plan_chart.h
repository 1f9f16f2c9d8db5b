#pragma once

#include "run_record.h"

#include "plots/axes.h"
#include "plots/figure.h"
#include "plots/page.h"

namespace pictures {

enum class PlanSpan { cycle, run };

// Where the signal plan lies on its figure: time across, one row per signal group.
struct PlanLayout {
    plots::Rect plot;
    double begin = 0, end = 0; // the window shown, in seconds of the run
    bool wholeCycle = false;   // the window is a complete cycle
    int cycle = 0;             // which one, from 1
    double rowHeight = 0;
    double x(double t) const { return plot.x + (t - begin) * plot.width / (end - begin); }
    // The middle of a group's bar.
    double rowMiddle(int group) const { return plot.y + (group + 0.5) * rowHeight; }
    double barHeight() const { return rowHeight * 0.62; }
};

// One complete cycle (the first; the whole run when it holds none) or the whole run.
PlanLayout planLayout(const plots::Figure& figure, const RunRecord& run, PlanSpan span);

// The signal plan: a row per group named by what it governs, its intervals in the lamps'
// colours, phase numbers along the top of a cycle (cycle starts along a whole run).
void drawSignalPlan(const plots::Figure& figure, const RunRecord& run, PlanSpan span,
                    const plots::RunCaption& caption);

} // namespace pictures
