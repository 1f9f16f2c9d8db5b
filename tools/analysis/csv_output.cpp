#include "csv_output.h"

#include <array>
#include <charconv>
#include <string>
#include <utility>

namespace analysis {

namespace {

// One row in a fixed buffer.
class Row {
public:
    Row& number(std::int64_t value) {
        separate();
        end_ = std::to_chars(end_, buffer_.data() + buffer_.size() - 1, value).ptr;
        return *this;
    }
    Row& text(std::string_view value) {
        separate();
        for (const char c : value)
            *end_++ = c;
        return *this;
    }
    // Microseconds as seconds, with the decimals they need (none for a whole second).
    Row& seconds(platform::Micros t) {
        const std::int64_t micros = t.count();
        separate();
        if (micros < 0) *end_++ = '-';
        const std::int64_t magnitude = micros < 0 ? -micros : micros;
        end_ = std::to_chars(end_, buffer_.data() + buffer_.size() - 1, magnitude / 1'000'000).ptr;
        std::int64_t fraction = magnitude % 1'000'000;
        if (fraction == 0) return *this;
        int digits = 6;
        while (fraction % 10 == 0) {
            fraction /= 10;
            --digits;
        }
        *end_++ = '.';
        for (int d = digits - 1; d >= 0; --d) {
            end_[d] = static_cast<char>('0' + fraction % 10);
            fraction /= 10;
        }
        end_ += digits;
        return *this;
    }
    Row& seconds(const std::optional<platform::Micros>& t) {
        if (t) return seconds(*t);
        return text("");
    }
    void write(const LineSink& out) {
        *end_++ = '\n';
        out(std::string_view(buffer_.data(), static_cast<std::size_t>(end_ - buffer_.data())));
        end_ = buffer_.data();
        first_ = true;
    }

private:
    void separate() {
        if (!first_) *end_++ = ',';
        first_ = false;
    }
    std::array<char, 512> buffer_{};
    char* end_ = buffer_.data();
    bool first_ = true;
};

void header(const LineSink& out, std::string_view text) {
    if (out) out(std::string(text) + "\n");
}

} // namespace

CsvOutput::CsvOutput(LineSink trips, LineSink signals, LineSink queues)
    : trips_(std::move(trips)), signals_(std::move(signals)), queues_(std::move(queues)) {
    header(trips_, tripsHeader);
    header(signals_, signalsHeader);
    header(queues_, queuesHeader);
}

void CsvOutput::tripCompleted(const Trip& t) {
    if (!trips_ || t.movement == nullptr) return;
    const Movement& m = *t.movement;
    Row row;
    row.number(t.car)
        .text(sideName(m.approach))
        .text(sideName(m.exit))
        .text(m.name)
        .number(m.lane)
        .number(t.enterFrame)
        .number(t.exitFrame)
        .seconds(t.enter)
        .seconds(t.exit)
        .seconds(t.travel())
        .number(t.movingFrames)
        .seconds(t.delay)
        .number(t.stops)
        .text(kindName(m.kind))
        .seconds(t.stopArrival)
        .seconds(t.stopDeparture)
        .seconds(t.freeArrival())
        .seconds(t.standingBy[bySignal])
        .seconds(t.standingBy[byProbe])
        .seconds(t.standingBy[byWait])
        .write(trips_);
}

void CsvOutput::intervalEnded(const SignalInterval& s) {
    if (!signals_) return;
    Row row;
    row.text(groupName(s.group))
        .text(stateName(s.state))
        .seconds(s.begin)
        .seconds(s.end)
        .seconds(s.duration())
        .write(signals_);
}

void CsvOutput::queueSecond(std::int64_t second, std::span<const LaneQueue, laneCount> lanes) {
    if (!queues_) return;
    for (int lane = 0; lane < laneCount; ++lane) {
        const LaneQueue& q = lanes[static_cast<std::size_t>(lane)];
        Row row;
        row.number(second)
            .text(sideName(laneApproach(lane)))
            .number(laneOfIndex(lane))
            .number(q.queued)
            .number(q.backOfQueuePx)
            .write(queues_);
    }
}

} // namespace analysis
