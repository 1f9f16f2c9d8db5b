#pragma once

#include "screen.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace platform {

// Where the graphics operations have drawn on the platform's screen since the area was last
// cleared, in blocks of 64 columns by 8 rows: pixels outside it are as they were then. Coarse,
// so that marking costs a drawing operation next to nothing. For one reader that compares
// screens now and then (a recorder), which clears it after each look.
class DrawnArea {
public:
    static constexpr int blockWidth = 64;
    static constexpr int blockHeight = 8;
    static constexpr int blocksPerRow = screenWidth / blockWidth;
    static constexpr int bands = screenHeight / blockHeight;
    static_assert(blocksPerRow * blockWidth == screenWidth && blocksPerRow <= 16 &&
                  bands * blockHeight == screenHeight && bands <= 64);
    using Blocks = std::uint16_t; // bit b: columns b * blockWidth to (b + 1) * blockWidth - 1

    // The rectangle from (left, top) to (right, bottom), both included, any coordinates.
    void add(long long left, long long top, long long right, long long bottom) {
        if (left > right || top > bottom || right < 0 || bottom < 0 || left >= screenWidth ||
            top >= screenHeight)
            return;
        const int first = left < 0 ? 0 : static_cast<int>(left) / blockWidth;
        const int last =
            right >= screenWidth ? blocksPerRow - 1 : static_cast<int>(right) / blockWidth;
        const int fromBand = top < 0 ? 0 : static_cast<int>(top) / blockHeight;
        const int toBand =
            bottom >= screenHeight ? bands - 1 : static_cast<int>(bottom) / blockHeight;
        const std::uint64_t rows = (2ull << toBand) - (1ull << fromBand); // bit per band
        for (int b = first; b <= last; ++b)
            columns_[static_cast<std::size_t>(b)] |= rows;
    }
    void addAll() { columns_.fill(~0ull); }
    void clear() { columns_.fill(0); }
    // The blocks drawn on in rows band * blockHeight to (band + 1) * blockHeight - 1.
    Blocks band(int band) const {
        Blocks blocks = 0;
        for (std::size_t b = 0; b < columns_.size(); ++b)
            blocks = static_cast<Blocks>(blocks | ((columns_[b] >> band) & 1) << b);
        return blocks;
    }

private:
    std::array<std::uint64_t, blocksPerRow> columns_{}; // per column of blocks, bit per band
};

} // namespace platform
