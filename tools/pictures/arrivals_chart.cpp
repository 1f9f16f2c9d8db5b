/*
 * Draws one panel per lane with two step curves, arrivals and departures, and shades the area
 * between them. arrivalsLayout fixes the panels and the scales, and drawArrivals takes each lane's
 * passages from the run, sorts the two sets of times separately and traces them through stepCurve.
 * Within a panel the area is filled first and the curves are stroked over it, inside a clip that
 * is undone before the next lane.
 */
#include "arrivals_chart.h"

#include "legend_texts.h"

#include "plots/legend.h"
#include "plots/text.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace pictures {

namespace {

// Both the legend and the panels below it are placed from this value, so they move together.
constexpr double legendTop = 80;

// A cumulative count: the times sorted, each adding one car.
std::vector<double> sortedTimes(const std::vector<RunRecord::Passage>& passages, bool arrivals) {
    // Sorting each set by itself means the k-th departure need not belong to the k-th arrival. The
    // area is unaffected: arrivals 3 and 5 with departures 9 and 6 give 6 + 1 = 7 by car, and 3 +
    // 4 = 7 once sorted.
    std::vector<double> times;
    for (const RunRecord::Passage& p : passages)
        times.push_back(arrivals ? p.freeArrival : p.departure);
    std::sort(times.begin(), times.end());
    return times;
}

// The step curve of a cumulative count, from the left of the panel to its right.
void stepCurve(cairo_t* cr, const ArrivalsLayout& l, int lane, const std::vector<double>& times,
               bool start) {
    // With `start` false the curve is joined to the current point, which lets it continue an
    // outline already begun.
    if (start)
        cairo_move_to(cr, l.x(lane, l.begin), l.y(lane, 0));
    else
        cairo_line_to(cr, l.x(lane, l.begin), l.y(lane, 0));
    // Each time adds a level run at count k and then a riser to k + 1. Equal times simply stack
    // their risers.
    for (std::size_t k = 0; k < times.size(); ++k) {
        cairo_line_to(cr, l.x(lane, times[k]), l.y(lane, static_cast<double>(k)));
        cairo_line_to(cr, l.x(lane, times[k]), l.y(lane, static_cast<double>(k + 1)));
    }
    // Without this last run the curve would stop at the final car instead of reaching the end of
    // the time window.
    cairo_line_to(cr, l.x(lane, l.end), l.y(lane, static_cast<double>(times.size())));
}

} // namespace

// The shaded area and its legend box write this same value out again with an opacity of 0.25, so a
// change here has to be made there too.
plots::Colour arrivalsColour() { return plots::rgb(0x1B6CB0); }
plots::Colour departuresColour() { return plots::rgb(0xC0392B); }

// Four columns and two rows share what is left after margins and gaps. The car counts are stored
// as well because ArrivalsLayout::y scales each panel by its own lane's count.
ArrivalsLayout arrivalsLayout(const plots::Figure& figure, const RunRecord& run) {
    ArrivalsLayout l;
    const double left = plots::pageMargin + 40;
    const double top = legendTop + 52;
    const double columnGap = 48, rowGap = 78;
    const double width = (figure.width() - left - 20 - 3 * columnGap) / 4;
    const double height = (figure.height() - top - 60 - rowGap) / 2;
    for (int lane = 0; lane < analysis::laneCount; ++lane) {
        // Approaches count from 1, columns from 0.
        const int column = analysis::laneApproach(lane) - 1, row = analysis::laneOfIndex(lane);
        l.panel[static_cast<std::size_t>(lane)] = {left + column * (width + columnGap),
                                                   top + row * (height + rowGap), width, height};
        l.cars[static_cast<std::size_t>(lane)] = static_cast<int>(run.passages(lane).size());
    }
    l.begin = 0;
    // A run of no length still gets a window of 0.001 s, since ArrivalsLayout::x divides by end -
    // begin.
    l.end = std::max(run.end(), 1e-3);
    return l;
}

void drawArrivals(const plots::Figure& figure, const RunRecord& run,
                  const plots::RunCaption& caption) {
    cairo_t* cr = figure.cr();
    const ArrivalsLayout l = arrivalsLayout(figure, run);
    plots::drawHeading(figure, "Arrivals and departures at the stop line, per lane",
                       plots::captionText(caption) + " · cars that left their stop line");
    const std::vector<plots::LegendEntry> legend = {
        {plots::Swatch::line(arrivalsColour(), 2),
         "arrivals: when each car would have reached the stop line had it never stood"},
        {plots::Swatch::line(departuresColour(), 2), "departures"},
        {plots::Swatch::box(plots::rgb(0x1B6CB0, 0.25)),
         "between them: the delay, in car-seconds"}};
    plots::drawLegend(cr, l.panel[0].x, legendTop, figure.width() - l.panel[0].x - 20, legend);

    for (int lane = 0; lane < analysis::laneCount; ++lane) {
        const plots::Rect& p = l.panel[static_cast<std::size_t>(lane)];
        const int cars = l.cars[static_cast<std::size_t>(lane)];
        const plots::Scale x(l.begin, l.end, p.x, p.right());
        // The floor of 1 matches the one in ArrivalsLayout::y. If the two differed, the axis
        // labels would no longer fit the curves, and a lane without cars would have an empty
        // range.
        const plots::Scale y(0, std::max(cars, 1), p.bottom(), p.y);
        plots::drawLeftAxis(cr, p, y, plots::ticks(0, std::max(cars, 1), 5, 1), "cars",
                            plots::Grid::lines);
        plots::drawBottomAxis(cr, p, x, plots::ticks(l.begin, l.end, 4), "time (s)",
                              plots::Grid::none);
        const std::vector<RunRecord::Passage>& passages = run.passages(lane);
        const std::vector<double> arrivals = sortedTimes(passages, true);
        const std::vector<double> departures = sortedTimes(passages, false);
        // The sum is taken over the unsorted passages, where each departure still stands beside
        // its own car's arrival. It equals the shaded area in car-seconds.
        double delay = 0;
        for (const RunRecord::Passage& pass : passages)
            delay += pass.departure - pass.freeArrival;
        char text[96];
        std::snprintf(text, sizeof text, "%s, lane %d: %d cars, %.1f car-s",
                      std::string(analysis::sideName(analysis::laneApproach(lane))).c_str(),
                      analysis::laneOfIndex(lane), cars, delay);
        plots::drawText(cr, p.x, p.y - 8, text, {12, plots::Weight::bold}, plots::Align::start,
                        plots::Baseline::alphabetic);

        cairo_save(cr);
        // The clip reaches 2 px beyond the panel at top and bottom, because a 2 px line at count 0
        // or at the full count spills 1 px over the edge.
        cairo_rectangle(cr, p.x, p.y - 2, p.width + 2, p.height + 4);
        cairo_clip(cr);
        // The area: along the arrivals, back along the departures.
        stepCurve(cr, l, lane, arrivals, true);
        std::vector<double> back = departures;
        cairo_line_to(cr, l.x(lane, l.end), l.y(lane, static_cast<double>(back.size())));
        // The departures are walked backwards, so each riser is taken from k + 1 down to k.
        // Testing before the decrement ends the loop at 0 without the unsigned index wrapping, and
        // an empty lane skips it.
        for (std::size_t k = back.size(); k-- > 0;) {
            cairo_line_to(cr, l.x(lane, back[k]), l.y(lane, static_cast<double>(k + 1)));
            cairo_line_to(cr, l.x(lane, back[k]), l.y(lane, static_cast<double>(k)));
        }
        cairo_line_to(cr, l.x(lane, l.begin), l.y(lane, 0));
        cairo_close_path(cr);
        plots::setColour(cr, plots::rgb(0x1B6CB0, 0.25));
        cairo_fill(cr);
        cairo_set_line_width(cr, 2);
        plots::setColour(cr, arrivalsColour());
        // cairo_fill used up the path, so the arrivals have to be traced again before they can be
        // stroked.
        stepCurve(cr, l, lane, arrivals, true);
        cairo_stroke(cr);
        plots::setColour(cr, departuresColour());
        // Drawn last, the departures cover the arrivals wherever the two curves coincide.
        stepCurve(cr, l, lane, departures, true);
        cairo_stroke(cr);
        cairo_restore(cr);
    }
}

} // namespace pictures
