/*
 * Opens graphics from a reset system state before a test and counts a screen's non-zero pixels.
 */
#include "support/headless_fixture.h"

#include "shell/shell.h"

#include <algorithm>

namespace testing_support {

void HeadlessTest::SetUp() {
    resetSystemState();
    int driver = DETECT, mode = 0;
    initgraph(&driver, &mode, "");
    // A fatal failure here makes GoogleTest skip the test body.
    ASSERT_EQ(graphresult(), grOk);
}

long litPixels(const platform::Screen& screen) {
    return static_cast<long>(std::count_if(screen.pixels.begin(), screen.pixels.end(),
                                           [](std::uint8_t p) { return p != 0; }));
}

} // namespace testing_support
