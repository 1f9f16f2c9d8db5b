#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace platform {

inline constexpr int screenWidth = 640;
inline constexpr int screenHeight = 480;

// The 640 x 480 drawing surface: one palette index (0..15) per pixel, row by row from the
// top-left. Owned by the platform context; drawing and back ends only borrow it.
struct Screen {
    std::array<std::uint8_t, screenWidth * screenHeight> pixels{};

    static constexpr bool contains(int x, int y) {
        return x >= 0 && x < screenWidth && y >= 0 && y < screenHeight;
    }
    // Precondition: contains(x, y).
    std::uint8_t& at(int x, int y) { return pixels[static_cast<std::size_t>(y) * screenWidth + x]; }
    std::uint8_t at(int x, int y) const {
        return pixels[static_cast<std::size_t>(y) * screenWidth + x];
    }
    std::span<std::uint8_t, screenWidth> row(int y) {
        return std::span<std::uint8_t, screenWidth>(pixels.data() + y * screenWidth, screenWidth);
    }
    void clear() { pixels.fill(0); }
};

} // namespace platform
