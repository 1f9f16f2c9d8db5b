#pragma once

// Scripting the random source so that the program's draws come out as a test wants them.

namespace testing_support {

// The smallest rand() result r with r * n / 32768 == value: with r scripted, random(n)
// returns value.
constexpr int drawOf(int value, int n) { return (value * 32768 + n - 1) / n; }

} // namespace testing_support
