#pragma once

// Graphics operations in the style of the classic PC graphics interface, drawing on the
// platform's 640 x 480 sixteen-colour screen. Errors are reported through graphresult, never
// by exceptions. Coordinates outside the screen are clipped.

#include <cstdint>
#include <span>

// Drivers and modes. Only auto-detection is meaningful: it always selects VGA, VGAHI.
inline constexpr int DETECT = 0;
inline constexpr int VGA = 9;
inline constexpr int VGAHI = 2;

// graphresult codes.
enum graphics_errors {
    grOk = 0,
    grNoInitGraph = -1,
    grNotDetected = -2,
    grFileNotFound = -3,
    grInvalidDriver = -4,
    grNoLoadMem = -5,
    grNoScanMem = -6,
    grNoFloodMem = -7,
    grFontNotFound = -8,
    grNoFontMem = -9,
    grInvalidMode = -10,
    grError = -11,
    grIOerror = -12,
    grInvalidFont = -13,
    grInvalidFontNum = -14,
};

// The standard names, in rows as they are usually listed.
// clang-format off
enum COLORS {
    BLACK, BLUE, GREEN, CYAN, RED, MAGENTA, BROWN, LIGHTGRAY,
    DARKGRAY, LIGHTBLUE, LIGHTGREEN, LIGHTCYAN, LIGHTRED, LIGHTMAGENTA, YELLOW, WHITE
};

// Line styles; the 16-bit pattern of each preset is ours (graphics.cpp).
enum line_styles { SOLID_LINE = 0, DOTTED_LINE = 1, CENTER_LINE = 2, DASHED_LINE = 3, USERBIT_LINE = 4 };
enum line_widths { NORM_WIDTH = 1, THICK_WIDTH = 3 };

// Fill patterns. EMPTY_FILL fills in black; the hatched patterns are drawn as solid fills.
enum fill_patterns {
    EMPTY_FILL, SOLID_FILL, LINE_FILL, LTSLASH_FILL, SLASH_FILL, BKSLASH_FILL, LTBKSLASH_FILL,
    HATCH_FILL, XHATCH_FILL, INTERLEAVE_FILL, WIDE_DOT_FILL, CLOSE_DOT_FILL, USER_FILL
};
// clang-format on

// Opens the installed display. *graphdriver DETECT (or VGA) selects 640 x 480, 16 colours and
// sets *graphdriver = VGA, *graphmode = VGAHI; the screen is cleared to black and the drawing
// state reset. Failure is reported by graphresult (grNotDetected when no display can be
// opened). The driver path is accepted and not used: no driver files exist.
void initgraph(int* graphdriver, int* graphmode, const char* pathtodriver);
// The result of the last graphics operation that can fail; reading it resets it to grOk.
int graphresult();
// The standard message text for a graphresult code. Static storage; never null.
const char* grapherrormsg(int errorcode);
// Closes the display. Drawing afterwards sets grNoInitGraph and draws nothing.
void closegraph();

int getmaxx();
int getmaxy();

void setcolor(int color);
int getcolor();
// upattern is used only with USERBIT_LINE; thickness NORM_WIDTH or THICK_WIDTH. An unknown
// style or thickness sets grError and leaves the style as it was.
void setlinestyle(int linestyle, unsigned upattern, int thickness);
void line(int x1, int y1, int x2, int y2);

void setfillstyle(int pattern, int color);
// Fills the polygon of the first numpoints (x, y) pairs, closed, in the fill colour with its
// edges, then outlines it in the current colour and line style. Each call costs 0.25 ms of
// program time: the speed of the adapter the simulation's pacing was tuned on.
void fillpoly(int numpoints, std::span<const std::int16_t> polypoints);
void fillellipse(int x, int y, int xradius, int yradius);
// The rectangle, both corners included, in the fill colour; no outline.
void bar(int left, int top, int right, int bottom);
// The palette index last drawn at (x, y); 0 off the screen or before initgraph.
unsigned getpixel(int x, int y);
void putpixel(int x, int y, int color);
