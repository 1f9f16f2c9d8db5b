/*
 * Gives the charts one shared wording for the signal groups and one shared set of colours for the
 * signal states. A legend gets its swatches through stateSwatch and a bar is painted by fillState;
 * the two choose colours separately, so a change to one state has to be made in both.
 */
#include "legend_texts.h"

#include "analysis/crossing.h"

#include <array>

namespace pictures {

namespace {

// The lit lamps of the screen: red 12, amber 14, green 10.
constexpr plots::Colour red = plots::ega(12);
constexpr plots::Colour amber = plots::ega(14);
constexpr plots::Colour green = plots::ega(10);

} // namespace

// The titles are indexed by group number, so their order must follow that numbering. The views
// point at string literals and stay valid after the call.
std::string_view groupTitle(int group) {
    static constexpr std::array<std::string_view, analysis::groupCount> titles = {
        "west–east left turns",   "west–east straight on",   "west–east right turns",
        "south–north left turns", "south–north straight on", "south–north right turns"};
    return group >= 0 && group < analysis::groupCount ? titles[static_cast<std::size_t>(group)]
                                                      : "?";
}

// Red is the default, covering -1 and 0 as well as values above 3.
plots::Swatch stateSwatch(int state) {
    switch (state) {
    case 1: return plots::Swatch::split(red, amber);
    case 2: return plots::Swatch::box(green);
    case 3: return plots::Swatch::box(amber);
    default: return plots::Swatch::box(red);
    }
}

void fillState(cairo_t* cr, int state, double x, double y, double w, double h) {
    if (state == 1) {
        plots::setColour(cr, red);
        cairo_rectangle(cr, x, y, w, h / 2);
        cairo_fill(cr);
        plots::setColour(cr, amber);
        // The lower part takes h - h / 2, so the two parts together fill the box's full height.
        cairo_rectangle(cr, x, y + h / 2, w, h - h / 2);
        cairo_fill(cr);
        return;
    }
    plots::setColour(cr, state == 2 ? green : state == 3 ? amber : red);
    cairo_rectangle(cr, x, y, w, h);
    cairo_fill(cr);
}

std::vector<plots::LegendEntry> stateLegend() {
    return {{stateSwatch(-1), "red"},
            {stateSwatch(1), "red and amber"},
            {stateSwatch(2), "green"},
            {stateSwatch(3), "amber"}};
}

} // namespace pictures
