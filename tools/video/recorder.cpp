/*
 * Encodes a run's screens on a worker thread, so that the run waits only when every slot is in
 * use. frameBoundary() keeps the latest screen in held_ and queues it with the number of samples
 * it covers; work() encodes the jobs in order and hands their slots back through free_. The mutex
 * guards jobs_, free_, failure_ and stopping_, and changed_ signals changes in both directions. An
 * encoder error is stored and rethrown to the caller.
 */
#include "recorder.h"

#include <stdexcept>
#include <utility>

namespace video {

namespace {

// Screens in flight between the run and the encoder.
constexpr int slotCount = 6;

} // namespace

Recorder::Recorder(ByteSink out, Container container, int scale)
    : encoder_(std::move(out), container, scale) {
    for (int i = 0; i < slotCount; ++i) {
        slots_.push_back(std::make_unique<platform::Screen>());
        free_.push_back(slots_.back().get());
    }
    // One of the six slots is held by the run, which leaves five to queue.
    held_ = free_.back();
    free_.pop_back();
    worker_ = std::thread([this] { work(); });
}

Recorder::~Recorder() { stop(); }

void Recorder::stop() {
    {
        const std::lock_guard lock(mutex_);
        // Set under the mutex so that the worker cannot miss it between testing its condition and
        // going to sleep.
        stopping_ = true;
    }
    changed_.notify_all();
    if (worker_.joinable()) worker_.join();
}

bool Recorder::failed() {
    const std::lock_guard lock(mutex_);
    return static_cast<bool>(failure_);
}

void Recorder::rethrowFailure() {
    const std::lock_guard lock(mutex_);
    if (failure_) std::rethrow_exception(failure_);
}

void Recorder::submit(Job job) {
    {
        const std::lock_guard lock(mutex_);
        if (failure_) std::rethrow_exception(failure_);
        jobs_.push_back(job);
    }
    changed_.notify_all();
    submitted_ += job.count;
}

platform::Screen* Recorder::takeFreeSlot() {
    std::unique_lock lock(mutex_);
    // Limits the queue to the slots there are. A failure ends the wait as well.
    changed_.wait(lock, [&] { return !free_.empty() || failure_; });
    if (failure_) std::rethrow_exception(failure_);
    platform::Screen* slot = free_.back();
    free_.pop_back();
    return slot;
}

void Recorder::frameBoundary(const platform::Screen& screen, platform::Micros at) {
    if (finished_) throw std::logic_error("frame after the end of the video");
    // Samples before the first boundary, if any, show the first screen.
    if (!started_) *held_ = screen;
    started_ = true;
    const int count = clock_.samplesBefore(at);
    // A screen replaced before any sample falls on it is overwritten without being encoded.
    if (count > 0) {
        submit({held_, count});
        held_ = takeFreeSlot();
    }
    *held_ = screen;
}

void Recorder::finish() {
    if (finished_) return;
    finished_ = true;
    // The last screen has no later boundary to measure it, so it gets one frame. The null job
    // after it tells the worker to finish the encoder and end.
    submit({held_, 1});
    held_ = nullptr;
    submit({nullptr, 0});
    if (worker_.joinable()) worker_.join();
    rethrowFailure();
}

void Recorder::work() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return !jobs_.empty() || stopping_; });
            if (stopping_) return; // given up: the output is discarded
            job = jobs_.front();
            jobs_.pop_front();
        }
        try {
            // After a failure the screens only go back to their slots.
            if (!failed()) {
                if (job.screen == nullptr)
                    encoder_.finish();
                else
                    encoder_.add(*job.screen, job.count);
            }
        } catch (...) {
            // An exception leaving the thread function would end the program, so it is kept for
            // the run.
            const std::lock_guard lock(mutex_);
            failure_ = std::current_exception();
        }
        {
            const std::lock_guard lock(mutex_);
            // The encoder reads the screen in place, so its slot is free only now.
            if (job.screen != nullptr) free_.push_back(job.screen);
        }
        changed_.notify_all();
        if (job.screen == nullptr) return;
    }
}

} // namespace video
