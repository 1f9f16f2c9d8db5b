#pragma once

#include <csignal>

namespace recording {

// What SIGINT, SIGTERM and SIGHUP undo before they end the process: the temporaries of
// outputs not yet in place are removed and a progress line is cleared; then the signal ends
// the process as it would have (the shell sees status 128 + the signal). A signal that was
// ignored when the process started (nohup, a background job) stays ignored. SIGPIPE is
// ignored from then on, so a closed pipe is a write error like any other.
namespace interruption {

// Installs the handlers (once); track() and setLineToClear() do so themselves.
void installHandlers();

// Tracks a temporary in the directory `dirFd` (which stays open while tracked); installs the
// handlers on first use. A directory is removed with AT_REMOVEDIR: track its files after it,
// since the handlers remove in the reverse order. Returns a slot for untrack(); throws
// std::runtime_error when every slot is taken.
enum class Entry { file, directory };
int track(int dirFd, const char* name, Entry entry = Entry::file);
void untrack(int slot) noexcept;

// The handlers write "\r\033[K" to `fd` while a line is shown there; -1 for none.
void setLineToClear(int fd) noexcept;

// Holds SIGINT, SIGTERM and SIGHUP for its lifetime, so that what it covers (a temporary
// created and tracked, every file of a run put in place) happens whole or not at all.
class HeldSignals {
public:
    HeldSignals();
    ~HeldSignals();
    HeldSignals(const HeldSignals&) = delete;
    HeldSignals& operator=(const HeldSignals&) = delete;

private:
    sigset_t previous_;
};

} // namespace interruption

} // namespace recording
