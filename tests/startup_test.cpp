/*
 * Pins the constant maxCars at 30 in one check.
 */
#include "shell/shell.h"

#include <gtest/gtest.h>

namespace {
TEST(Startup, Placeholder) { EXPECT_EQ(maxCars, 30); }
} // namespace
