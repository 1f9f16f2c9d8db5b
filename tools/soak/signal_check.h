#pragma once

#include "analysis/frame_sample.h"
#include "platform/clock.h"

#include <ctime>
#include <optional>
#include <string>

namespace soak {

// Follows the signal cycle frame by frame: every frame shows one of the twelve phases, phases
// follow each other in order, each ends at the first poll whose clock reading is at least its
// start reading plus its 2 or 10 seconds, and each whole cycle lasts 56 s to within one frame.
class SignalWatch {
public:
    // `start` is the clock reading at start-up (the virtual clock's first second).
    explicit SignalWatch(std::time_t start) : start_(start) {}

    // `time1` is the sequencer's start of the current phase as it stands after the frame.
    std::optional<std::string> observe(const analysis::FrameSample& sample, std::time_t time1);

    long cyclesCompleted() const { return cycles_; }
    platform::Micros shortestCycle() const { return shortest_; }
    platform::Micros longestCycle() const { return longest_; }
    platform::Micros longestFrame() const { return longestFrame_; }

private:
    std::time_t start_;
    bool started_ = false;
    int phase_ = 1;
    std::time_t phaseReading_ = 0;  // the clock reading the phase counts from
    platform::Micros phasePoll_{0}; // when the phase began, program time
    platform::Micros cyclePoll_{0}; // when phase 1 last began
    platform::Micros lastPoll_{0};
    platform::Micros longestFrame_{0};
    platform::Micros shortest_{0};
    platform::Micros longest_{0};
    long cycles_ = 0;
};

} // namespace soak
