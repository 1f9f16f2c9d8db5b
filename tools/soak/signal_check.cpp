/*
 * Follows the sequencer's timing from outside: the shown groups give a phase number, and the
 * sample's clock gives the second the sequencer must have read when it polled. The first call
 * takes over the sequencer's start reading; later calls confirm that the phase may still stand or
 * check the change to the next one. The phase moves on only after a change has passed its checks,
 * so after a reported problem the watch still stands in the old phase.
 */
#include "signal_check.h"

#include "sample_model.h"

#include "model/pacing.h"

#include <cstdio>

namespace soak {

namespace {

constexpr platform::Micros second{1'000'000};

int phaseSeconds(int phase) { return model::phases[static_cast<std::size_t>(phase - 1)].seconds; }

// The twelve phases one after the other: 56 s.
constexpr platform::Micros cycle = [] {
    int seconds = 0;
    for (const model::Phase& p : model::phases)
        seconds += p.seconds;
    return second * seconds;
}();

std::string text(const char* format, auto... values) {
    char buffer[240];
    std::snprintf(buffer, sizeof buffer, format, values...);
    return buffer;
}

double seconds(platform::Micros t) { return static_cast<double>(t.count()) / 1e6; }

} // namespace

std::optional<std::string> SignalWatch::observe(const analysis::FrameSample& sample,
                                                std::time_t time1) {
    const int shown = model::phaseOf(modelGroups(sample.signals));
    if (shown == 0)
        return text("signal groups %d %d %d %d %d %d are no phase of the cycle",
                    sample.signals.west_to_north, sample.signals.west_to_east,
                    sample.signals.west_to_south, sample.signals.south_to_west,
                    sample.signals.south_to_north, sample.signals.south_to_east);
    if (!started_) {
        // Frame 0: start-up has set phase 1, counting from its own clock reading.
        started_ = true;
        if (shown != 1) return text("the cycle starts in phase %d, not 1", shown);
        phaseReading_ = time1;
        return std::nullopt;
    }
    // The poll comes just before the frame's delay.
    const platform::Micros poll =
        sample.clock - platform::Micros(model::frameDelayMs(sample.lkm) * 1000);
    // Updated before the checks below use it as their tolerance, so a long current frame counts
    // too.
    if (poll - lastPoll_ > longestFrame_) longestFrame_ = poll - lastPoll_;
    lastPoll_ = poll;
    // The division drops the fraction: with start 1000, a poll at 9.99 s reads 1009, and a 10 s
    // phase begun at 1000 is due at 1010.
    const std::time_t reading = start_ + static_cast<std::time_t>(poll / second);
    const std::time_t due = phaseReading_ + phaseSeconds(phase_);

    if (shown == phase_) {
        if (reading >= due)
            return text("phase %d was due to end at clock %lld; the poll at %.6f s reads %lld and "
                        "kept it",
                        phase_, static_cast<long long>(due), seconds(poll),
                        static_cast<long long>(reading));
        return std::nullopt;
    }
    const int next = phase_ % 12 + 1;
    if (shown != next) return text("phase %d was followed by phase %d", phase_, shown);
    if (reading < due)
        return text("phase %d ended at %.6f s (clock %lld), before clock %lld", phase_,
                    seconds(poll), static_cast<long long>(reading), static_cast<long long>(due));
    if (time1 != reading)
        return text("phase %d began with time1 %lld; the clock read %lld", next,
                    static_cast<long long>(time1), static_cast<long long>(reading));
    // Phases are timed by whole-second readings but begin at polls: one begun at 10.004 s counts
    // from 10, so a 2 s phase can end at 12.000 s, after 1.996 s.
    const platform::Micros lasted = poll - phasePoll_;
    const platform::Micros nominal = second * phaseSeconds(phase_);
    if (lasted < nominal - longestFrame_ || lasted > nominal + longestFrame_)
        return text("phase %d lasted %.6f s, not %d s within one frame (%.6f s)", phase_,
                    seconds(lasted), phaseSeconds(phase_), seconds(longestFrame_));
    if (next == 1) {
        const platform::Micros length = poll - cyclePoll_;
        // The first cycle counts from start-up, which falls on a whole second.
        if (length < cycle - longestFrame_ || length > cycle + longestFrame_)
            return text("signal cycle %ld lasted %.6f s, not 56 s within one frame (%.6f s)",
                        cycles_ + 1, seconds(length), seconds(longestFrame_));
        // shortest_ starts at 0, which no cycle would undercut, so the first cycle sets both
        // extremes.
        if (cycles_ == 0 || length < shortest_) shortest_ = length;
        if (cycles_ == 0 || length > longest_) longest_ = length;
        ++cycles_;
        cyclePoll_ = poll;
    }
    phase_ = next;
    phaseReading_ = reading;
    phasePoll_ = poll;
    return std::nullopt;
}

} // namespace soak
