#pragma once

#include "cars/biili.h"

#include <span>

constexpr int maxCars = 30;

// Entry spacing countdown in frames, 0..20: while it runs no waiting car counts down.
extern int qWait;

// Starts graphics, or prints the failure on the console, waits for a key and exits with 1.
void grafmode();
// Creates the cars and runs frames until a key is waiting.
void testInit();
// The program: start-up, the frame loop, shutdown. Returns the exit status, 0. Every front
// end (window, browser, recorder) installs its platform and calls this.
int crossingMain();

// Puts the system's globals (signal groups, clock readings, lane counters, entry spacing)
// back as a fresh process has them, so that one process can run the program more than once.
// The platform's own state is reset by platform::install().
void resetSystemState();

// What the running frame loop holds, for observers at the frame boundary (recorders,
// checks). Empty cars outside testInit; lkm is the count of the last completed frame.
struct LoopView {
    std::span<const biili> cars;
    int lkm = 0;
};
const LoopView& loopView();
