/*
 * Cuts a square out of a screen and reduces a square image by a vote on palette indices within
 * each block. Both results are stored row by row, so what crop returns can go straight into
 * shrink.
 */
#include "icon_image.h"

#include <array>

namespace icon {

IndexedImage crop(const platform::Screen& screen, int left, int top, int side) {
    IndexedImage image{side, std::vector<std::uint8_t>(static_cast<std::size_t>(side * side))};
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            image.pixels[static_cast<std::size_t>(y * side + x)] = screen.at(left + x, top + y);
    return image;
}

IndexedImage shrink(const IndexedImage& image, int side) {
    IndexedImage out{side, std::vector<std::uint8_t>(static_cast<std::size_t>(side * side))};
    // Block edges at whole source pixels: blocks differ in size by at most one pixel.
    const auto edge = [&](int i) { return i * image.side / side; };
    // Going from side 5 to 2, the edges are 0, 2 and 5. The last edge always equals image.side, so
    // no source row or column is lost.
    for (int oy = 0; oy < side; ++oy) {
        for (int ox = 0; ox < side; ++ox) {
            std::array<int, 16> count{};
            for (int y = edge(oy); y < edge(oy + 1); ++y)
                for (int x = edge(ox); x < edge(ox + 1); ++x)
                    ++count[image.at(x, y) & 15];
            std::size_t best = 1; // ties go to the lower palette index
            for (std::size_t c = 2; c < count.size(); ++c)
                if (count[c] > count[best]) best = c;
            // Multiplying by 4 avoids a rounded division: in a block of 9, a count of 3 passes (12
            // >= 9) and 2 fails (8 < 9).
            const int area = (edge(ox + 1) - edge(ox)) * (edge(oy + 1) - edge(oy));
            out.pixels[static_cast<std::size_t>(oy * side + ox)] =
                count[best] * 4 >= area && count[best] > 0 ? static_cast<std::uint8_t>(best) : 0;
        }
    }
    return out;
}

} // namespace icon
