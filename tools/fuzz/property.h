#pragma once

#include "platform/screen.h"

namespace fuzz {

// Reports a broken property on stderr and aborts: the fuzzer keeps the input that did it.
[[noreturn]] void fail(const char* engine, const char* what);

// After a fill and a black refill of the same polygon in the same line style, `after` must be
// black where the fill wrote (`written` not 0) and unchanged from `before` everywhere else.
void checkRefill(const char* engine, const platform::Screen& before,
                 const platform::Screen& written, const platform::Screen& after);

} // namespace fuzz
