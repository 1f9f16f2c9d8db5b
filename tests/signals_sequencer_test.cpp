#include "signals/signals.h"

#include "model/signals.h"
#include "platform/headless_rig.h"
#include "platform/instrumentation.h"
#include "platform/platform.h"
#include "platform/runtime.h"
#include "shell/shell.h"
#include "support/headless_fixture.h"
#include "support/lamps.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

namespace {

using testing_support::axisShows;

using model::Groups;
using model::phases;

std::string text(const Groups& g) {
    std::ostringstream out;
    out << g[0] << " " << g[1] << " " << g[2] << " | " << g[3] << " " << g[4] << " " << g[5];
    return out.str();
}

Groups current() {
    return {west_to_north, west_to_east,   west_to_south,
            south_to_west, south_to_north, south_to_east};
}

void set(const Groups& g) {
    west_to_north = g[0];
    west_to_east = g[1];
    west_to_south = g[2];
    south_to_west = g[3];
    south_to_north = g[4];
    south_to_east = g[5];
}

// The groups of axis 1 (the first three) or axis 2 differ.
bool axisChanged(const Groups& a, const Groups& b, int axis) {
    const std::size_t first = axis == 1 ? 0 : 3;
    return a[first] != b[first] || a[first + 1] != b[first + 1] || a[first + 2] != b[first + 2];
}

::testing::AssertionResult lampsShowGroups(const platform::Screen& screen) {
    const Groups g = current();
    auto one = axisShows(screen, 1, g[0], g[1], g[2]);
    if (!one) return one;
    return axisShows(screen, 2, g[3], g[4], g[5]);
}

constexpr std::time_t start = 100000;

// Polls one at a time and reports which axes were redrawn: a marked pixel of each axis shows
// whether its lamps were painted again; marks that were not painted over are restored.
class Sequencer : public testing_support::HeadlessTest {
protected:
    Sequencer() : HeadlessTest(start) {}

    void begin(const Groups& g, std::time_t phaseStart) {
        set(g);
        time1 = phaseStart;
        clock().set(phaseStart);
        drawLights(1, g[0], g[1], g[2]);
        drawLights(2, g[3], g[4], g[5]);
    }

    struct Poll {
        bool axis1 = false, axis2 = false;
        long bars = 0;
    };

    Poll poll() {
        constexpr std::uint8_t mark = 9;
        const auto l1 = model::lampAt(1, 0, 0, 0), l2 = model::lampAt(2, 0, 0, 0);
        const std::uint8_t was1 = screen().at(l1.x, l1.y), was2 = screen().at(l2.x, l2.y);
        screen().at(l1.x, l1.y) = mark;
        screen().at(l2.x, l2.y) = mark;
        const long bars = platform::callCounts().bar;
        lights();
        Poll p;
        p.bars = platform::callCounts().bar - bars;
        p.axis1 = screen().at(l1.x, l1.y) != mark;
        p.axis2 = screen().at(l2.x, l2.y) != mark;
        if (!p.axis1) screen().at(l1.x, l1.y) = was1;
        if (!p.axis2) screen().at(l2.x, l2.y) = was2;
        return p;
    }

    // Sets the clock to `seconds` and `ms` milliseconds.
    void at(std::time_t seconds, unsigned ms = 0) {
        clock().set(seconds);
        constexpr std::int64_t second = 1'000'000;
        const std::int64_t fraction = (clock().elapsed().count() % second + second) % second;
        if (fraction != 0)
            dos::delay(static_cast<unsigned>((second - fraction) / 1000)); // whole ms
        clock().set(seconds);
        dos::delay(ms);
    }
};

// Two whole cycles polled every 100 ms from phase 1: the phases in order with their
// durations, at most one change a poll, each axis redrawn exactly when one of its groups
// changes, and the lamps showing the groups after every poll.
TEST_F(Sequencer, TwoCyclesByTheClock) {
    begin(phases[0].groups, start);
    std::vector<std::time_t> changes;
    for (int poll100ms = 1; poll100ms <= 2 * 560 + 5; ++poll100ms) {
        dos::delay(100);
        const Groups before = current();
        const Poll p = poll();
        const Groups after = current();
        ASSERT_TRUE(lampsShowGroups(screen())) << "at " << dos::time(nullptr);
        const bool axis1Changed = axisChanged(before, after, 1);
        const bool axis2Changed = axisChanged(before, after, 2);
        EXPECT_EQ(p.axis1, axis1Changed)
            << "at " << dos::time(nullptr) << " " << text(before) << " -> " << text(after);
        EXPECT_EQ(p.axis2, axis2Changed)
            << "at " << dos::time(nullptr) << " " << text(before) << " -> " << text(after);
        EXPECT_EQ(p.bars, 18 * (int{p.axis1} + int{p.axis2}));
        EXPECT_EQ(time2, dos::time(nullptr));
        if (before == after) continue;
        const std::size_t n = changes.size();
        EXPECT_EQ(after, phases[(n + 1) % 12].groups) << "change " << n;
        EXPECT_EQ(time1, dos::time(nullptr)) << "a change reads the clock afresh";
        changes.push_back(time1);
    }
    ASSERT_EQ(changes.size(), 24u);
    std::time_t previous = start;
    for (std::size_t n = 0; n < changes.size(); ++n) {
        EXPECT_EQ(changes[n] - previous, phases[n % 12].seconds) << "phase " << n % 12 + 1;
        previous = changes[n];
    }
    EXPECT_EQ(changes[11] - start, 56);
}

// Every phase lasts its full duration: one millisecond short of it nothing changes.
TEST_F(Sequencer, EachPhaseEndsAtItsDurationNotBefore) {
    for (std::size_t i = 0; i < phases.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "phase " << i + 1);
        const std::time_t t = start + 1000 * static_cast<std::time_t>(i);
        begin(phases[i].groups, t);
        at(t + phases[i].seconds - 1, 999);
        Poll p = poll();
        EXPECT_EQ(current(), phases[i].groups);
        EXPECT_EQ(time2, t + phases[i].seconds - 1);
        EXPECT_EQ(p.bars, 0);
        EXPECT_EQ(time1, t);
        at(t + phases[i].seconds);
        p = poll();
        EXPECT_EQ(current(), phases[(i + 1) % 12].groups);
        EXPECT_EQ(time1, t + phases[i].seconds);
    }
}

// Phase 6: west_to_south stays green while south_to_west goes from red and amber to green;
// only axis 2 is drawn again.
TEST_F(Sequencer, PhaseSixRedrawsOnlyAxisTwo) {
    begin(phases[5].groups, start);
    at(start + 1);
    Poll p = poll();
    EXPECT_EQ(current(), phases[5].groups) << "1 s into a 2 s phase";
    at(start + 2);
    p = poll();
    EXPECT_EQ(west_to_south, 2);
    EXPECT_EQ(south_to_west, 2);
    EXPECT_FALSE(p.axis1);
    EXPECT_TRUE(p.axis2);
    EXPECT_EQ(p.bars, 18);
    EXPECT_TRUE(lampsShowGroups(screen()));
}

TEST_F(Sequencer, ClockJumpForwardEndsOnePhaseOnly) {
    begin(phases[0].groups, start);
    at(start + 100);
    poll();
    EXPECT_EQ(current(), phases[1].groups);
    EXPECT_EQ(time1, start + 100);
    poll();
    EXPECT_EQ(current(), phases[1].groups);
    at(start + 101, 999);
    poll();
    EXPECT_EQ(current(), phases[1].groups) << "the new phase lasts its 2 s from the jump";
    at(start + 102);
    poll();
    EXPECT_EQ(current(), phases[2].groups);
}

TEST_F(Sequencer, ClockSetBackWaitsForTheFullDurationAgain) {
    begin(phases[0].groups, start);
    for (const std::time_t t : {start - 50, start - 1, start + 9}) {
        at(t, 500);
        const Poll p = poll();
        EXPECT_EQ(current(), phases[0].groups) << "at " << t;
        EXPECT_EQ(p.bars, 0);
    }
    at(start + 10);
    poll();
    EXPECT_EQ(current(), phases[1].groups);
}

TEST_F(Sequencer, NoLeadingGroupLitOnlyUpdatesTime2) {
    for (const Groups& g :
         {Groups{-1, -1, -1, -1, -1, -1}, Groups{0, 0, 2, 0, 0, 2}, Groups{4, 4, 1, 4, 4, 1}}) {
        begin(g, start);
        at(start + 1000);
        const Poll p = poll();
        EXPECT_EQ(current(), g);
        EXPECT_EQ(time1, start);
        EXPECT_EQ(time2, start + 1000);
        EXPECT_EQ(p.bars, 0);
    }
}

// Runs the whole program on a headless screen from `startSeconds` until the virtual clock has
// passed `seconds` more, calling `each` at every frame boundary.
template <typename Each> void runProgram(std::time_t startSeconds, int seconds, Each each) {
    auto rig = platform::installHeadless(startSeconds);
    resetSystemState();
    platform::setFrameObserver([&] {
        each(rig);
        if (dos::time(nullptr) >= startSeconds + seconds && !rig.display.keyWaiting())
            rig.display.pressKey();
    });
    EXPECT_EQ(crossingMain(), 0);
}

// Phase 1 counts from the clock reading start-up stores in time1.
TEST(SequencerInProgram, FirstPhaseCountsFromStartUp) {
    constexpr std::time_t begin = 777;
    Groups previous{};
    std::time_t previousPoll = 0;
    bool seen = false;
    runProgram(begin, 11, [&](platform::HeadlessRig&) {
        if (platform::callCounts().frames == 1) {
            EXPECT_EQ(time1, begin);
            EXPECT_EQ(current(), phases[0].groups);
        } else if (!seen && current() != phases[0].groups) {
            seen = true;
            EXPECT_EQ(current(), phases[1].groups);
            EXPECT_EQ(time2, begin + 10);
            EXPECT_EQ(time1, begin + 10);
            EXPECT_EQ(previous, phases[0].groups);
            EXPECT_EQ(previousPoll, begin + 9);
        }
        previous = current();
        previousPoll = time2;
    });
    EXPECT_TRUE(seen);
}

// The clock readings are the run time's full time_t: a cycle that runs across 2^31 seconds
// (January 2038), where a 32-bit reading would wrap and stop the signals for good, goes on.
// With the cars running, the lamps show the groups at every frame boundary.
TEST(SequencerInProgram, CycleRunsAcrossTheYear2038WrapWithLampsShowingTheGroups) {
    static_assert(sizeof(time1) >= 8 && sizeof(time2) >= 8 && std::is_signed_v<decltype(time1)>);
    constexpr std::time_t wrap = std::time_t{1} << 31;
    constexpr std::time_t begin = wrap - 20;
    std::vector<std::time_t> changes;
    Groups previous = phases[0].groups;
    long boundaries = 0;
    runProgram(begin, 60, [&](platform::HeadlessRig&) {
        ++boundaries;
        ASSERT_TRUE(lampsShowGroups(platform::screen())) << "frame boundary " << boundaries;
        if (current() == previous) return;
        EXPECT_EQ(current(), phases[(changes.size() + 1) % 12].groups);
        changes.push_back(time1);
        previous = current();
    });
    ASSERT_EQ(changes.size(), 12u);
    std::time_t last = begin;
    for (std::size_t n = 0; n < changes.size(); ++n) {
        EXPECT_EQ(changes[n] - last, phases[n].seconds) << "phase " << n + 1;
        last = changes[n];
    }
    EXPECT_GT(changes.back(), wrap);
}

} // namespace
