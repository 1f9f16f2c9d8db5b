#include "biili.h"

#include "geometry/polar.h"
#include "platform/graphics.h"
#include "signals/signals.h"

#include <array>

namespace {

constexpr int probeDistance = 17;
constexpr int holdFrames = 20;

enum class Kind { left, straight, right };

// Which coordinate must stay 17 px inside the screen on the exit side for the probe to be read.
enum class ProbeLimit { top, left, bottom, right };

struct Movement {
    int dir1, dir2;
    Kind kind;
    ProbeLimit limit;
    int* group;
    int stopX, stopY;
};

const std::array<Movement, 12> movements{{
    {1, 4, Kind::left, ProbeLimit::top, &west_to_north, 211, 240},
    {2, 1, Kind::left, ProbeLimit::left, &south_to_west, 320, 342},
    {3, 2, Kind::left, ProbeLimit::bottom, &west_to_north, 429, 240},
    {4, 3, Kind::left, ProbeLimit::right, &south_to_west, 320, 138},
    {1, 3, Kind::straight, ProbeLimit::right, &west_to_east, 211, 290},
    {2, 4, Kind::straight, ProbeLimit::top, &south_to_north, 377, 342},
    {3, 1, Kind::straight, ProbeLimit::left, &west_to_east, 429, 190},
    {4, 2, Kind::straight, ProbeLimit::bottom, &south_to_north, 263, 138},
    {1, 2, Kind::right, ProbeLimit::bottom, &west_to_south, 211, 290},
    {2, 3, Kind::right, ProbeLimit::right, &south_to_east, 377, 342},
    {3, 4, Kind::right, ProbeLimit::top, &west_to_south, 429, 190},
    {4, 1, Kind::right, ProbeLimit::left, &south_to_east, 263, 138},
}};

bool probeReadable(ProbeLimit limit, int x, int y) {
    switch (limit) {
    case ProbeLimit::top: return y - probeDistance > 0;
    case ProbeLimit::left: return x - probeDistance > 0;
    case ProbeLimit::bottom: return y + probeDistance < 480;
    case ProbeLimit::right: return x + probeDistance < 640;
    }
    return false;
}

// Straight-on cars probe along their entry axis, which is their constant heading.
void straightProbe(int dir1, int x, int y, int& px, int& py) {
    px = x;
    py = y;
    switch (dir1) {
    case 1: px = x + probeDistance; break;
    case 2: py = y - probeDistance; break;
    case 3: px = x - probeDistance; break;
    default: py = y + probeDistance; break;
    }
}

} // namespace

bool biili::isMoving() {
    for (const Movement& m : movements) {
        if (m.dir1 != dir1 || m.dir2 != dir2) continue;
        bool heldByProbe = false;
        if (probeReadable(m.limit, origoX, origoY)) {
            int px = 0, py = 0;
            if (m.kind == Kind::straight) {
                straightProbe(dir1, origoX, origoY, px, py);
            } else {
                px = calcX(origoX, angle, probeDistance);
                py = calcY(origoY, angle, probeDistance);
            }
            heldByProbe = getpixel(px, py) != BLACK;
        }
        // Kept: any stage; the east left-turner's first arc step rounds it back onto its stop
        // line, where its signal holds it again.
        const bool heldBySignal =
            !heldByProbe && *m.group < 2 && origoX == m.stopX && origoY == m.stopY;
        if (!heldByProbe && !heldBySignal) return true;
        // A straight-on car held only by its signal tries again in the very next frame.
        if (m.kind != Kind::straight || heldByProbe) moveAgain = holdFrames;
        return false;
    }
    return true; // no movement has equal sides; admission never leaves one
}
