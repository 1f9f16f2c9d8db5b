/*
 * Turns a frame hash into fixed-width text, keeping leading zeros.
 */
#include "screen_hash.h"

#include <array>

namespace platform {

std::string frameHashText(std::uint64_t hash) {
    constexpr std::array<char, 16> digits{'0', '1', '2', '3', '4', '5', '6', '7',
                                          '8', '9', 'a', 'b', 'c', 'd', 'e', 'f'};
    std::string text(16, '0');
    // Filled from the right, lowest four bits first: 0x2a gives fourteen zeros, then "2a".
    for (int i = 15; i >= 0; --i, hash >>= 4)
        text[static_cast<std::size_t>(i)] = digits[hash & 15];
    return text;
}

} // namespace platform
