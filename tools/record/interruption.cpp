/*
 * Keeps a fixed table of temporaries that a signal handler can walk without allocating or locking.
 * track() claims a slot and untrack() frees it; when an ending signal arrives, the handler unlinks
 * what is still active, clears the progress line and raises the signal again. HeldSignals
 * postpones those signals around steps that must not be split.
 */
#include "interruption.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include <fcntl.h>
#include <unistd.h>

namespace recording::interruption {

namespace {

constexpr std::array endingSignals = {SIGINT, SIGTERM, SIGHUP};

// Read by the handlers, so plain storage and lock-free flags only.
struct Slot {
    // A slot being filled is claimed but its fields are incomplete, so the handlers pass over it.
    enum State : int { free, filling, active };
    std::atomic<int> state{free};
    pid_t owner = 0; // a forked child does not remove its parent's temporaries
    int dirFd = -1;
    int flags = 0;              // for unlinkat
    std::array<char, 256> name; // one path component
};

std::array<Slot, 64> slots;
std::atomic<int> lineFd{-1};
bool installed = false;

// Runs inside a signal handler: only async-signal-safe calls and lock-free atomics belong here.
void removeTracked() {
    const pid_t self = ::getpid();
    const auto ours = [self](const Slot& s) {
        return s.state.load() == Slot::active && s.owner == self;
    };
    for (Slot& s : slots)
        if (ours(s) && s.flags == 0 && ::unlinkat(s.dirFd, s.name.data(), 0) == 0)
            s.state.store(Slot::free);
    // Directories once they are empty: inner ones first, whatever their slots.
    for (bool removedOne = true; removedOne;) {
        // With an outer folder in slot 0 and its inner one in slot 1, the first pass fails on the
        // outer and removes the inner, the second removes the outer, and the third removes nothing
        // and ends the loop.
        removedOne = false;
        for (Slot& s : slots)
            if (ours(s) && s.flags != 0 && ::unlinkat(s.dirFd, s.name.data(), s.flags) == 0) {
                s.state.store(Slot::free);
                removedOne = true;
            }
    }
}

void onEndingSignal(int signal) {
    const int savedErrno = errno;
    removeTracked();
    const int fd = lineFd.load();
    if (fd >= 0) {
        constexpr char clear[] = "\r\033[K";
        [[maybe_unused]] const ssize_t ignored = ::write(fd, clear, sizeof clear - 1);
    }
    // SA_RESETHAND has restored the default action; the signal, blocked while this handler
    // runs, ends the process as soon as it returns.
    ::raise(signal);
    errno = savedErrno;
}

} // namespace

void installHandlers() {
    if (installed) return;
    installed = true;
    struct sigaction action {};
    action.sa_handler = onEndingSignal;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    // All three are blocked while one is handled, so a second signal cannot cut the removal short.
    for (const int s : endingSignals)
        sigaddset(&action.sa_mask, s);
    for (const int s : endingSignals) {
        struct sigaction previous {};
        if (::sigaction(s, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) continue;
        ::sigaction(s, &action, nullptr);
    }
    std::signal(SIGPIPE, SIG_IGN);
}

int track(int dirFd, const char* name, Entry entry) {
    installHandlers();
    const std::size_t length = std::strlen(name);
    for (std::size_t i = 0; i < slots.size(); ++i) {
        Slot& s = slots[i];
        // Set afresh for each slot, since a failed exchange overwrites it with the state found.
        int expected = Slot::free;
        if (!s.state.compare_exchange_strong(expected, Slot::filling)) continue;
        // The terminator needs a place too: 255 characters fit, 256 do not. The claimed slot is
        // given back before throwing.
        if (length >= s.name.size()) {
            s.state.store(Slot::free);
            throw std::runtime_error("temporary name too long");
        }
        s.owner = ::getpid();
        s.dirFd = dirFd;
        s.flags = entry == Entry::directory ? AT_REMOVEDIR : 0;
        std::memcpy(s.name.data(), name, length + 1);
        // Stored last, so that a handler seeing the slot active also sees its complete name and
        // descriptor.
        s.state.store(Slot::active);
        return static_cast<int>(i);
    }
    throw std::runtime_error("too many temporaries at once");
}

void untrack(int slot) noexcept {
    // Out-of-range values are ignored, so a caller may pass -1 for no slot.
    if (slot >= 0 && slot < static_cast<int>(slots.size()))
        slots[static_cast<std::size_t>(slot)].state.store(Slot::free);
}

void setLineToClear(int fd) noexcept {
    if (fd >= 0) installHandlers();
    lineFd.store(fd);
}

// A signal arriving meanwhile stays pending and is delivered once unblocked. The mask is that of
// the calling thread alone.
HeldSignals::HeldSignals() {
    sigset_t held;
    sigemptyset(&held);
    for (const int s : endingSignals)
        sigaddset(&held, s);
    ::pthread_sigmask(SIG_BLOCK, &held, &previous_);
}

// Puts back the saved mask instead of unblocking, so an inner holder leaves the signals held for
// the outer one.
HeldSignals::~HeldSignals() { ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }

} // namespace recording::interruption
