/*
 * Makes Xlib's fatal I/O error path report the loss and end the process without running exit
 * handlers.
 */
#include "x11_connection.h"

#include <X11/Xlib.h>

#include <unistd.h>

namespace platform {

namespace {

[[noreturn]] int onLostConnection(::Display*) {
    constexpr char message[] = "crossing: the connection to the X display was lost\n";
    // The terminating null is not written.
    [[maybe_unused]] const ssize_t ignored = ::write(STDERR_FILENO, message, sizeof message - 1);
    ::_exit(1);
}

} // namespace

void endProcessOnLostX11Connection() { XSetIOErrorHandler(onLostConnection); }

} // namespace platform
