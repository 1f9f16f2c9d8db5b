// How the tools read numbers: plain decimal, in range, or a usage error.

#include "command_line/command_line.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

using command_line::decimal;
using command_line::microseconds;

TEST(Numbers, DecimalOnly) {
    EXPECT_EQ(decimal("010"), 10) << "not octal";
    EXPECT_EQ(decimal("-5"), -5);
    // The largest 64-bit value; the list below holds the number one above it, which must be
    // refused and not wrap.
    EXPECT_EQ(decimal("9223372036854775807"), INT64_MAX);
    for (const char* bad :
         {"", "0x10", "1e3", "+1", " 1", "1 ", "9223372036854775808", "nan", "1.0"})
        EXPECT_EQ(decimal(bad), std::nullopt) << bad;
}

TEST(Numbers, SecondsExactToTheMicrosecond) {
    EXPECT_EQ(microseconds("125"), 125'000'000);
    EXPECT_EQ(microseconds("0.5"), 500'000);
    EXPECT_EQ(microseconds("010.000001"), 10'000'001);
    // The most whole seconds that fit, INT64_MAX / 1,000,000; the next line adds the 775,807
    // microseconds still left.
    EXPECT_EQ(microseconds("9223372036854"), 9'223'372'036'854'000'000);
    EXPECT_EQ(microseconds("9223372036854.775807"), INT64_MAX);
    // The two longest numbers fail at different checks: 9223372036854.775808 is one microsecond
    // too many for the sum, while 9223372036855 already exceeds the bound on whole seconds.
    for (const char* bad : {"", ".5", "1.", "1.0000001", "-1", "1e13", "9.3e12", "1e300", "nan",
                            "inf", "9223372036854.775808", "9223372036855", "1,5"})
        EXPECT_EQ(microseconds(bad), std::nullopt) << bad;
}

// What the validators say: the text as given and the range, no 300-digit limits.
TEST(Numbers, ValidatorsNameTheTextAndTheRange) {
    // The lower limit of 1 microsecond must appear as 0.000001, which also covers the zero
    // padding.
    std::string text = "1e13";
    EXPECT_EQ(command_line::seconds(1, 125'000'000)(text),
              "'1e13' is not a number of seconds (at most six decimals) from 0.000001 to 125");
    text = "4294967296";
    EXPECT_EQ(command_line::wholeNumber(0, 4294967295)(text),
              "'4294967296' is not a whole number from 0 to 4294967295");
    // An empty message means the text was accepted.
    text = "7";
    EXPECT_EQ(command_line::wholeNumber(0, 9)(text), "");
}

} // namespace
