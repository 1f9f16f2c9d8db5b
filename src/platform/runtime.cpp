/*
 * A thin layer over the platform context: kbhit() drives the frame, time() and delay() use the
 * installed clock, and rand() and random() share one generator.
 */
#include "runtime.h"

#include "console.h"
#include "platform.h"
#include "platform_internal.h"

#include <cstdio>
#include <cstdlib>

namespace dos {

int kbhit() {
    platform::detail::frameBoundary();
    return platform::display().keyWaiting() ? 1 : 0;
}

int getch() {
    if (platform::detail::graphicsOpen()) return platform::display().takeKey();
    return platform::console::readKey();
}

std::time_t time(std::time_t* t) {
    const std::time_t now = platform::clock().now();
    if (t != nullptr) *t = now;
    return now;
}

double difftime(std::time_t end, std::time_t start) { return static_cast<double>(end - start); }

void delay(unsigned ms) {
    // Widened before multiplying: in 32 bits the product would wrap from 4294968 ms on.
    platform::clock().charge(platform::Micros(std::int64_t{ms} * 1000));
    platform::clock().sync();
}

void srand(unsigned seed) { platform::randomSource().seed(seed); }

int rand() { return platform::randomSource().next(); }

int random(int n) {
    const std::int32_t r = rand();
    // For n = 10, a draw of 16384 gives 163840 / 32768 = 5. The product fits for n up to 65538.
    return static_cast<int>(r * static_cast<std::int32_t>(n) / 32768);
}

void cputs(const char* text) { platform::console::write(text); }

void exit(int status) {
    std::fflush(nullptr);
    std::exit(status);
}

} // namespace dos
