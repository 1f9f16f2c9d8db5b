#pragma once

#include "display.h"

#include <deque>

namespace platform {

// A display in memory: nothing is shown, keys come from a script. For tests and recordings.
class HeadlessDisplay final : public Display {
public:
    enum class Hardware { present, missing };

    explicit HeadlessDisplay(Hardware hardware = Hardware::present) : hardware_(hardware) {}

    bool open() override { return hardware_ == Hardware::present; }
    void close() override {}
    void frameDone(const Screen&) override { ++boundaries_; }
    bool keyWaiting() override;
    int takeKey() override;

    // A key waits from now on.
    void pressKey(int key = ' ') { keys_.push_back(key); }
    // A key waits from the frame boundary that follows `frames` complete frames on, so that
    // exactly that many frames run.
    void pressKeyAfterFrames(long frames) { keyAfterFrames_ = frames; }
    // Frames completed, counting the boundary before the first frame as none.
    long framesDone() const { return boundaries_ > 0 ? boundaries_ - 1 : 0; }

private:
    Hardware hardware_;
    std::deque<int> keys_;
    long boundaries_ = 0;
    long keyAfterFrames_ = -1;
};

} // namespace platform
