/*
 * Draws the distance of cars to their stop line over time for one approach, with one panel for
 * each of its two lanes. timeSpaceLayout fixes the panels, the time window and the range of
 * distances, and drawTimeSpace places everything through it, so a caller can ask for the same
 * layout to find a point in the picture. Each panel is painted from the back to the front: road,
 * grid, left axis and title, signal band, then the cars' lines. Both panels share one time axis,
 * drawn under the lower one.
 */
#include "time_space_chart.h"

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
// Between the panels, with room for the title of lane 1, which stands just above its panel.
constexpr double gap = 46;

// The groups a lane obeys: its movements' groups, in the order of the movement table.
std::vector<int> groupsOf(int approach, int lane) {
    std::vector<int> groups;
    // A group is taken once even when several movements of the lane obey it. Its index in the
    // result is also the number of its strip in the band, counted from the top.
    for (const analysis::Movement& m : analysis::movements())
        if (m.approach == approach && m.lane == lane &&
            std::find(groups.begin(), groups.end(), m.group) == groups.end())
            groups.push_back(m.group);
    return groups;
}

std::string laneTitle(int lane) {
    return lane == 0 ? "lane 0: left turns" : "lane 1: straight on, and right turns (dashed)";
}

} // namespace

TimeSpaceLayout timeSpaceLayout(const plots::Figure& figure, const RunRecord& run, int approach,
                                TimeSpaceSpan span) {
    TimeSpaceLayout l;
    const double left = plots::pageMargin + 70;
    const double top = legendTop + 50;
    const double width = figure.width() - left - 30;
    // What is left under the heading, less 62 px for the time axis and the gap, is shared equally.
    // On a figure 700 px high that is (700 - 130 - 62 - 46) / 2 = 231 px each, from 130 to 361 and
    // from 407 to 638.
    const double height = (figure.height() - top - 62 - gap) / 2;
    l.panel[0] = {left, top, width, height};
    l.panel[1] = {left, top + height + gap, width, height};
    l.begin = 0;
    // A run of no length still gets a window of a millisecond, since x() divides by end - begin.
    l.end = std::max(run.end(), 1e-3);
    if (span.cycles > 0 && !run.cycles().empty()) {
        const auto& cycles = run.cycles();
        l.begin = seconds(cycles.front().begin);
        // Asking for more cycles than the run holds gives those there are: 5 of 3 ends with the
        // third. The condition above ensures at least one of each, so the index cannot fall below
        // 0.
        l.end = seconds(
            cycles[std::min<std::size_t>(static_cast<std::size_t>(span.cycles), cycles.size()) - 1]
                .end);
    }
    // From the spawn points (224 px before the west and east stop lines, 150 and 151 before
    // the south and north ones) to some way past the stop line.
    l.farthest = approach == 1 || approach == 3 ? 235 : 160;
    l.nearest = -130;
    return l;
}

void drawTimeSpace(const plots::Figure& figure, const RunRecord& run, int approach,
                   const plots::RunCaption& caption, TimeSpaceSpan span) {
    cairo_t* cr = figure.cr();
    const TimeSpaceLayout l = timeSpaceLayout(figure, run, approach, span);
    std::string title =
        "Time–space diagram: the " + std::string(analysis::sideName(approach)) + " approach";
    if (l.begin > 0) {
        const std::size_t shown =
            std::min<std::size_t>(static_cast<std::size_t>(span.cycles), run.cycles().size());
        title += shown == 1 ? ", the first complete cycle"
                            : ", the first " + std::to_string(shown) + " complete cycles";
    }
    plots::drawHeading(figure, title,
                       plots::captionText(caption) +
                           " · each line a car in its own colour; flat: standing, sloped: "
                           "driving");
    const std::string note = "The band just past the stop line shows the signal (in lane 1 "
                             "straight on above, right turns below):";
    const plots::TextStyle noteStyle{12};
    plots::drawText(cr, l.panel[0].x, legendTop + 10, note, noteStyle, plots::Align::start,
                    plots::Baseline::middle);
    // The note is measured so that the legend starts 14 px after it and gets the rest of the
    // panel's width.
    const double noteWidth = plots::textWidth(cr, note, noteStyle) + 14;
    const std::vector<plots::LegendEntry> legend = stateLegend();
    plots::drawLegend(cr, l.panel[0].x + noteWidth, legendTop, l.panel[0].width - noteWidth,
                      legend);

    const plots::Scale x(l.begin, l.end, l.panel[0].x, l.panel[0].right());
    const plots::Ticks timeTicks = plots::ticks(l.begin, l.end, 12);
    // Lines of cars outside the window are left out; those across its edges are clipped.
    for (int lane = 0; lane < 2; ++lane) {
        const plots::Rect& p = l.panel[lane];
        plots::setColour(cr, plots::road);
        cairo_rectangle(cr, p.x, p.y, p.width, p.height);
        cairo_fill(cr);
        // Runs from the bottom edge to the top one, because distances grow upwards while cairo's y
        // grows downwards.
        const plots::Scale y(l.nearest, l.farthest, p.bottom(), p.y);
        const plots::Ticks distanceTicks = plots::ticks(l.nearest, l.farthest, 6);
        // Grid lines dim on the road's black.
        cairo_save(cr);
        plots::setColour(cr, plots::rgb(0x383838));
        cairo_set_line_width(cr, 1);
        for (const double v : distanceTicks.values) {
            cairo_move_to(cr, p.x, std::floor(y(v)) + 0.5);
            cairo_line_to(cr, p.right(), std::floor(y(v)) + 0.5);
        }
        for (const double v : timeTicks.values) {
            cairo_move_to(cr, std::floor(x(v)) + 0.5, p.y);
            cairo_line_to(cr, std::floor(x(v)) + 0.5, p.bottom());
        }
        cairo_stroke(cr);
        cairo_restore(cr);
        plots::drawLeftAxis(cr, p, y, distanceTicks, "to the stop line (px)", plots::Grid::none);
        plots::drawText(cr, p.x, p.y - 8, laneTitle(lane), {13, plots::Weight::bold},
                        plots::Align::start, plots::Baseline::alphabetic);

        // The band: one strip per group the lane obeys.
        const std::vector<int> groups = groupsOf(approach, lane);
        // Two groups get 5 px each of the 10 px band, one group gets it all.
        const double strip = TimeSpaceLayout::bandHeight / static_cast<double>(groups.size());
        for (const analysis::SignalInterval& interval : run.intervals()) {
            const auto at = std::find(groups.begin(), groups.end(), interval.group);
            if (at == groups.end()) continue;
            // The band is painted before the clip below is set, so intervals are cut to the window
            // here; those outside it come out empty and are skipped.
            const double b = std::max(seconds(interval.begin), l.begin);
            const double e = std::min(seconds(interval.end), l.end);
            if (e <= b) continue;
            fillState(cr, interval.state, l.x(b), l.y(lane, 0) + strip * (at - groups.begin()),
                      l.x(e) - l.x(b), strip);
        }

        // The clip keeps lines that cross the window's edges out of the margins. The restore after
        // the loop lifts it and puts back the dash and line width, which would otherwise affect
        // the axis drawn next.
        cairo_save(cr);
        cairo_rectangle(cr, p.x, p.y, p.width, p.height);
        cairo_clip(cr);
        cairo_set_line_width(cr, 2);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        for (const RunRecord::Track& track : run.tracks()) {
            if (track.approach != approach || track.lane != lane) continue;
            // The vertices run in time order, so the first and last bound the track. Each track
            // must have at least one.
            if (track.vertices.back().t < l.begin || track.vertices.front().t > l.end) continue;
            const double dash[] = {6, 3};
            // A count of 0 switches dashing off, which is needed because the dash of an earlier
            // right turn would otherwise stay set.
            cairo_set_dash(cr, dash, track.kind == analysis::Kind::right ? 2 : 0, 0);
            plots::setColour(cr, plots::ega(track.colour));
            bool first = true;
            for (const Vertex& v : track.vertices) {
                if (first)
                    cairo_move_to(cr, l.x(v.t), l.y(lane, v.d));
                else
                    cairo_line_to(cr, l.x(v.t), l.y(lane, v.d));
                first = false;
            }
            cairo_stroke(cr);
        }
        cairo_restore(cr);
        if (lane == 1) plots::drawBottomAxis(cr, p, x, timeTicks, "time (s)", plots::Grid::none);
    }
}

} // namespace pictures
