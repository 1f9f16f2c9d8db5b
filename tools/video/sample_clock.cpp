#include "sample_clock.h"

#include "encoder.h"

#include <algorithm>

namespace video {

namespace {

// Samples at times before `at`: n / 60 s < at for n = 0 ... ceil(60 at) - 1.
std::int64_t samplesUntil(platform::Micros at) {
    constexpr std::int64_t microsPerSecond = 1'000'000;
    const std::int64_t scaled = std::max<std::int64_t>(at.count(), 0) * framesPerSecond;
    return (scaled + microsPerSecond - 1) / microsPerSecond;
}

} // namespace

int SampleClock::samplesBefore(platform::Micros at) {
    const std::int64_t until = samplesUntil(at);
    const std::int64_t count = std::max<std::int64_t>(until - taken_, 0);
    taken_ = std::max(taken_, until);
    return static_cast<int>(count);
}

std::int64_t frameCount(platform::Micros duration) { return samplesUntil(duration) + 1; }

} // namespace video
