#pragma once

#include "output.h"

#include "analysis/frame_sample.h"

#include <string_view>

namespace recording {

// The CSV trace: a header, then one row per car per frame. clock_ms is exact (up to three
// decimals), booleans are 0 or 1.
class TraceWriter {
public:
    static constexpr std::string_view header =
        "frame,clock_ms,lkm,qWait,west_to_north,west_to_east,west_to_south,south_to_west,"
        "south_to_north,south_to_east,queue_0_0,queue_0_1,queue_1_0,queue_1_1,queue_2_0,"
        "queue_2_1,queue_3_0,queue_3_1,car,eta,dir1,dir2,vari,origoX,origoY,angle,stage,rad,"
        "moveAgain,sCounter,signal_r,signal_l";

    // Writes the header line to `out`, which must outlive the writer. Throws FileError.
    explicit TraceWriter(Output& out);
    void write(const analysis::FrameSample& sample);

private:
    Output& out_;
};

} // namespace recording
