#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>

namespace recording {

// A one-line progress bar redrawn in place on a terminal stream, at most ten times a second.
// The caller decides whether the stream is a terminal (see isTerminal). The line is cleared
// when the bar is finished or destroyed, and by a signal that ends the process.
class ProgressBar {
public:
    ProgressBar(std::FILE* out, std::int64_t total);
    ~ProgressBar();
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;
    void update(std::int64_t done);
    void finish();

private:
    void draw(std::int64_t done);

    std::FILE* out_;
    std::int64_t total_;
    std::chrono::steady_clock::time_point lastDraw_{};
    bool shown_ = true;
};

bool isTerminal(std::FILE* stream);

} // namespace recording
