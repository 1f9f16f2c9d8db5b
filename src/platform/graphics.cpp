/*
 * Turns graphics calls into raster operations on the platform's screen, using one session object
 * for the open flag, the styles and the last error. A successful initgraph has to come first:
 * drawing calls check the open flag, and while the session is closed they leave an error and touch
 * no pixel. Before changing pixels they mark the rectangle they may touch in the kept drawn area,
 * if there is one, so a reader of that area can skip the rest. Setters just store state, which the
 * next drawing call picks up.
 */
#include "graphics.h"

#include "platform.h"
#include "platform_internal.h"
#include "raster.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>

namespace {

using platform::raster::Pen;
using platform::raster::Point;
using platform::raster::Thickness;

// Preset line patterns, first pixel in bit 15: dotted 2 on 2 off, centre a long and a short
// dash, dashed 5 on 3 off.
constexpr std::array<std::uint16_t, 4> presetPatterns{0xFFFF, 0xCCCC, 0xFC78, 0xF8F8};

// Cost of one polygon fill on the adapter the original frame pacing was tuned against.
constexpr platform::Micros fillpolyCost{250};

// An error in result stays until graphresult reads it, another error replaces it or the whole
// state is reset; a drawing call that succeeds does not clear it.
struct GraphicsState {
    bool open = false;
    int result = grOk;
    std::uint8_t colour = WHITE;
    Pen pen{};
    int fillPattern = SOLID_FILL;
    std::uint8_t fillColour = WHITE;
};

// The one graphics session of the process: open or closed, the last result, the drawing
// colours and styles.
GraphicsState graphics;

// Keeps the low four bits, so any int gives a valid palette index: 17 becomes 1 and -1 becomes 15.
std::uint8_t paletteIndex(int colour) { return static_cast<std::uint8_t>(colour & 15); }

// Has a side effect: a closed session records grNoInitGraph. getpixel tests the open flag itself,
// so reading a pixel leaves the last result alone.
bool drawable() {
    if (!graphics.open) graphics.result = grNoInitGraph;
    return graphics.open;
}

std::uint8_t effectiveFill() {
    return graphics.fillPattern == EMPTY_FILL ? std::uint8_t{BLACK} : graphics.fillColour;
}

// The stored pen supplies pattern and thickness, while the colour is filled in here on each use,
// so setcolor and setlinestyle can be called in either order.
Pen outlinePen() {
    Pen pen = graphics.pen;
    pen.colour = graphics.colour;
    return pen;
}

// Everything an operation draws lies in the rectangle of its points, widened by `margin`.
void markDrawn(long long x1, long long y1, long long x2, long long y2, int margin = 0) {
    // Corners may come in any order, so they are sorted first. The long long arithmetic keeps the
    // margin from overflowing at extreme int coordinates.
    if (platform::DrawnArea* drawn = platform::detail::keptDrawnArea)
        drawn->add(std::min(x1, x2) - margin, std::min(y1, y2) - margin, std::max(x1, x2) + margin,
                   std::max(y1, y2) + margin);
}

// An empty polygon leaves left at INT_MAX and right at INT_MIN. The margin then moves both
// inwards, so nothing overflows, and add drops the rectangle because left exceeds right.
void markDrawn(std::span<const Point> polygon, int margin) {
    platform::DrawnArea* drawn = platform::detail::keptDrawnArea;
    if (drawn == nullptr) return;
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    for (const Point p : polygon) {
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    drawn->add(left - margin, top - margin, right + margin, bottom + margin);
}

int lineMargin(const Pen& pen) { return pen.thickness == Thickness::thick ? 1 : 0; }

} // namespace

namespace platform::detail {
// Resets the state without closing the display, unlike closegraph.
void forgetGraphics() { graphics = GraphicsState{}; }
bool graphicsOpen() { return graphics.open; }
} // namespace platform::detail

void initgraph(int* graphdriver, int* graphmode, const char* /*pathtodriver*/) {
    // A repeated initgraph closes the display first, so each open is paired with a close.
    if (graphics.open) closegraph();
    const int driver = graphdriver != nullptr ? *graphdriver : DETECT;
    if (driver != DETECT && driver != VGA) {
        graphics.result = grNotDetected;
        if (graphdriver != nullptr) *graphdriver = grNotDetected;
        return;
    }
    // The mode is checked just for an explicit VGA request; with DETECT the incoming mode is
    // ignored and overwritten on success.
    if (driver == VGA && (graphmode == nullptr || *graphmode != VGAHI)) {
        graphics.result = grInvalidMode;
        return;
    }
    if (!platform::display().open()) {
        graphics.result = grNotDetected;
        if (graphdriver != nullptr) *graphdriver = grNotDetected;
        return;
    }
    // The reset waits until the display has opened, so a failed attempt keeps the previous colours
    // and styles. It also sets the last result back to grOk.
    graphics = GraphicsState{};
    graphics.open = true;
    if (graphdriver != nullptr) *graphdriver = VGA;
    if (graphmode != nullptr) *graphmode = VGAHI;
    platform::screen().clear();
    // Clearing can change any pixel, so the whole screen counts as drawn on.
    if (platform::DrawnArea* drawn = platform::detail::keptDrawnArea) drawn->addAll();
}

int graphresult() {
    const int result = graphics.result;
    graphics.result = grOk;
    return result;
}

const char* grapherrormsg(int errorcode) {
    switch (errorcode) {
    case grOk: return "No error";
    case grNoInitGraph: return "(BGI) Graphics not installed (use initgraph)";
    case grNotDetected: return "Graphics hardware not detected";
    case grFileNotFound: return "Device driver file not found";
    case grInvalidDriver: return "Invalid device driver file";
    case grNoLoadMem: return "Not enough memory to load driver";
    case grNoScanMem: return "Out of memory in scan fill";
    case grNoFloodMem: return "Out of memory in flood fill";
    case grFontNotFound: return "Font file not found";
    case grNoFontMem: return "Not enough memory to load font";
    case grInvalidMode: return "Invalid graphics mode for selected driver";
    case grError: return "Graphics error";
    case grIOerror: return "Graphics I/O error";
    case grInvalidFont: return "Invalid font file";
    case grInvalidFontNum: return "Invalid font number";
    default: return "Graphics error";
    }
}

void closegraph() {
    if (!graphics.open) return;
    platform::display().close();
    // Colours, styles and the last result survive closing; the next successful initgraph resets
    // them.
    graphics.open = false;
}

int getmaxx() { return platform::screenWidth - 1; }
int getmaxy() { return platform::screenHeight - 1; }

void setcolor(int color) { graphics.colour = paletteIndex(color); }
int getcolor() { return graphics.colour; }

void setlinestyle(int linestyle, unsigned upattern, int thickness) {
    if (linestyle < SOLID_LINE || linestyle > USERBIT_LINE ||
        (thickness != NORM_WIDTH && thickness != THICK_WIDTH)) {
        graphics.result = grError;
        return;
    }
    // The pattern argument counts just for USERBIT_LINE, where its low 16 bits are kept; other
    // styles index the preset table, which the range check above makes valid.
    graphics.pen.pattern = linestyle == USERBIT_LINE
                               ? static_cast<std::uint16_t>(upattern)
                               : presetPatterns[static_cast<std::size_t>(linestyle)];
    graphics.pen.thickness = thickness == THICK_WIDTH ? Thickness::thick : Thickness::normal;
}

void line(int x1, int y1, int x2, int y2) {
    ++platform::detail::mutableCallCounts().line;
    if (!drawable()) return;
    const Pen pen = outlinePen();
    markDrawn(x1, y1, x2, y2, lineMargin(pen));
    platform::raster::drawLine(platform::screen(), {x1, y1}, {x2, y2}, pen);
}

void setfillstyle(int pattern, int color) {
    ++platform::detail::mutableCallCounts().setfillstyle;
    if (pattern < EMPTY_FILL || pattern > USER_FILL) {
        graphics.result = grError;
        return;
    }
    graphics.fillPattern = pattern;
    graphics.fillColour = paletteIndex(color);
}

void fillpoly(int numpoints, std::span<const std::int16_t> polypoints) {
    ++platform::detail::mutableCallCounts().fillpoly;
    if (!drawable()) return;
    // Charged before the point count is looked at, so an empty polygon costs the same 250
    // microseconds as a full one, while a closed session costs nothing.
    platform::clock().charge(fillpolyCost);
    if (numpoints <= 0) return;
    // Limits the count to the complete pairs present: numpoints 5 with a span of 9 values gives 4
    // points, and the odd last value is ignored.
    const auto count = std::min(static_cast<std::size_t>(numpoints), polypoints.size() / 2);
    constexpr std::size_t inlinePoints = 16;
    std::array<Point, inlinePoints> points{};
    // More than 16 points draws nothing and reports grNoScanMem, though the call has already been
    // counted and charged.
    if (count > inlinePoints) {
        graphics.result = grNoScanMem;
        return;
    }
    for (std::size_t i = 0; i < count; ++i)
        points[i] = {polypoints[2 * i], polypoints[2 * i + 1]};
    const std::span<const Point> polygon(points.data(), count);
    const Pen pen = outlinePen();
    markDrawn(polygon, lineMargin(pen));
    auto& screen = platform::screen();
    const std::uint8_t fill = effectiveFill();
    platform::raster::fillPolygon(screen, polygon, fill);
    // The fill has just drawn these very edges in a thin solid line of its colour (a car's
    // outline and body share it): drawing them again would change no pixel.
    if (pen.colour == fill && pen.pattern == 0xFFFF && pen.thickness == Thickness::normal) return;
    // The modulo closes the outline: with 4 points, the last edge runs from point 3 back to point
    // 0.
    for (std::size_t i = 0; i < count; ++i)
        platform::raster::drawLine(screen, polygon[i], polygon[(i + 1) % count], pen);
}

void fillellipse(int x, int y, int xradius, int yradius) {
    ++platform::detail::mutableCallCounts().fillellipse;
    if (!drawable()) return;
    // Widening to long long before taking the absolute value keeps INT_MIN and the sums below in
    // range. A centre of 10 with radius -4 marks columns 6 to 14.
    const long long rx = std::llabs(xradius), ry = std::llabs(yradius);
    markDrawn(x - rx, y - ry, x + rx, y + ry);
    platform::raster::fillEllipse(platform::screen(), {x, y}, xradius, yradius, effectiveFill(),
                                  graphics.colour);
}

void bar(int left, int top, int right, int bottom) {
    ++platform::detail::mutableCallCounts().bar;
    if (!drawable()) return;
    markDrawn(left, top, right, bottom);
    platform::raster::fillRect(platform::screen(), {left, top}, {right, bottom}, effectiveFill());
}

unsigned getpixel(int x, int y) {
    if (!graphics.open || !platform::Screen::contains(x, y)) return 0;
    return platform::screen().at(x, y);
}

void putpixel(int x, int y, int color) {
    // The session check comes first, so a closed session records its error even for a point off
    // the screen; with an open one, such a point is skipped without an error.
    if (!drawable() || !platform::Screen::contains(x, y)) return;
    markDrawn(x, y, x, y);
    platform::screen().at(x, y) = paletteIndex(color);
}
