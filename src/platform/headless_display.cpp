#include "headless_display.h"

#include "platform.h"

#include <memory>

namespace platform {

bool HeadlessDisplay::keyWaiting() {
    return !keys_.empty() || (keyAfterFrames_ >= 0 && framesDone() >= keyAfterFrames_);
}

int HeadlessDisplay::takeKey() {
    if (keys_.empty()) return ' '; // a script never blocks: an absent key is pressed at once
    const int key = keys_.front();
    keys_.pop_front();
    return key;
}

HeadlessRig installHeadless(std::time_t start, HeadlessDisplay::Hardware hardware) {
    auto display = std::make_unique<HeadlessDisplay>(hardware);
    auto clock = std::make_unique<VirtualClock>(start);
    HeadlessRig rig{*display, *clock};
    install(std::move(display), std::move(clock));
    return rig;
}

} // namespace platform
