/*
 * Writes text to a replaceable stream and reads single keys from standard input. A key read
 * flushes pending output first, so a prompt is visible before the wait, and on a terminal a guard
 * object holds the changed settings just for that read.
 */
#include "console.h"

#include <termios.h>
#include <unistd.h>

namespace platform::console {

namespace {

std::FILE* output = nullptr;

std::FILE* out() { return output != nullptr ? output : stdout; }

// Non-canonical, no echo, Ctrl-C read as a key, for the lifetime of the guard.
class RawTerminal {
public:
    explicit RawTerminal(int fd) : fd_(fd) {
        // On failure active_ stays false, so the destructor does not write back settings that were
        // never read.
        if (tcgetattr(fd_, &saved_) != 0) return;
        termios raw = saved_;
        raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG);
        // With one byte required and no timeout, read blocks until a key arrives.
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
        active_ = tcsetattr(fd_, TCSANOW, &raw) == 0;
    }
    ~RawTerminal() {
        if (active_) tcsetattr(fd_, TCSANOW, &saved_);
    }
    RawTerminal(const RawTerminal&) = delete;
    RawTerminal& operator=(const RawTerminal&) = delete;

private:
    int fd_;
    termios saved_{};
    bool active_ = false;
};

} // namespace

void redirect(std::FILE* target) { output = target; }

void write(std::string_view text) {
    std::FILE* f = out();
    std::fwrite(text.data(), 1, text.size(), f);
    if (isatty(fileno(f))) std::fflush(f);
}

int readKey() {
    std::fflush(out());
    unsigned char byte = 0;
    if (isatty(STDIN_FILENO)) {
        const RawTerminal guard(STDIN_FILENO);
        // The result is worked out before guard is destroyed, so the terminal is restored after a
        // key and after a failed read alike.
        return ::read(STDIN_FILENO, &byte, 1) == 1 ? byte : -1;
    }
    return ::read(STDIN_FILENO, &byte, 1) == 1 ? byte : -1;
}

} // namespace platform::console
