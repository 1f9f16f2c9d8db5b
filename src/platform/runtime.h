#pragma once

// The run time of the original system: keyboard, clock, random source, console and exit.
// In a namespace of its own, since several names clash with the C library's.

#include <ctime>

namespace dos {

// A key is waiting; never consumes it. Each call is a frame boundary: the screen is shown
// and the program waits for the clock to catch up with the time it has been charged.
int kbhit();
// Takes one key without echo: from the display while graphics is open, otherwise from the
// console (one byte when standard input is not a terminal; at end of input it returns -1 at
// once).
int getch();

// Whole seconds of the installed clock; also stored through t when it is not null.
std::time_t time(std::time_t* t);
double difftime(std::time_t end, std::time_t start);
// Charges ms milliseconds of program time and sleeps until the wall clock catches up.
void delay(unsigned ms);

// The classic PC C run time's generator: state = state * 22695477 + 1 (mod 2^32), results
// are bits 16 to 30 of the new state, 0 to 32767.
void srand(unsigned seed);
int rand();
// 0 to n - 1, as rand() * n / 32768 in 32-bit arithmetic.
int random(int n);

// Writes to standard output, flushed when that is a terminal.
void cputs(const char* text);
[[noreturn]] void exit(int status);

} // namespace dos
