/*
 * Makes both devices on the heap, then passes their ownership to install().
 */
#include "headless_rig.h"

#include "platform.h"

#include <memory>

namespace platform {

HeadlessRig installHeadless(std::time_t start, HeadlessDisplay::Hardware hardware) {
    auto display = std::make_unique<HeadlessDisplay>(hardware);
    auto clock = std::make_unique<VirtualClock>(start);
    // Bound before the moves below leave both pointers null.
    HeadlessRig rig{*display, *clock};
    install(std::move(display), std::move(clock));
    return rig;
}

} // namespace platform
