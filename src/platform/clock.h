#pragma once

#include <chrono>
#include <ctime>

namespace platform {

using Micros = std::chrono::microseconds;

// Program time. The program is charged for what it does (drawing, delays); a clock turns
// that into readings and, for the real one, into sleeping.
class Clock {
public:
    virtual ~Clock() = default;
    // Whole seconds, as the run time's time() reports them.
    virtual std::time_t now() = 0;
    virtual void charge(Micros amount) = 0;
    // Waits until the wall clock has caught up with the charged time (the real clock only).
    virtual void sync() = 0;
};

// Wall-clock seconds; charges are deadlines on a monotonic clock, so sleeping errors do not
// add up. After a stall of more than a quarter second the deadlines restart from now instead
// of racing to catch up.
class RealClock final : public Clock {
public:
    RealClock();
    std::time_t now() override;
    void charge(Micros amount) override;
    void sync() override;

private:
    std::chrono::steady_clock::time_point deadline_;
};

// Starts at a whole second and advances only by what is charged. Deterministic.
class VirtualClock final : public Clock {
public:
    explicit VirtualClock(std::time_t start) : start_(start) {}
    // Whole seconds rounded down, also when set() has moved the clock before its start.
    std::time_t now() override {
        return start_ +
               static_cast<std::time_t>(std::chrono::floor<std::chrono::seconds>(elapsed_).count());
    }
    void charge(Micros amount) override { elapsed_ += amount; }
    void sync() override {}

    // Time charged since the start.
    Micros elapsed() const { return elapsed_; }
    // Moves the clock so that now() reads `seconds` (forwards or back), keeping the
    // fraction of the current second.
    void set(std::time_t seconds) {
        const Micros fraction = elapsed_ - std::chrono::floor<std::chrono::seconds>(elapsed_);
        elapsed_ = std::chrono::seconds(seconds - start_) + fraction;
    }

private:
    std::time_t start_;
    Micros elapsed_{0};
};

} // namespace platform
