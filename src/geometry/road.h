#pragma once

// Draws the fixed road picture on a cleared screen. Leaves the colour light grey and the line
// style dashed and thin; the caller sets its own.
void drawRoad();
