#include "trace_writer.h"

#include <array>
#include <charconv>

namespace recording {

namespace {

// Builds one row in a fixed buffer: a trace of a long run has millions of rows.
class Row {
public:
    void number(std::int64_t value) {
        separate();
        end_ = std::to_chars(end_, buffer_.data() + buffer_.size(), value).ptr;
    }
    // Microseconds as milliseconds with up to three exact decimals.
    void millis(std::int64_t micros) {
        number(micros / 1000);
        std::int64_t fraction = micros % 1000;
        if (fraction == 0) return;
        int digits = 3;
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
    }
    void write(Output& out) {
        *end_++ = '\n';
        out.write(
            std::string_view(buffer_.data(), static_cast<std::size_t>(end_ - buffer_.data())));
        end_ = buffer_.data();
    }
    // Keeps the first `length` characters (the part shared by every car of a frame).
    std::size_t length() const { return static_cast<std::size_t>(end_ - buffer_.data()); }
    void truncate(std::size_t length) { end_ = buffer_.data() + length; }

private:
    void separate() {
        if (end_ != buffer_.data()) *end_++ = ',';
    }
    std::array<char, 512> buffer_{};
    char* end_ = buffer_.data();
};

} // namespace

TraceWriter::TraceWriter(Output& out) : out_(out) {
    out_.write(header);
    out_.write("\n");
}

void TraceWriter::write(const analysis::FrameSample& s) {
    Row row;
    row.number(s.frame);
    row.millis(s.clock.count());
    row.number(s.lkm);
    row.number(s.qWait);
    for (const int group :
         {s.signals.west_to_north, s.signals.west_to_east, s.signals.west_to_south,
          s.signals.south_to_west, s.signals.south_to_north, s.signals.south_to_east})
        row.number(group);
    for (const auto& lanes : s.queue)
        for (const std::int16_t counter : lanes)
            row.number(counter);
    const std::size_t shared = row.length();
    for (int i = 0; i < s.carCount; ++i) {
        const analysis::CarSample& c = s.cars[static_cast<std::size_t>(i)];
        row.truncate(shared);
        row.number(i);
        for (const std::int16_t value : {c.eta, c.dir1, c.dir2, c.vari, c.origoX, c.origoY, c.angle,
                                         c.stage, c.rad, c.moveAgain, c.sCounter})
            row.number(value);
        row.number(c.signal_r ? 1 : 0);
        row.number(c.signal_l ? 1 : 0);
        row.write(out_);
    }
}

} // namespace recording
