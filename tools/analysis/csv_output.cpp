/*
 * Formats trips, signal intervals and queue figures as CSV lines and passes each to its sink at
 * once. The constructor sends the headers, so they precede any record; each callback then builds
 * its row in a local CsvRow. The order of the chained fields must match the header strings, as
 * nothing checks one against the other.
 */
#include "csv_output.h"

#include "csv_row.h"

#include <string>
#include <utility>

namespace analysis {

namespace {

// Calling an empty std::function throws, hence the test here and in each callback.
void header(const LineSink& out, std::string_view text) {
    if (out) out(std::string(text) + "\n");
}

} // namespace

CsvOutput::CsvOutput(LineSink trips, LineSink signals, LineSink queues)
    : trips_(std::move(trips)), signals_(std::move(signals)), queues_(std::move(queues)) {
    // Uses the members, because the parameters have been moved from.
    header(trips_, tripsHeader);
    header(signals_, signalsHeader);
    header(queues_, queuesHeader);
}

void CsvOutput::tripCompleted(const Trip& t) {
    // Both sides, the lane and the kind come from the movement, so a trip without one gives no
    // row.
    if (!trips_ || t.movement == nullptr) return;
    const Movement& m = *t.movement;
    CsvRow row;
    trips_(row.number(t.car)
               .text(sideName(m.approach))
               .text(sideName(m.exit))
               .text(m.name)
               .number(m.lane)
               .number(t.enterFrame)
               .number(t.exitFrame)
               .time(t.enter, TimeUnit::seconds)
               .time(t.exit, TimeUnit::seconds)
               .time(t.travel(), TimeUnit::seconds)
               .number(t.movingFrames)
               .time(t.delay, TimeUnit::seconds)
               .number(t.stops)
               .text(kindName(m.kind))
               .time(t.stopArrival, TimeUnit::seconds)
               .time(t.stopDeparture, TimeUnit::seconds)
               .time(t.freeArrival(), TimeUnit::seconds)
               .time(t.standingBy[bySignal], TimeUnit::seconds)
               .time(t.standingBy[byProbe], TimeUnit::seconds)
               .time(t.standingBy[byWait], TimeUnit::seconds)
               .line());
}

void CsvOutput::intervalEnded(const SignalInterval& s) {
    if (!signals_) return;
    CsvRow row;
    // The line is a view into the row's buffer, so a sink that keeps it must copy it.
    signals_(row.text(groupName(s.group))
                 .text(stateName(s.state))
                 .time(s.begin, TimeUnit::seconds)
                 .time(s.end, TimeUnit::seconds)
                 .time(s.duration(), TimeUnit::seconds)
                 .line());
}

void CsvOutput::queueSecond(std::int64_t second, std::span<const LaneQueue, laneCount> lanes) {
    if (!queues_) return;
    // Eight rows a second: index 5 becomes approach 5 / 2 + 1 = 3 (east), lane 1.
    for (int lane = 0; lane < laneCount; ++lane) {
        const LaneQueue& q = lanes[static_cast<std::size_t>(lane)];
        CsvRow row;
        queues_(row.number(second)
                    .text(sideName(laneApproach(lane)))
                    .number(laneOfIndex(lane))
                    .number(q.queued)
                    .number(q.backOfQueuePx)
                    .line());
    }
}

} // namespace analysis
