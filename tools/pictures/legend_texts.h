#pragma once

#include "plots/colours.h"
#include "plots/legend.h"

#include <string_view>
#include <vector>

namespace pictures {

// What a signal group governs, as a person names it: "west–east left turns".
std::string_view groupTitle(int group);

// The lamp colours of a signal state (red, red and amber, green, amber), as the lamps on the
// screen show them; red and amber as red over amber.
plots::Swatch stateSwatch(int state);
// Fills the box (x, y, w, h) in the colours of a signal state.
void fillState(cairo_t* cr, int state, double x, double y, double w, double h);
// The four states with their names.
std::vector<plots::LegendEntry> stateLegend();

} // namespace pictures
