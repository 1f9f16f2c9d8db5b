#pragma once

#include <string>

// calcX(0, angle, radius) and calcY(0, angle, radius) for every angle and radius the system
// passes: each angle from -89 to 570 with radii 12, 14, 17 and 51, then distances 0 to 300
// at angles 15, 105, 195 and 285. One line "angle radius x y" each, so that builds can be
// compared line by line.
std::string polarTable();
