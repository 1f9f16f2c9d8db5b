#pragma once

#include "output.h"

#include "platform/clock.h"
#include "platform/drawn_area.h"
#include "platform/screen.h"

#include <memory>

namespace recording {

// An animated, looping GIF in the EGA palette, streamed frame by frame: memory stays at one
// screen, the encoder's tables and one frame's compressed data whatever the length. Each frame
// after the first holds only the rectangle that changed, with unchanged pixels transparent,
// over the frame before it (not disposed). A frame is shown from its time until the next frame's
// time, in whole hundredths of a second rounded on the running total, so the delays add up to the
// clock.
class GifWriter {
public:
    // Writes the header to `out`, which must outlive the writer. Throws FileError when a
    // write fails, std::runtime_error when the encoder does.
    explicit GifWriter(Output& out);
    GifWriter(const GifWriter&) = delete;
    GifWriter& operator=(const GifWriter&) = delete;
    ~GifWriter();

    // Adds the screen as it is at `at` (time since the start). Times must not decrease.
    void addFrame(const platform::Screen& screen, platform::Micros at);
    // The same where the screen is known to differ from the frame added before only inside
    // `changedWithin`: only there is it compared.
    void addFrame(const platform::Screen& screen, platform::Micros at,
                  const platform::DrawnArea& changedWithin);
    // Writes the last frame, shown until `end` (or as long as the frame before it when
    // `end` is not later), and the trailer. No frames may follow.
    void finish(platform::Micros end);

    long framesAdded() const { return framesAdded_; }

private:
    struct Encoder;
    void compress(const platform::Screen& screen, const platform::DrawnArea& changedWithin);
    void writePending(int delayCentis);

    std::unique_ptr<Encoder> encoder_;
    std::unique_ptr<platform::Screen> shown_; // what a viewer shows after the frames added
    platform::Micros pendingAt_{0}; // the last frame added, compressed but not yet written:
    bool hasPending_ = false;       // its delay is unknown until the next one
    long framesAdded_ = 0;
    long writtenCentis_ = 0; // running total of the delays written
    int lastDelayCentis_ = 0;
};

} // namespace recording
