/*
 * Draws the signal groups as rows of coloured bars, over the whole run or over its first complete
 * cycle. planLayout settles the time window, and drawSignalPlan cuts the recorded intervals to it,
 * then adds dashed marks and labels. For one cycle these are the numbered phases; for a whole run
 * they are the starts of the cycles. The axis is drawn last and counts from the window's start.
 */
#include "signal_plan_chart.h"

#include "legend_texts.h"

#include "plots/legend.h"
#include "plots/text.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace pictures {

namespace {

constexpr double legendTop = 80;
// Room left of the plot for the group titles, taken from the plot's width as well as added to its
// left edge.
constexpr double labelWidth = 215;

} // namespace

// Asking for a cycle is a wish: a run without a complete one keeps the whole-run window. Callers
// must look at wholeCycle, not at the span they passed, to know which they got.
PlanLayout planLayout(const plots::Figure& figure, const RunRecord& run, PlanSpan span) {
    PlanLayout layout;
    layout.plot = {plots::pageMargin + labelWidth, legendTop + 58,
                   figure.width() - plots::pageMargin - labelWidth - 30.0,
                   figure.height() - legendTop - 58 - 70.0};
    layout.rowHeight = layout.plot.height / analysis::groupCount;
    layout.begin = 0;
    // The floor keeps the window from having zero length.
    layout.end = std::max(run.end(), 1e-3);
    if (span == PlanSpan::cycle && !run.cycles().empty()) {
        layout.begin = seconds(run.cycles().front().begin);
        layout.end = seconds(run.cycles().front().end);
        layout.wholeCycle = true;
        layout.cycle = 1;
    }
    return layout;
}

void drawSignalPlan(const plots::Figure& figure, const RunRecord& run, PlanSpan span,
                    const plots::RunCaption& caption) {
    cairo_t* cr = figure.cr();
    const PlanLayout l = planLayout(figure, run, span);
    std::string title = "Signal plan: ";
    // The title follows the window really used, and says so when a cycle was asked for but none
    // was found.
    if (l.wholeCycle)
        title += "one cycle (the first complete one)";
    else
        title += span == PlanSpan::cycle ? "the whole run (it holds no complete cycle)"
                                         : "the whole run";
    plots::drawHeading(figure, title, plots::captionText(caption));
    const std::vector<plots::LegendEntry> legend = stateLegend();
    plots::drawLegend(cr, l.plot.x, legendTop, l.plot.width, legend);

    // Bars, clipped to the window.
    for (const analysis::SignalInterval& interval : run.intervals()) {
        // A bar that began before the window or ends after it is drawn for the part inside, and
        // one wholly outside is skipped.
        const double b = std::max(seconds(interval.begin), l.begin);
        const double e = std::min(seconds(interval.end), l.end);
        if (e <= b) continue;
        const double top = l.rowMiddle(interval.group) - l.barHeight() / 2;
        fillState(cr, interval.state, l.x(b), top, l.x(e) - l.x(b), l.barHeight());
    }
    for (int group = 0; group < analysis::groupCount; ++group)
        plots::drawText(cr, l.plot.x - 12, l.rowMiddle(group), groupTitle(group), {13},
                        plots::Align::end, plots::Baseline::middle);

    // Phase changes: every begin of an interval inside the window.
    std::vector<double> changes;
    for (const analysis::SignalInterval& interval : run.intervals()) {
        const double b = seconds(interval.begin);
        // Both comparisons are strict because the window's own edges are added separately as phase
        // borders; a change on an edge would otherwise create a phase of no width.
        if (b > l.begin && b < l.end) changes.push_back(b);
    }
    std::sort(changes.begin(), changes.end());
    // Groups that switch together give the same time several times over. unique drops just
    // neighbouring equals, so the sort has to come first.
    changes.erase(std::unique(changes.begin(), changes.end()), changes.end());
    cairo_save(cr);
    cairo_set_line_width(cr, 1);
    const double dash[] = {2, 3};
    cairo_set_dash(cr, dash, 2, 0);
    plots::setColour(cr, plots::rgb(0x808080));
    const auto mark = [&](double t) {
        // The middle of a pixel column lets a 1 px line fill that column instead of blurring over
        // two.
        const double x = std::floor(l.x(t)) + 0.5;
        // The mark rises 20 px above the plot, so that it also separates the labels there.
        cairo_move_to(cr, x, l.plot.y - 20);
        cairo_line_to(cr, x, l.plot.bottom());
        cairo_stroke(cr);
    };
    if (l.wholeCycle) {
        for (const double t : changes)
            mark(t);
        cairo_restore(cr);
        // Changes at 12 and 14 in a window from 2 to 16 give the edges 2, 12, 14, 16, hence phases
        // 1, 2 and 3 with their numbers centred at 7, 13 and 15. The numbers count from the start
        // of the cycle.
        std::vector<double> edges = {l.begin};
        edges.insert(edges.end(), changes.begin(), changes.end());
        edges.push_back(l.end);
        for (std::size_t k = 0; k + 1 < edges.size(); ++k)
            plots::drawText(cr, (l.x(edges[k]) + l.x(edges[k + 1])) / 2, l.plot.y - 10,
                            std::to_string(k + 1), {12, plots::Weight::bold}, plots::Align::middle,
                            plots::Baseline::alphabetic);
        plots::drawText(cr, l.plot.x - 12, l.plot.y - 10, "phase", {12, plots::Weight::bold},
                        plots::Align::end, plots::Baseline::alphabetic);
    } else {
        // Far enough left that the first label passes the spacing test.
        double lastLabel = -1e9;
        int n = 0;
        for (const analysis::Cycle& cycle : run.cycles()) {
            // Counted before the window test, so a cycle keeps its number in the run even when
            // others are skipped.
            ++n;
            const double t = seconds(cycle.begin);
            if (t < l.begin || t > l.end) continue;
            mark(t);
            // Each cycle in the window gets its mark, but a label needs 60 px from the last one
            // drawn. With cycles 25 px apart, the first, fourth and seventh are labelled.
            if (l.x(t) - lastLabel >= 60) {
                // The label's drawing settings are kept from reaching the next mark, which still
                // needs the grey dashed line.
                cairo_save(cr);
                plots::drawText(cr, l.x(t) + 3, l.plot.y - 10, "cycle " + std::to_string(n), {11},
                                plots::Align::start, plots::Baseline::alphabetic);
                cairo_restore(cr);
                lastLabel = l.x(t);
            }
        }
        cairo_restore(cr);
    }

    const double length = l.end - l.begin;
    // The scale runs from 0 to the window's length across the same width as the bars. A cycle from
    // 2 s to 58 s is thus labelled 0 to 56, and the axis title gives its place in the run.
    const plots::Scale x(0, length, l.plot.x, l.plot.right());
    const plots::Ticks t = l.wholeCycle ? plots::ticks(0, length, 28) : plots::ticks(0, length, 12);
    // A cycle's time is counted from its start, a run's from the start of the run.
    plots::drawBottomAxis(cr, l.plot, x, t,
                          l.wholeCycle ? "time in the cycle (s) — the cycle runs from " +
                                             plots::tickLabel(l.begin, 0.001) + " s to " +
                                             plots::tickLabel(l.end, 0.001) + " s of the run"
                                       : "time (s)",
                          plots::Grid::none);
}

} // namespace pictures
