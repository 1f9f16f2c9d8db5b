/*
 * Exercises the DOS-style runtime calls against a headless platform: pseudo-random draws, keyboard
 * polling, virtual time and console text. Tests set up the input side through the platform (a
 * script of draws, pressed keys, a clock setting) and then read the result back through the dos
 * functions. That state is reached through global functions, so the random tests install a new
 * headless platform before drawing, while the keyboard and clock tests rely on their fixture.
 */
#include "platform/runtime.h"

#include "platform/console.h"
#include "platform/headless_rig.h"
#include "platform/instrumentation.h"
#include "platform/platform.h"
#include "support/headless_fixture.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>

namespace {

TEST(Random, ClassicSequence) {
    platform::installHeadless(0);
    constexpr std::array<int, 5> first{346, 130, 10982, 1090, 11656};
    for (int expected : first)
        EXPECT_EQ(dos::rand(), expected) << "unseeded, as after srand(1)";
    // Seeding with 7 first moves the generator elsewhere, so the second loop passes only if
    // srand(1) really restarts the sequence.
    dos::srand(7);
    dos::srand(1);
    for (int expected : first)
        EXPECT_EQ(dos::rand(), expected) << "srand(1)";
}

// The expected value is r * n / 32768, truncated. Pairs straddle the steps: 2520 * 13 = 32760
// gives 0, 2521 * 13 = 32773 gives 1. The product needs more than 16 bits: 32767 * 2000 =
// 65534000, which gives 1999.
TEST(Random, ScaledInThirtyTwoBits) {
    struct Case {
        int r, n, expected;
    };
    constexpr std::array<Case, 11> cases{{{0, 4, 0},
                                          {8191, 4, 0},
                                          {8192, 4, 1},
                                          {32767, 4, 3},
                                          {2520, 13, 0},
                                          {2521, 13, 1},
                                          {32767, 13, 12},
                                          {16, 2000, 0},
                                          {17, 2000, 1},
                                          {16384, 2000, 1000},
                                          {32767, 2000, 1999}}};
    platform::installHeadless(0);
    for (const Case& c : cases) {
        // One scripted value per case, used up by the one random call below, so no value carries
        // over to the next case.
        const std::array<int, 1> r{c.r};
        platform::randomSource().script(r);
        EXPECT_EQ(dos::random(c.n), c.expected) << c.r << " * " << c.n;
    }
}

TEST(Random, ScriptedResultsComeFirstAndLeaveTheGeneratorAlone) {
    platform::installHeadless(0);
    const std::array<int, 2> script{5, 32767};
    platform::randomSource().script(script);
    dos::srand(1); // seeding keeps the script
    EXPECT_EQ(dos::rand(), 5);
    EXPECT_EQ(platform::randomSource().scriptLeft(), 1u);
    EXPECT_EQ(dos::rand(), 32767);
    // 346 and 130 open the srand(1) sequence, so the two scripted draws did not advance the
    // generator.
    EXPECT_EQ(dos::rand(), 346);
    EXPECT_EQ(dos::rand(), 130);
}

class Keyboard : public testing_support::HeadlessTest {};

TEST_F(Keyboard, KbhitNeverConsumesGetchTakes) {
    EXPECT_EQ(dos::kbhit(), 0);
    display().pressKey('a');
    display().pressKey('b');
    EXPECT_NE(dos::kbhit(), 0);
    // Polling twice with no getch between shows that the first poll left 'a' in the queue.
    EXPECT_NE(dos::kbhit(), 0);
    EXPECT_EQ(dos::getch(), 'a');
    EXPECT_NE(dos::kbhit(), 0);
    EXPECT_EQ(dos::getch(), 'b');
    EXPECT_EQ(dos::kbhit(), 0);
}

TEST_F(Keyboard, EveryKbhitIsAFrameBoundary) {
    int seen = 0;
    platform::setFrameObserver([&] { ++seen; });
    for (int i = 0; i < 3; ++i)
        dos::kbhit();
    EXPECT_EQ(seen, 3);
    EXPECT_EQ(platform::callCounts().frames, 3);
    // Boundaries enclose frames, so three of them complete two.
    EXPECT_EQ(display().framesDone(), 2) << "the first boundary comes before the first frame";
}

class VirtualTime : public testing_support::HeadlessTest {
protected:
    VirtualTime() : HeadlessTest(5000) {}
};

TEST_F(VirtualTime, AdvancesOnlyByWhatIsCharged) {
    std::time_t stored = 0;
    EXPECT_EQ(dos::time(&stored), 5000);
    EXPECT_EQ(stored, 5000);
    dos::delay(999);
    EXPECT_EQ(dos::time(nullptr), 5000);
    // 999 ms stays within second 5000; this last millisecond completes the second and the reading
    // becomes 5001.
    dos::delay(1);
    EXPECT_EQ(dos::time(nullptr), 5001);
    EXPECT_EQ(clock().elapsed().count(), 1'000'000);
    for (int i = 0; i < 100; ++i)
        dos::kbhit(); // a boundary charges nothing
    EXPECT_EQ(clock().elapsed().count(), 1'000'000);
    EXPECT_EQ(dos::difftime(5003, 5001), 2.0);
    EXPECT_EQ(dos::difftime(5001, 5003), -2.0);
}

TEST_F(VirtualTime, SetMovesEitherWayAndKeepsTheFraction) {
    dos::delay(300);
    // The targets go forward, back and below zero. At -7 with 0.3 s kept the clock stands at -6.7
    // and must still read -7, so the seconds are floored, not truncated toward zero.
    for (const std::time_t target : {std::time_t{5100}, std::time_t{5050}, std::time_t{4990},
                                     std::time_t{3}, std::time_t{-7}, std::time_t{5000}}) {
        clock().set(target);
        EXPECT_EQ(dos::time(nullptr), target);
        dos::delay(699);
        EXPECT_EQ(dos::time(nullptr), target) << "0.999 s past " << target;
        dos::delay(1);
        EXPECT_EQ(dos::time(nullptr), target + 1) << "1 s past " << target;
        // Restores the 0.3 s fraction for the next target; without it the 699 ms step would reach
        // 0.699, not 0.999.
        dos::delay(300);
    }
}

TEST(Console, CputsWritesTheTextAsIs) {
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    platform::console::redirect(file);
    dos::cputs("Graffat ei toimi...\n");
    dos::cputs("\nPaina jotain!");
    platform::console::redirect(nullptr);
    // A stream opened for update needs a repositioning call between writing and reading; this also
    // returns to the start.
    std::rewind(file);
    std::array<char, 64> buffer{};
    const std::size_t n = std::fread(buffer.data(), 1, buffer.size(), file);
    std::fclose(file);
    EXPECT_EQ(std::string(buffer.data(), n), "Graffat ei toimi...\n\nPaina jotain!");
}

} // namespace
