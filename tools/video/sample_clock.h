#pragma once

#include "platform/clock.h"

#include <cstdint>

namespace video {

// The video's own clock: a sample every 1/60 s of simulated time from the start of the run.
// The screen of a frame boundary stands from that boundary until the next one, so a sample
// shows the screen of the last boundary at or before it; after the run one more frame shows
// the final screen. A run of duration D therefore gives ceil(60 D) + 1 frames.
class SampleClock {
public:
    // At a boundary at `at` (times never decrease): the samples since the last boundary and
    // before `at`, which show the screen of the last boundary.
    int samplesBefore(platform::Micros at);
    std::int64_t taken() const { return taken_; }

private:
    std::int64_t taken_ = 0;
};

// Frames of the video of a run that lasted `duration`.
std::int64_t frameCount(platform::Micros duration);

} // namespace video
