/*
 * Draws a bar over itself on one terminal line and erases it at the end. The constructor gives the
 * stream's descriptor to the interruption code and finish() withdraws it, so the two bracket the
 * time in which a signal has a line to clear. Calls to update() belong between them.
 */
#include "progress_bar.h"

#include "interruption.h"

#include <algorithm>
#include <string>

#include <unistd.h>

namespace recording {

ProgressBar::ProgressBar(std::FILE* out, std::int64_t total) : out_(out), total_(total) {
    interruption::setLineToClear(::fileno(out_));
}

ProgressBar::~ProgressBar() { finish(); }

void ProgressBar::update(std::int64_t done) {
    const auto now = std::chrono::steady_clock::now();
    // The time limit doesn't apply once done reaches the total: of 3000 frames, 2999 may be
    // skipped but 3000 is drawn.
    if (done < total_ && now - lastDraw_ < std::chrono::milliseconds(100)) return;
    lastDraw_ = now;
    draw(done);
}

void ProgressBar::draw(std::int64_t done) {
    constexpr int width = 40;
    // A total of zero counts as complete, which also avoids dividing by it.
    const double fraction =
        total_ > 0 ? std::clamp(static_cast<double>(done) / static_cast<double>(total_), 0.0, 1.0)
                   : 1.0;
    // Truncation keeps the bar short of full until the end: 2999 of 3000 gives 39 marks and 99%.
    const int filled = static_cast<int>(fraction * width);
    const std::string bar = std::string(static_cast<std::size_t>(filled), '#') +
                            std::string(static_cast<std::size_t>(width - filled), '.');
    std::fprintf(out_, "\r[%s] %3d%%  frame %lld / %lld", bar.c_str(),
                 static_cast<int>(fraction * 100), static_cast<long long>(done),
                 static_cast<long long>(total_));
    std::fflush(out_);
}

void ProgressBar::finish() {
    // The destructor calls this again after an explicit finish(); the flag makes that second call
    // do nothing.
    if (!shown_) return;
    shown_ = false;
    interruption::setLineToClear(-1);
    std::fputs("\r\033[K", out_);
    std::fflush(out_);
}

bool isTerminal(std::FILE* stream) { return ::isatty(::fileno(stream)) != 0; }

} // namespace recording
