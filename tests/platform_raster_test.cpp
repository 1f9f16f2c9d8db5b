#include "platform/raster.h"

#include <gtest/gtest.h>

namespace {
using namespace platform;
using namespace platform::raster;

TEST(Raster, Placeholder) {
    Screen s;
    drawLine(s, {0, 0}, {3, 0}, Pen{});
    EXPECT_EQ(s.at(3, 0), 15);
}
} // namespace
