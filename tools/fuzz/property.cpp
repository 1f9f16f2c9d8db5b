/*
 * Ends the run on a broken property and checks a black refill pixel by pixel. checkRefill scans
 * the whole screen once and, only if something differs, scans again to describe the first wrong
 * pixel to fail, which does not return.
 */
#include "property.h"

#include <cstdio>
#include <cstdlib>

namespace fuzz {

void fail(const char* engine, const char* what) {
    std::fprintf(stderr, "crossing-fuzz (%s): %s\n", engine, what);
    std::abort();
}

void checkRefill(const char* engine, const platform::Screen& before,
                 const platform::Screen& written, const platform::Screen& after) {
    const std::uint8_t* const was = before.pixels.data();
    const std::uint8_t* const wrote = written.pixels.data();
    const std::uint8_t* const is = after.pixels.data();
    const std::size_t size = after.pixels.size();
    // One branch-free pass (it vectorises); the pixel is looked for only when one is wrong.
    std::uint8_t wrong = 0;
    // The XOR is 0 only when a pixel has its expected value, and the OR keeps every difference: a
    // pixel still 4 where the fill wrote expects 0, so 4 ^ 0 leaves 4 in wrong.
    for (std::size_t i = 0; i < size; ++i)
        wrong |= static_cast<std::uint8_t>(is[i] ^ (wrote[i] != 0 ? 0 : was[i]));
    if (wrong == 0) return;
    for (std::size_t i = 0; i < size; ++i) {
        if (is[i] == (wrote[i] != 0 ? 0 : was[i])) continue;
        char text[200];
        std::snprintf(text, sizeof text,
                      "black refill left (%d, %d) at %d; it was %d before the fill, which %s it",
                      static_cast<int>(i % platform::screenWidth),
                      static_cast<int>(i / platform::screenWidth), after.pixels[i],
                      before.pixels[i], written.pixels[i] != 0 ? "wrote" : "did not write");
        fail(engine, text);
    }
}

} // namespace fuzz
