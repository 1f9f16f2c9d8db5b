#pragma once

#include "analysis.h"

#include <cstdio>
#include <string_view>

namespace analysis {

// The three CSV files of the measures, written as the records are made. Each stream may be
// null; those given must stay open while the run is observed. Write errors are left on the
// streams for their owner to find. Times in seconds, exact (up to six decimals).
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

    // Writes the header of each stream given.
    CsvOutput(std::FILE* trips, std::FILE* signals, std::FILE* queues);

    void tripCompleted(const Trip& trip) override;
    void intervalEnded(const SignalInterval& interval) override;
    void queueSecond(std::int64_t second, std::span<const LaneQueue, laneCount> lanes) override;

private:
    std::FILE* trips_;
    std::FILE* signals_;
    std::FILE* queues_;
};

} // namespace analysis
