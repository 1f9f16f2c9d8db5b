#pragma once

// Polar helpers: the only place where angles become screen offsets. Angles are whole degrees,
// counter-clockwise from east, unreduced (the callers pass -89 to 570); y grows downwards.

namespace geometry {
// Rounds half up for val >= 0 and truncates toward zero for val < 0 (-2.7 gives -2).
// Deliberate: every car's pixel shape is drawn with this asymmetry.
int round(double val);

// cos(angle) * radius and sin(angle) * radius as calcX and calcY must see them: the function
// value and the product carried with 64-bit significands, only the product rounded to double.
// Computed in double-double arithmetic, without long double; slower than plain double, so
// calcX and calcY use it only where plain double could round differently.
double cosProduct(int angle, int radius);
double sinProduct(int angle, int radius);
} // namespace geometry

// For every (angle, radius) the system passes (polar_domain.h) both are looked up in a table
// made on first use from the same evaluation.

// x + round(cos(angle) * radius), with the product carried in extended precision.
int calcX(int x, int angle, int radius);
// y - round(sin(angle) * radius): the screen's y axis points down.
int calcY(int y, int angle, int radius);
