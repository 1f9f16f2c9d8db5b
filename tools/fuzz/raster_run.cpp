/*
 * Replays a list of calls straight on the rasteriser, starting from a cleared screen. The setting
 * calls only change State, which the later drawing calls read. A refill call also uses the scratch
 * and before screens to check that painting a polygon black touches the same pixels as painting it
 * in colour. The guards are compared once, after the last call.
 */
#include "raster_run.h"

#include "property.h"

#include "platform/raster.h"

#include <vector>

namespace fuzz {

namespace {

using platform::Screen;
using platform::raster::Pen;
using platform::raster::Point;
using platform::raster::Thickness;

struct State {
    std::uint8_t colour = 15;
    std::uint16_t pattern = 0xFFFF;
    Thickness thickness = Thickness::normal;
    std::uint8_t fill = 15;
};

std::vector<Point> polygon(const Op& op) {
    std::vector<Point> points;
    // Coordinates are taken in pairs, and an odd one at the end is dropped: five values give two
    // points.
    for (std::size_t i = 0; i + 1 < op.points.size(); i += 2)
        points.push_back({op.points[i], op.points[i + 1]});
    return points;
}

// A filled polygon with its outline, as fillpoly draws it.
void fillWithOutline(Screen& screen, const std::vector<Point>& points, std::uint8_t fill,
                     std::uint8_t outline, const State& s) {
    platform::raster::fillPolygon(screen, points, fill);
    const Pen pen{outline, s.pattern, s.thickness};
    // The modulo joins the last point back to the first; a single point gives a line from that
    // point to itself.
    for (std::size_t i = 0; i < points.size(); ++i)
        platform::raster::drawLine(screen, points[i], points[(i + 1) % points.size()], pen);
}

} // namespace

void runOnRaster(std::span<const Op> ops, GuardedScreen& target, Screen& scratch, Screen& before) {
    Screen& screen = target.screen();
    screen.clear();
    State s;
    for (const Op& op : ops) {
        switch (op.call) {
        case Call::setcolor: s.colour = static_cast<std::uint8_t>(op.a); break;
        case Call::setlinestyle:
            s.pattern = static_cast<std::uint16_t>(op.b);
            s.thickness = op.c == 3 ? Thickness::thick : Thickness::normal;
            break;
        // Style 0 fills with colour 0 whatever op.b holds; every other style fills with op.b.
        case Call::setfillstyle: s.fill = op.a == 0 ? 0 : static_cast<std::uint8_t>(op.b); break;
        case Call::line:
            platform::raster::drawLine(screen, {op.a, op.b}, {op.c, op.d},
                                       Pen{s.colour, s.pattern, s.thickness});
            break;
        case Call::fillpoly: {
            const std::vector<Point> points = polygon(op);
            if (!points.empty()) fillWithOutline(screen, points, s.fill, s.colour, s);
            break;
        }
        case Call::fillellipse:
            platform::raster::fillEllipse(screen, {op.a, op.b}, op.c, op.d, s.fill, s.colour);
            break;
        case Call::bar:
            platform::raster::fillRect(screen, {op.a, op.b}, {op.c, op.d}, s.fill);
            break;
        case Call::putpixel:
            // This writes the pixel directly, without a rasteriser call, so points off the screen
            // are skipped here.
            if (Screen::contains(op.a, op.b))
                screen.at(op.a, op.b) = static_cast<std::uint8_t>(op.c);
            break;
        case Call::refill: {
            const std::vector<Point> points = polygon(op);
            if (points.empty()) break;
            // Drawing in colour 1 on a cleared scratch screen makes a mask of the pixels the fill
            // writes. The copy in before must be taken before the coloured fill, and all three
            // drawings must share the points and line style, or the mask would not match.
            scratch.clear();
            fillWithOutline(scratch, points, 1, 1, s);
            before = screen;
            fillWithOutline(screen, points, static_cast<std::uint8_t>(op.b),
                            static_cast<std::uint8_t>(op.c), s);
            fillWithOutline(screen, points, 0, 0, s);
            checkRefill("rasteriser", before, scratch, screen);
            break;
        }
        }
    }
    if (!target.intact()) fail("rasteriser", "a guard zone beside the screen was written");
}

} // namespace fuzz
