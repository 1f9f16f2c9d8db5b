#pragma once

#include "platform/screen.h"

#include <cstdint>
#include <vector>

namespace icon {

// A square picture of palette indices, row by row from the top-left.
struct IndexedImage {
    int side = 0;
    std::vector<std::uint8_t> pixels;

    std::uint8_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y * side + x)]; }
};

// The square of `side` pixels whose top-left corner is (left, top). Precondition: it lies on
// the screen.
IndexedImage crop(const platform::Screen& screen, int left, int top, int side);

// `image` shrunk to `side` pixels (at most image.side) without mixing colours, so that edges
// stay hard: each new pixel covers a block of source pixels and takes the colour most of the
// block shows other than black, when that colour covers at least a quarter of the block, and
// black otherwise. Thin lines and small lamps survive where plain sampling would drop them.
IndexedImage shrink(const IndexedImage& image, int side);

} // namespace icon
