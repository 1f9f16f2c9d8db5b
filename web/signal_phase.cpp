#include "signal_phase.h"

namespace page {

namespace {

// The four signal stages in cycle order; each leading group runs red and amber (1), green (2)
// and amber (3), so stage s, state v is phase 3 s + v - 1, except that the west-east left
// turns' red and amber closes the cycle as phase 12.
int phaseOfStage(int stage, int state) {
    if (state < 1 || state > 3) return 0;
    if (stage == 0 && state == 1) return 12;
    return 3 * stage + state - 1;
}

} // namespace

int phaseOf(const analysis::SignalGroups& g) {
    if (g.west_to_north > 0) return phaseOfStage(0, g.west_to_north);
    if (g.west_to_east > 0) return phaseOfStage(1, g.west_to_east);
    if (g.south_to_west > 0) return phaseOfStage(2, g.south_to_west);
    if (g.south_to_north > 0) return phaseOfStage(3, g.south_to_north);
    return 0;
}

int phaseSeconds(int phase) { return phase % 3 == 1 ? 10 : 2; }

} // namespace page
