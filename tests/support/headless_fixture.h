#pragma once

#include "platform/graphics.h"
#include "platform/headless_display.h"
#include "platform/headless_rig.h"
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>

namespace testing_support {

// Graphics open on a fresh headless screen whose virtual clock reads `start` seconds, the
// system's state as a fresh process has it.
class HeadlessTest : public ::testing::Test {
protected:
    explicit HeadlessTest(std::time_t start = 1000) : rig_(platform::installHeadless(start)) {}
    void SetUp() override;
    void TearDown() override { closegraph(); }

    platform::HeadlessDisplay& display() { return rig_.display; }
    platform::VirtualClock& clock() { return rig_.clock; }
    platform::Screen& screen() { return platform::screen(); }

private:
    platform::HeadlessRig rig_;
};

// Number of non-black pixels on the screen.
long litPixels(const platform::Screen& screen);

} // namespace testing_support
