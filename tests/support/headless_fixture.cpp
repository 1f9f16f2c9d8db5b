#include "support/headless_fixture.h"

#include "cars/biili.h"
#include "shell/shell.h"
#include "signals/signals.h"

#include <algorithm>

namespace testing_support {

void HeadlessTest::SetUp() {
    resetSystemGlobals();
    int driver = DETECT, mode = 0;
    initgraph(&driver, &mode, "");
    ASSERT_EQ(graphresult(), grOk);
}

void resetSystemGlobals() {
    west_to_north = west_to_east = west_to_south = 0;
    south_to_west = south_to_north = south_to_east = 0;
    time1 = time2 = 0;
    for (auto& lanes : queue)
        lanes[0] = lanes[1] = 0;
    qWait = 0;
}

long litPixels(const platform::Screen& screen) {
    return static_cast<long>(std::count_if(screen.pixels.begin(), screen.pixels.end(),
                                           [](std::uint8_t p) { return p != 0; }));
}

} // namespace testing_support
