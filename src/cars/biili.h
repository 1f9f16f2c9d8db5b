#pragma once

#include <cstdint>

// Range of the random entry countdown, in frames.
constexpr int newCar = 2000;

// Lane counters: [entry side - 1][0 left-turn lane, 1 straight/right lane]. Each counts the
// cars admitted to the lane and not yet released, waiting ones included. Limits 8 on the
// west and east arms, 6 on the south and north arms.
extern std::int16_t queue[4][2];

// One car. Positions are screen pixels (y down), headings degrees (0 east, 90 north).
class biili {
public:
    std::int16_t dir1;   // entry side: 1 west, 2 south, 3 east, 4 north
    std::int16_t dir2;   // exit side, never dir1 once admitted
    std::int16_t origoX; // centre
    std::int16_t origoY;
    std::int16_t rad;       // distance along the diagonal of a left turn
    std::int16_t angle;     // heading, unreduced (360 occurs)
    std::int16_t vari;      // body colour 1..13
    std::int16_t sCounter;  // blink counter 150..1, -1 with no turn signal
    std::int16_t moveAgain; // frames to wait before the next try to move
    std::int16_t stage;     // 1 approach, 2 first arc, 3 exit run, 4 diagonal, 5 second arc
    std::int16_t corner[8]; // body polygon as last drawn (or as placed at admission)
    bool signal_r;
    bool signal_l;
    std::int16_t eta; // entry countdown in frames; 0 on the road

    // Lane admission and placement at the lane's spawn point; redraws the pair while the
    // matching lane is full.
    void initDir();
    // Random attributes, then admission.
    biili();
    void drawCar();
    void drawBlinker();
    // Erases the last drawn body, only if the car may move.
    void removeCar();
    // At most one step along the path; respawns the car at its exit position.
    void moveCar();
    // May the car take its next step? Reads the pixel 17 px ahead and, at the stop line,
    // the signal. Holding sets moveAgain to 20 (not for a straight-on car held by its signal).
    bool isMoving();
};

// Re-creates a car that has left the screen, in place, with new attributes.
void respawn(biili& car);
