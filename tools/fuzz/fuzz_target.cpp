// The rasteriser under any sequence of drawing calls: nothing is written outside the screen,
// and a black refill of a filled polygon restores what was under it. libFuzzer's entry point;
// replay.cpp calls it for saved inputs without libFuzzer.

#include "fuzz_input.h"
#include "graphics_run.h"
#include "guarded_screen.h"
#include "raster_run.h"

#include "platform/headless_rig.h"

#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool installed = [] {
        platform::installHeadless(0);
        return true;
    }();
    (void)installed;
    static fuzz::GuardedScreen target;
    static const auto scratch = std::make_unique<platform::Screen>();
    static const auto before = std::make_unique<platform::Screen>();

    const std::vector<fuzz::Op> ops = fuzz::decode({data, size});
    fuzz::runOnRaster(ops, target, *scratch, *before);
    fuzz::runOnGraphics(ops, *scratch, *before);
    return 0;
}
