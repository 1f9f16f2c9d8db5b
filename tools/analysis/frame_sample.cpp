/*
 * Copies the running simulation's globals and the view from loopView() into one self-contained
 * value, so that the measures can compare two boundaries after the globals have moved on.
 */
#include "frame_sample.h"

#include "cars/biili.h"
#include "signals/signals.h"

#include <algorithm>

namespace analysis {

FrameSample sampleFrame(std::int64_t frame, platform::Micros clock) {
    FrameSample s;
    s.frame = frame;
    s.clock = clock;
    const LoopView& view = loopView();
    s.lkm = view.lkm;
    s.qWait = qWait;
    s.signals = {west_to_north, west_to_east,   west_to_south,
                 south_to_west, south_to_north, south_to_east};
    for (int i = 0; i < 4; ++i)
        s.queue[i] = {queue[i][0], queue[i][1]};
    // Bounded by both containers; slots from carCount on keep their zero defaults.
    s.carCount = static_cast<int>(std::min(view.cars.size(), s.cars.size()));
    for (int i = 0; i < s.carCount; ++i) {
        const biili& c = view.cars[static_cast<std::size_t>(i)];
        // Filled by position: the order must stay that of CarSample's fields, since swapped int16
        // members would still compile.
        s.cars[static_cast<std::size_t>(i)] = {
            c.eta,   c.dir1, c.dir2,      c.vari,     c.origoX,   c.origoY,  c.angle,
            c.stage, c.rad,  c.moveAgain, c.sCounter, c.signal_r, c.signal_l};
    }
    return s;
}

} // namespace analysis
