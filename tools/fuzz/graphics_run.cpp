/*
 * Replays decoded calls through the graphics API, between initgraph and closegraph, on the
 * platform's screen. Colours and styles set by one call stay in force for later ones, so the order
 * of the calls matters. A refill draws its polygon three times and hands three pictures to
 * checkRefill.
 */
#include "graphics_run.h"

#include "property.h"

#include "platform/graphics.h"
#include "platform/platform.h"

#include <vector>

namespace fuzz {

namespace {

std::vector<std::int16_t> polygon(const Op& op) {
    std::vector<std::int16_t> points;
    // The cast keeps the low 16 bits: 40000 becomes -25536.
    for (const int v : op.points)
        points.push_back(static_cast<std::int16_t>(v));
    return points;
}

} // namespace

void runOnGraphics(std::span<const Op> ops, platform::Screen& scratch, platform::Screen& before) {
    int driver = DETECT, mode = 0;
    initgraph(&driver, &mode, "");
    if (graphresult() != grOk) fail("graphics", "initgraph failed");
    platform::Screen& screen = platform::screen();
    for (const Op& op : ops) {
        switch (op.call) {
        case Call::setcolor: setcolor(op.a); break;
        case Call::setlinestyle: setlinestyle(op.a, static_cast<unsigned>(op.b), op.c); break;
        case Call::setfillstyle: setfillstyle(op.a, op.b); break;
        case Call::line: line(op.a, op.b, op.c, op.d); break;
        case Call::fillpoly: fillpoly(op.a, polygon(op)); break;
        case Call::fillellipse: fillellipse(op.a, op.b, op.c, op.d); break;
        case Call::bar: bar(op.a, op.b, op.c, op.d); break;
        case Call::putpixel: putpixel(op.a, op.b, op.c); break;
        case Call::refill: {
            const std::vector<std::int16_t> points = polygon(op);
            // Which pixels this polygon's fill writes in the current line style.
            before = screen;
            // White on the cleared screen leaves a mask of the pixels the fill reaches, kept in
            // scratch.
            screen.clear();
            setcolor(WHITE);
            setfillstyle(SOLID_FILL, WHITE);
            fillpoly(op.a, points);
            scratch = screen;
            // The picture must be back before the coloured fill, because the result after the
            // black one is checked against it.
            screen = before;
            setcolor(op.c);
            setfillstyle(SOLID_FILL, op.b);
            fillpoly(op.a, points);
            // The line style is left alone throughout, so all three fills cover the same pixels.
            // Black stays set for the calls that follow.
            setcolor(BLACK);
            setfillstyle(SOLID_FILL, BLACK);
            fillpoly(op.a, points);
            checkRefill("graphics", before, scratch, screen);
            break;
        }
        }
    }
    closegraph();
}

} // namespace fuzz
