#pragma once

#include "analysis.h"

#include <functional>
#include <string_view>

namespace analysis {

// Takes each line of a CSV, newline included. May throw: a write error ends the run.
using LineSink = std::function<void(std::string_view)>;

// The three CSV files of the measures, written as the records are made, each to its sink
// (none where the sink is empty). Times in seconds, exact (up to six decimals).
class CsvOutput final : public Listener {
public:
    // One row per completed trip.
    static constexpr std::string_view tripsHeader =
        "car,approach,exit,movement,lane,enter_frame,exit_frame,enter_s,exit_s,travel_s,"
        "moving_frames,delay_s,stops,kind,stop_arrival_s,stop_departure_s,free_arrival_s,"
        "signal_s,probe_s,wait_s";
    // One row per signal interval.
    static constexpr std::string_view signalsHeader = "group,state,begin_s,end_s,duration_s";
    // One row per lane per whole second.
    static constexpr std::string_view queuesHeader = "time_s,approach,lane,queued,back_of_queue_px";

    // Writes the header of each sink given.
    CsvOutput(LineSink trips, LineSink signals, LineSink queues);

    void tripCompleted(const Trip& trip) override;
    void intervalEnded(const SignalInterval& interval) override;
    void queueSecond(std::int64_t second, std::span<const LaneQueue, laneCount> lanes) override;

private:
    LineSink trips_;
    LineSink signals_;
    LineSink queues_;
};

} // namespace analysis
