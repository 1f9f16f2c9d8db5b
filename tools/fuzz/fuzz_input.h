#pragma once

// The fuzzer's input as a sequence of drawing calls. Any byte string decodes to one: missing
// bytes read as zero, so every input is valid and every mutation stays meaningful.

#include <cstdint>
#include <span>
#include <vector>

namespace fuzz {

enum class Call : std::uint8_t {
    setcolor,
    setlinestyle,
    setfillstyle,
    line,
    fillpoly,
    fillellipse,
    bar,
    putpixel,
    // fillpoly in some colours, then again in black with the same line style: what was black
    // under it must be black again, and nothing beside it may change.
    refill,
};

struct Op {
    Call call = Call::setcolor;
    // The call's int arguments in order (coordinates, colours, styles, numpoints), any value.
    int a = 0, b = 0, c = 0, d = 0;
    // fillpoly and refill: the points, any int coordinates (the graphics API gets them as
    // 16-bit values).
    std::vector<int> points;
};

inline constexpr std::size_t maxOps = 64;
inline constexpr std::size_t maxPoints = 40; // past the rasteriser's 32 inline edges

std::vector<Op> decode(std::span<const std::uint8_t> data);

} // namespace fuzz
