#pragma once

#include "analysis/frame_sample.h"

namespace page {

// The phase of the 56 s cycle, 1 to 12, that the groups stand in; 0 if none (which the cycle
// never reaches). The phase is not stored anywhere: it follows from the one leading group
// (west_to_north, west_to_east, south_to_west, south_to_north) that is not red, and its state.
int phaseOf(const analysis::SignalGroups& groups);

// How long a phase lasts, in seconds: 10 while its leading group is green, else 2.
int phaseSeconds(int phase);

} // namespace page
