#pragma once

#include <cstdint>

namespace platform {

// Linear congruential generator of the classic PC C run time.
class Lcg {
public:
    void seed(std::uint32_t value) { state_ = value; }
    int next() {
        state_ = state_ * 22695477u + 1u;
        return static_cast<int>((state_ >> 16) & 0x7FFF);
    }

private:
    std::uint32_t state_ = 1;
};

} // namespace platform
