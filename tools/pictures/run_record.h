#pragma once

#include "track.h"

#include "analysis/analysis.h"

#include <array>
#include <cstdint>
#include <vector>

namespace pictures {

// What the pictures of a run show, gathered while it runs: a listener of its Analysis (add
// it before the run; call finish() after Analysis::finish()). It keeps the run's records, no
// series per frame: signal intervals, each trip's time-space line as a few pieces, each
// lane's queue as the times it changed, and each car's passage of its stop line.
class RunRecord : public analysis::Listener {
public:
    // A trip's line in the time-space diagram of its approach.
    struct Track {
        int colour = 0; // the car's body colour, a palette index
        int approach = 0;
        int lane = 0;
        analysis::Kind kind = analysis::Kind::straight;
        std::vector<Vertex> vertices;
    };
    // A lane's queue from time `t` on.
    struct QueueStep {
        double t = 0;
        int queued = 0;
    };
    // A car leaving its stop line: when it would have reached it had it never stood, and
    // when it stepped off it (seconds).
    struct Passage {
        double freeArrival = 0;
        double departure = 0;
    };

    // Lines end this far past the stop line (px): beyond it the diagrams do not look.
    static constexpr double farthestPast = -200;

    void intervalEnded(const analysis::SignalInterval& interval) override;
    void frameObserved(const analysis::Analysis& traffic) override;
    // Closes the lines still open and takes the cycles.
    void finish(const analysis::Analysis& traffic);

    const std::vector<analysis::SignalInterval>& intervals() const { return intervals_; }
    const std::vector<analysis::Cycle>& cycles() const { return cycles_; }
    // The end of the run (s).
    double end() const { return end_; }
    const std::vector<Track>& tracks() const { return tracks_; }
    const std::vector<QueueStep>& queue(int lane) const {
        return queues_[static_cast<std::size_t>(lane)];
    }
    const std::vector<Passage>& passages(int lane) const {
        return passages_[static_cast<std::size_t>(lane)];
    }

private:
    struct Car {
        bool open = false;            // a line is being drawn
        bool passed = false;          // its stop line passage is recorded
        std::int64_t enterFrame = -1; // the trip the line is of
        int x = 0, y = 0;             // its place at the last boundary
        double d = 0;                 // and its distance to the stop line
        bool onApproach = true;       // still in stage 1
        TrackBuilder line;
        Track track;
    };

    void close(Car& car);

    std::vector<analysis::SignalInterval> intervals_;
    std::vector<analysis::Cycle> cycles_;
    double end_ = 0;
    std::vector<Track> tracks_;
    std::array<std::vector<QueueStep>, analysis::laneCount> queues_{};
    std::array<std::vector<Passage>, analysis::laneCount> passages_{};
    std::array<Car, maxCars> cars_{};
};

// Seconds of a clock reading.
double seconds(platform::Micros t);

} // namespace pictures
