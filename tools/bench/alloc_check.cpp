// crossing-alloc-check: the frame loop allocates nothing. Runs the program headless for some
// thousands of frames per seed and counts every operator new (replaced below) and every
// malloc, calloc and realloc (interposed over glibc's) from the frame boundary before the
// first frame to the one after the last. A program of its own, since replacing the global
// allocation functions affects everything linked with it. Exit status 1 on any allocation.

#include "platform/headless_rig.h"
#include "platform/platform.h"
#include "shell/shell.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <new>

namespace {

struct Counts {
    long news = 0;
    long mallocs = 0;
};

bool counting = false; // single-threaded program
Counts counts;

void* allocate(std::size_t size) {
    if (counting) ++counts.news;
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}

} // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    if (counting) ++counts.news;
    return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
    return operator new(size, tag);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

// The sanitizers bring their own malloc; there only operator new is counted.
#ifndef CROSSING_SANITIZED
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* p, std::size_t size);
void __libc_free(void* p);

void* malloc(std::size_t size) noexcept {
    if (counting) ++counts.mallocs;
    return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) noexcept {
    if (counting) ++counts.mallocs;
    return __libc_calloc(count, size);
}
void* realloc(void* p, std::size_t size) noexcept {
    if (counting) ++counts.mallocs;
    return __libc_realloc(p, size);
}
void free(void* p) noexcept { __libc_free(p); }
}
#endif

namespace {

constexpr long framesPerSeed = 20000; // several car lives: respawns happen in the loop too

// Counts over one run of the program from the boundary before the first frame to the last.
Counts countFrameLoop(std::time_t seed) {
    resetSystemState();
    const platform::HeadlessRig rig = platform::installHeadless(seed);
    rig.display.pressKeyAfterFrames(framesPerSeed);
    counts = {};
    platform::setFrameObserver([&rig] { counting = rig.display.framesDone() < framesPerSeed; });
    crossingMain();
    counting = false;
    platform::setFrameObserver(nullptr);
    return counts;
}

} // namespace

int main() {
    // The counters must see allocations at all (volatile: an unused pair may be elided).
    counting = true;
    int* volatile object = new int(1);
    delete object;
    void* volatile block = std::malloc(16);
    std::free(block);
    counting = false;
#ifdef CROSSING_SANITIZED
    const bool seen = counts.news == 1;
#else
    const bool seen = counts.news == 1 && counts.mallocs >= 2;
#endif
    if (!seen) {
        std::puts("FAILED: crossing-alloc-check does not see allocations");
        return 1;
    }

    bool clean = true;
    for (const std::time_t seed : std::array<std::time_t, 3>{1, 1000, 123456}) {
        const Counts c = countFrameLoop(seed);
        std::printf("seed %ld: %ld frames, %ld operator new, %ld malloc/calloc/realloc\n",
                    static_cast<long>(seed), framesPerSeed, c.news, c.mallocs);
        clean = clean && c.news == 0 && c.mallocs == 0;
    }
    std::puts(clean ? "frame loop allocates nothing" : "FAILED: the frame loop allocates");
    return clean ? 0 : 1;
}
