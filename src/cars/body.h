#pragma once

#include "biili.h"

// Stores in car.corner the body polygon around the car's centre: radius 14 at heading - 30,
// + 30, + 150 and + 210 (front right, front left, rear left, rear right).
void storeBody(biili& car);
