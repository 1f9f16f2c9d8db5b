#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace platform {

// Linear congruential generator of the classic PC C run time.
class Lcg {
public:
    void seed(std::uint32_t value) { state_ = value; }
    int next() {
        if (scripted_ < script_.size()) return script_[scripted_++];
        state_ = state_ * 22695477u + 1u;
        return static_cast<int>((state_ >> 16) & 0x7FFF);
    }

    // Results (0 to 32767) handed out in order before the generator's own, for tests that need
    // chosen draws; the generator does not advance while they last, and seeding keeps them.
    // Set outside the frame loop: taking them allocates nothing.
    void script(std::span<const int> results) {
        script_.assign(results.begin(), results.end());
        scripted_ = 0;
    }
    std::size_t scriptLeft() const { return script_.size() - scripted_; }

private:
    std::uint32_t state_ = 1;
    std::vector<int> script_;
    std::size_t scripted_ = 0;
};

} // namespace platform
