#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>

namespace recording {

// A one-line progress bar redrawn in place on a terminal stream, at most ten times a second.
// The caller decides whether the stream is a terminal (see isTerminal).
class ProgressBar {
public:
    ProgressBar(std::FILE* out, std::int64_t total);
    void update(std::int64_t done);
    // Clears the line.
    void finish();

private:
    void draw(std::int64_t done);

    std::FILE* out_;
    std::int64_t total_;
    std::chrono::steady_clock::time_point lastDraw_{};
};

bool isTerminal(std::FILE* stream);

} // namespace recording
