#pragma once

#include <cstdio>
#include <string_view>

namespace platform::console {

// Text goes to `out` (standard output unless a test redirects it), flushed after every
// write when it is a terminal.
void write(std::string_view text);
void redirect(std::FILE* out);

// One key from standard input, without echo on a terminal (its settings are restored
// before returning); one byte otherwise; -1 at end of input.
int readKey();

} // namespace platform::console
