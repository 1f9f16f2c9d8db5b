// The whole program, headless, over ten thousand frames of one seed, under the soak's checks
// at every frame boundary: the screen against the scenery and the cars, the lane counters, the
// trips and stops, the signal cycle.

#include "soak_run.h"

#include "analysis/frame_sample.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace {

// The start time of the virtual clock; its low 16 bits seed the random source.
constexpr std::uint32_t seed = 4242;
constexpr std::int64_t frames = 10000; // about 80 s of program time, more than one signal cycle
// A lane waits at most one signal cycle for its green; trips end at most about 1500 frames apart
// with this seed. A jam stops them for good.
constexpr std::int64_t longestGapWithoutTrips = 3000;

TEST(SeededRun, ScreenQueuesAndTripsStaySound) {
    soak::SoakOptions options;
    options.seed = seed;
    options.frames = frames;
    options.outDir = ::testing::TempDir() + "crossing-seeded-run";
    std::vector<std::int64_t> tripEnds; // frame of every respawn
    std::array<int, maxCars> lastEta{};
    options.eachFrame = [&](const analysis::FrameSample& sample) {
        for (int i = 0; i < sample.carCount; ++i) {
            const int eta = sample.cars[static_cast<std::size_t>(i)].eta;
            auto& last = lastEta[static_cast<std::size_t>(i)];
            if (sample.frame > 0 && last == 0 && eta != 0) tripEnds.push_back(sample.frame);
            last = eta;
        }
    };
    const soak::SoakResult result = soak::soakSeed(options);

    EXPECT_FALSE(result.failed) << result.message;
    EXPECT_EQ(result.framesRun, frames);
    // Trips keep completing, from the start of the run to its end.
    std::vector<std::int64_t> ends{0};
    ends.insert(ends.end(), tripEnds.begin(), tripEnds.end());
    ends.push_back(frames);
    std::int64_t gap = 0, gapEnd = 0;
    for (std::size_t k = 1; k < ends.size(); ++k)
        if (ends[k] - ends[k - 1] > gap) {
            gap = ends[k] - ends[k - 1];
            gapEnd = ends[k];
        }
    EXPECT_LT(gap, longestGapWithoutTrips) << "no trip ended in the frames up to " << gapEnd;
    EXPECT_GT(tripEnds.size(), 30u);
}

} // namespace
