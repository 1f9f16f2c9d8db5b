#pragma once

#include "encoder.h"
#include "sample_clock.h"

#include "platform/clock.h"
#include "platform/screen.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace video {

// A video of a run, fed at every frame boundary and encoded on a thread of its own while the
// run goes on. Screens wait for the encoder in a few fixed slots, so memory stays flat
// however long the run; when the encoder falls behind, the run waits for it.
class Recorder {
public:
    // Starts the encoder on `out`, which must take bytes until finish(), from the encoder's
    // thread. Throws std::runtime_error when the codec or the muxer cannot start.
    Recorder(ByteSink out, Container container, int scale);
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;
    // Stops the encoder; without finish() the output is incomplete.
    ~Recorder();

    // The screen as it stands from the boundary at `at` on. Throws std::runtime_error when the
    // encoder has failed.
    void frameBoundary(const platform::Screen& screen, platform::Micros at);
    // The last boundary's screen as the final frame, then the encoder's end and the
    // container's index. Throws std::runtime_error when the encoder fails.
    void finish();

    std::int64_t frames() const { return submitted_; }

private:
    struct Job {
        platform::Screen* screen = nullptr; // nullptr: the end
        int count = 0;
    };

    void submit(Job job);
    platform::Screen* takeFreeSlot();
    void work();
    bool failed();
    void rethrowFailure();
    void stop();

    Encoder encoder_;
    SampleClock clock_;
    std::vector<std::unique_ptr<platform::Screen>> slots_;
    platform::Screen* held_ = nullptr; // the last boundary's screen, not yet handed over
    std::int64_t submitted_ = 0;
    bool started_ = false;
    bool finished_ = false;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Job> jobs_;
    std::vector<platform::Screen*> free_;
    std::exception_ptr failure_;
    bool stopping_ = false;
    std::thread worker_;
};

} // namespace video
