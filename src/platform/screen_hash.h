#pragma once

#include "screen.h"

#include <cstdint>
#include <string>

namespace platform {

// 64-bit FNV-1a over the 640 x 480 palette indices, row by row: the identity of a frame.
constexpr std::uint64_t frameHash(const Screen& screen) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (const std::uint8_t p : screen.pixels) {
        h ^= p;
        h *= 0x100000001b3ull;
    }
    return h;
}

// The hash as 16 lower-case hex digits.
std::string frameHashText(std::uint64_t hash);

} // namespace platform
