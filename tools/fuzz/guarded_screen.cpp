/*
 * Keeps one screen in the middle of a single heap block, with a guard as large as the screen on
 * either side, and detects stray writes into those guards. The constructor fills the guards with a
 * pattern and then poisons them. intact() lifts the poison, compares the guards and poisons them
 * again, and the destructor lifts it for good before the block is freed.
 */
#include "guarded_screen.h"

#include <algorithm>
#include <cstring>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define CROSSING_FUZZ_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CROSSING_FUZZ_ASAN 1
#endif
#endif

#ifdef CROSSING_FUZZ_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace fuzz {

namespace {

constexpr std::uint8_t pattern = 0xA5;

void poison([[maybe_unused]] std::uint8_t* from, [[maybe_unused]] std::size_t size) {
#ifdef CROSSING_FUZZ_ASAN
    ASAN_POISON_MEMORY_REGION(from, size);
#endif
}

void unpoison([[maybe_unused]] std::uint8_t* from, [[maybe_unused]] std::size_t size) {
#ifdef CROSSING_FUZZ_ASAN
    ASAN_UNPOISON_MEMORY_REGION(from, size);
#endif
}

} // namespace

// block_ is declared before screen_, so the block exists when the screen is built inside it. The
// pattern goes in before the poisoning, because AddressSanitizer would report a write to poisoned
// bytes.
GuardedScreen::GuardedScreen()
    : block_(std::make_unique<std::uint8_t[]>(2 * guard + sizeof(platform::Screen))),
      screen_(new (block_.get() + guard) platform::Screen{}) {
    std::fill_n(block_.get(), guard, pattern);
    std::fill_n(block_.get() + guard + sizeof(platform::Screen), guard, pattern);
    poison(block_.get(), guard);
    poison(block_.get() + guard + sizeof(platform::Screen), guard);
}

GuardedScreen::~GuardedScreen() {
    unpoison(block_.get(), guard);
    unpoison(block_.get() + guard + sizeof(platform::Screen), guard);
    // Placement new built the screen, so its destructor is called by hand; block_ frees only the
    // bytes.
    screen_->~Screen();
}

bool GuardedScreen::intact() const {
    std::uint8_t* const before = block_.get();
    std::uint8_t* const after = block_.get() + guard + sizeof(platform::Screen);
    unpoison(before, guard);
    unpoison(after, guard);
    static const auto untouched = [] {
        auto block = std::make_unique<std::uint8_t[]>(guard);
        std::fill_n(block.get(), guard, pattern);
        return block;
    }();
    const auto holds = [](const std::uint8_t* p) {
        return std::memcmp(p, untouched.get(), guard) == 0;
    };
    const bool ok = holds(before) && holds(after);
    poison(before, guard);
    poison(after, guard);
    return ok;
}

} // namespace fuzz
