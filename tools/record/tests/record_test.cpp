#include <gtest/gtest.h>
TEST(Record, Placeholder) {}
