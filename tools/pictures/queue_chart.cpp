/*
 * Plots how many cars stand in each lane over time, one panel per approach, above a thin signal
 * plan on the same time axis. queueLayout measures the figure and finds the longest queue of the
 * run, and drawQueues then maps every time and count through that layout. The queues are recorded
 * as changes, so the drawing holds each value level until the next change.
 */
#include "queue_chart.h"

#include "legend_texts.h"

#include "plots/legend.h"
#include "plots/text.h"

#include <algorithm>
#include <string>
#include <vector>

namespace pictures {

namespace {

constexpr double legendTop = 80;
constexpr double panelGap = 22;

} // namespace

// Takes the lane within its approach, 0 or 1, not the index over all lanes; any value but 0 gets
// the second colour.
plots::Colour laneColour(int lane) {
    return lane == 0 ? plots::rgb(0x1B6CB0) : plots::rgb(0xD95F02);
}

QueueLayout queueLayout(const plots::Figure& figure, const RunRecord& run) {
    QueueLayout l;
    const double left = plots::pageMargin + 150;
    const double width = figure.width() - left - 30;
    const double top = legendTop + 34;
    // Six group rows of 10 px.
    const double planHeight = 6 * 10;
    const double bottom = figure.height() - 62;
    // The panels share the height left after the plan, three gaps between them and 18 px above the
    // plan. The last panel therefore ends 18 px over the plan's top.
    const double panelHeight = (bottom - top - planHeight - 18 - 3 * panelGap) / 4;
    for (int a = 0; a < 4; ++a)
        l.panel[static_cast<std::size_t>(a)] = {left, top + a * (panelHeight + panelGap), width,
                                                panelHeight};
    l.plan = {left, bottom - planHeight, width, planHeight};
    l.begin = 0;
    l.end = std::max(run.end(), 1e-3);
    // One maximum over all lanes gives the four panels the same vertical scale, so their heights
    // can be compared. It starts from 1, which keeps the division in QueueLayout::y valid when no
    // car ever queued.
    for (int lane = 0; lane < analysis::laneCount; ++lane)
        for (const RunRecord::QueueStep& s : run.queue(lane))
            l.mostQueued = std::max(l.mostQueued, s.queued);
    return l;
}

void drawQueues(const plots::Figure& figure, const RunRecord& run,
                const plots::RunCaption& caption) {
    cairo_t* cr = figure.cr();
    const QueueLayout l = queueLayout(figure, run);
    plots::drawHeading(figure, "Queues: cars standing in each lane, over time",
                       plots::captionText(caption));
    const std::vector<plots::LegendEntry> legend = {
        {plots::Swatch::line(laneColour(0), 2, {6, 3}), "lane 0 (left turns)"},
        {plots::Swatch::line(laneColour(1), 2), "lane 1 (straight on and right turns)"}};
    plots::drawLegend(cr, l.plan.x, legendTop, l.plan.width, legend);

    const plots::Scale x(l.begin, l.end, l.plan.x, l.plan.right());
    const plots::Ticks timeTicks = plots::ticks(l.begin, l.end, 12);
    for (int approach = 1; approach <= 4; ++approach) {
        const plots::Rect& p = l.panel[static_cast<std::size_t>(approach - 1)];
        const plots::Scale y(0, l.mostQueued, p.bottom(), p.y);
        plots::drawLeftAxis(cr, p, y, plots::ticks(0, l.mostQueued, 4, 1), "cars",
                            plots::Grid::lines);
        plots::drawText(cr, p.x - 60, p.y + p.height / 2, analysis::sideName(approach),
                        {13, plots::Weight::bold}, plots::Align::end, plots::Baseline::middle);
        cairo_save(cr);
        // The extra 2 px at top and bottom keep the full width of a line lying at zero or at the
        // maximum.
        cairo_rectangle(cr, p.x, p.y - 2, p.width, p.height + 4);
        cairo_clip(cr);
        cairo_set_line_width(cr, 2);
        for (int lane = 0; lane < 2; ++lane) {
            const double dash[] = {6, 3};
            // A dash count of 0 switches dashing off, which makes lane 1 solid after the dashed
            // lane 0.
            cairo_set_dash(cr, dash, lane == 0 ? 2 : 0, 0);
            plots::setColour(cr, laneColour(lane));
            const auto& steps = run.queue(analysis::laneIndex(approach, lane));
            // front() and back() below need at least one step.
            if (steps.empty()) continue;
            cairo_move_to(cr, l.x(steps.front().t), l.y(approach, steps.front().queued));
            // The old count is carried to the new time before the jump: 2 cars from 5 s and 3 from
            // 8 s give a level line to (8, 2), then a riser to (8, 3).
            for (std::size_t k = 1; k < steps.size(); ++k) {
                cairo_line_to(cr, l.x(steps[k].t), l.y(approach, steps[k - 1].queued));
                cairo_line_to(cr, l.x(steps[k].t), l.y(approach, steps[k].queued));
            }
            // The last count holds until the run ends, as no later step was recorded.
            cairo_line_to(cr, l.x(l.end), l.y(approach, steps.back().queued));
            cairo_stroke(cr);
        }
        // The clip must go before the next panel and the plan are drawn, since both lie outside
        // it.
        cairo_restore(cr);
    }

    // The signal plan underneath, a thin row per group.
    for (const analysis::SignalInterval& interval : run.intervals()) {
        // Intervals are cut to the time window, and one with nothing left inside it is skipped, so
        // no bar gets a zero or negative width.
        const double b = std::max(seconds(interval.begin), l.begin);
        const double e = std::min(seconds(interval.end), l.end);
        if (e <= b) continue;
        // A row of 10 px holds a bar of 8 px, leaving 1 px free above and below.
        fillState(cr, interval.state, l.x(b), l.planRow(interval.group) + 1, l.x(e) - l.x(b),
                  l.plan.height / 6 - 2);
    }
    // A twelfth of the plan's height is half a row, which centres each title on its bars.
    for (int group = 0; group < analysis::groupCount; ++group)
        plots::drawText(cr, l.plan.x - 8, l.planRow(group) + l.plan.height / 12, groupTitle(group),
                        {10}, plots::Align::end, plots::Baseline::middle);
    plots::drawBottomAxis(cr, l.plan, x, timeTicks, "time (s)", plots::Grid::none);
}

} // namespace pictures
