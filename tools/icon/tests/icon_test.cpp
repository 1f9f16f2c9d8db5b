#include "icon_image.h"
#include "icon_png.h"

#include "platform/palette.h"
#include "support/decoders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using icon::IndexedImage;

IndexedImage image(int side, std::vector<std::uint8_t> pixels) { return {side, std::move(pixels)}; }

struct ShrinkCase {
    const char* name;
    IndexedImage from;
    int side;
    std::vector<std::uint8_t> expected;
};

void PrintTo(const ShrinkCase& c, std::ostream* os) { *os << c.name; }

class Shrink : public ::testing::TestWithParam<ShrinkCase> {};

TEST_P(Shrink, KeepsTheColourThatCoversAQuarterOfEachBlock) {
    const IndexedImage out = icon::shrink(GetParam().from, GetParam().side);
    EXPECT_EQ(out.side, GetParam().side);
    EXPECT_EQ(out.pixels, GetParam().expected);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Blocks, Shrink, ::testing::Values(
    ShrinkCase{"same_side_is_a_copy",
               image(2, {1, 2,
                         3, 0}), 2, {1, 2, 3, 0}},
    // 2 x 2 blocks: one pixel of four is enough; a tie goes to the lower index.
    ShrinkCase{"halved",
               image(4, {15, 0,  2, 4,
                          0, 0,  4, 2,
                          0, 0,  14, 14,
                          0, 0,  1, 14}), 2, {15, 2, 0, 14}},
    // 3 x 3 blocks: a line one pixel wide (3 of 9) stays, a lone dot (1 of 9) and two
    // pixels (8 < 9) go; the colour most of the block shows apart from black wins.
    ShrinkCase{"thirds",
               image(6, {0, 7, 0,  12, 0, 0,
                         0, 7, 0,   0, 0, 0,
                         0, 7, 0,   0, 0, 0,
                         5, 5, 0,   9, 9, 9,
                         0, 0, 0,   6, 6, 9,
                         0, 0, 0,   0, 0, 0}), 2, {7, 0, 0, 9}},
    // 5 into 2: blocks of 2 and 3 pixels, so the last column and row still count.
    ShrinkCase{"uneven",
               image(5, {0, 0,  0, 0, 3,
                         0, 0,  0, 0, 3,
                         0, 0,  0, 0, 0,
                         0, 0,  0, 0, 0,
                         0, 0,  0, 0, 10}), 2, {0, 3, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST(Crop, TakesTheSquareAtItsCorner) {
    auto screen = std::make_unique<platform::Screen>();
    screen->at(192, 112) = 4;
    screen->at(195, 114) = 9;
    screen->at(191, 112) = 15; // just outside
    screen->at(196, 112) = 15;
    const IndexedImage square = icon::crop(*screen, 192, 112, 4);
    ASSERT_EQ(square.side, 4);
    EXPECT_EQ(square.at(0, 0), 4);
    EXPECT_EQ(square.at(3, 2), 9);
    int lit = 0;
    for (const std::uint8_t p : square.pixels)
        lit += p != 0;
    EXPECT_EQ(lit, 2);
}

// The PNG shows exactly the palette colours of the indices: no blending anywhere.
TEST(IconPng, DecodesToThePaletteColours) {
    const auto path = std::filesystem::path(::testing::TempDir()) / "crossing-icon-test.png";
    IndexedImage pattern{48, std::vector<std::uint8_t>(48 * 48)};
    for (std::size_t i = 0; i < pattern.pixels.size(); ++i)
        pattern.pixels[i] = static_cast<std::uint8_t>((i / 48 + i % 48 / 3) % 16);
    icon::savePng(path, pattern);

    const auto png = testing_support::decodeRgbPng(path);
    ASSERT_TRUE(png.has_value());
    EXPECT_EQ(png->width, 48u);
    EXPECT_EQ(png->height, 48u);
    std::filesystem::remove(path);
    for (std::size_t i = 0; i < pattern.pixels.size(); ++i) {
        const platform::Rgb c = platform::egaPalette[pattern.pixels[i]];
        ASSERT_EQ(png->pixels[i].r, c.r) << i;
        ASSERT_EQ(png->pixels[i].g, c.g) << i;
        ASSERT_EQ(png->pixels[i].b, c.b) << i;
    }
}

} // namespace
