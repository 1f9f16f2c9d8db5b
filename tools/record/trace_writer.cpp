/*
 * Turns frame samples into CSV lines. The constructor writes the header first; write then formats
 * the values shared by the whole frame once and reuses them for each car's line, so the order of
 * its calls must match the header's columns.
 */
#include "trace_writer.h"

#include "analysis/csv_row.h"

namespace recording {

TraceWriter::TraceWriter(Output& out) : out_(out) {
    out_.write(header);
    out_.write("\n");
}

void TraceWriter::write(const analysis::FrameSample& s) {
    analysis::CsvRow row;
    row.number(s.frame);
    row.time(s.clock, analysis::TimeUnit::milliseconds);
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
        // Cuts the row back to the frame's shared columns, which drops the previous car's values.
        row.truncate(shared);
        row.number(i);
        for (const std::int16_t value : {c.eta, c.dir1, c.dir2, c.vari, c.origoX, c.origoY, c.angle,
                                         c.stage, c.rad, c.moveAgain, c.sCounter})
            row.number(value);
        row.number(c.signal_r ? 1 : 0);
        row.number(c.signal_l ? 1 : 0);
        out_.write(row.line());
    }
}

} // namespace recording
