#include "headless_display.h"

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

} // namespace platform
