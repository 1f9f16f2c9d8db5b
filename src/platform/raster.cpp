#include "raster.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace platform::raster {

namespace {

__extension__ using Wide = __int128; // products of two 32-bit differences need more than 64 bits

void plot(Screen& screen, std::int64_t x, std::int64_t y, std::uint8_t colour) {
    if (x >= 0 && x < screenWidth && y >= 0 && y < screenHeight)
        screen.at(static_cast<int>(x), static_cast<int>(y)) = colour;
}

std::int64_t floorDiv(Wide num, Wide den) { // den > 0
    Wide q = num / den;
    if ((num % den) != 0 && num < 0) --q;
    return static_cast<std::int64_t>(q);
}

// i-th step of the minor axis: round(i * minor / major), halves away from the start.
std::int64_t minorOffset(std::int64_t i, std::int64_t minor, std::int64_t major) {
    return floorDiv(Wide{2} * i * minor + major, Wide{2} * major);
}

} // namespace

void drawLine(Screen& screen, Point from, Point to, const Pen& pen) {
    const std::int64_t x0 = from.x, y0 = from.y;
    const std::int64_t dx = std::int64_t{to.x} - x0, dy = std::int64_t{to.y} - y0;
    const std::int64_t adx = std::llabs(dx), ady = std::llabs(dy);
    const bool xMajor = adx >= ady;
    const std::int64_t steps = xMajor ? adx : ady;
    const std::int64_t majorStart = xMajor ? x0 : y0;
    const std::int64_t minorStart = xMajor ? y0 : x0;
    const std::int64_t majorSign = (xMajor ? dx : dy) < 0 ? -1 : 1;
    const std::int64_t minorSign = (xMajor ? dy : dx) < 0 ? -1 : 1;
    const std::int64_t minorSteps = xMajor ? ady : adx;
    const std::int64_t majorLimit = (xMajor ? screenWidth : screenHeight) - 1;

    // Only the steps whose major coordinate lies on the screen can set a pixel.
    std::int64_t first = 0, last = steps;
    if (majorSign > 0) {
        first = std::max(first, -majorStart);
        last = std::min(last, majorLimit - majorStart);
    } else {
        first = std::max(first, majorStart - majorLimit);
        last = std::min(last, majorStart);
    }
    const bool thick = pen.thickness == Thickness::thick;
    for (std::int64_t i = first; i <= last; ++i) {
        if (((pen.pattern >> (15 - (i & 15))) & 1) == 0) continue;
        const std::int64_t major = majorStart + majorSign * i;
        const std::int64_t minor =
            minorStart + minorSign * (steps == 0 ? 0 : minorOffset(i, minorSteps, steps));
        for (std::int64_t across = thick ? -1 : 0; across <= (thick ? 1 : 0); ++across) {
            if (xMajor)
                plot(screen, major, minor + across, pen.colour);
            else
                plot(screen, minor + across, major, pen.colour);
        }
    }
}

namespace {

// Where an edge crosses a scan line: x = num / den exactly, den > 0.
struct Crossing {
    Wide num;
    Wide den;
    bool operator<(const Crossing& o) const { return num * o.den < o.num * den; }
};

template <typename Store>
void fillScanLines(Screen& screen, std::span<const Point> points, std::uint8_t colour,
                   Store& crossings) {
    const auto [lowest, highest] = std::minmax_element(
        points.begin(), points.end(), [](Point a, Point b) { return a.y < b.y; });
    const int top = std::max(lowest->y, 0);
    const int bottom = std::min(highest->y, screenHeight - 1);
    const std::size_t n = points.size();
    for (int y = top; y <= bottom; ++y) {
        std::size_t count = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const Point a = points[i], b = points[(i + 1) % n];
            if (a.y == b.y) continue;
            const Point lo = a.y < b.y ? a : b, hi = a.y < b.y ? b : a;
            if (y < lo.y || y >= hi.y) continue; // each vertex counted once
            const Wide den = Wide{hi.y} - lo.y;
            crossings[count++] = Crossing{Wide{lo.x} * den + (Wide{y} - lo.y) * (Wide{hi.x} - lo.x), den};
        }
        std::sort(crossings.begin(), crossings.begin() + static_cast<std::ptrdiff_t>(count));
        for (std::size_t k = 0; k + 1 < count; k += 2) {
            const Crossing& l = crossings[k];
            const Crossing& r = crossings[k + 1];
            const std::int64_t left = std::max<std::int64_t>(-floorDiv(-l.num, l.den), 0);
            const std::int64_t right = std::min<std::int64_t>(floorDiv(r.num, r.den), screenWidth - 1);
            if (left > right) continue;
            auto row = screen.row(y);
            std::fill(row.begin() + left, row.begin() + right + 1, colour);
        }
    }
}

} // namespace

void fillPolygon(Screen& screen, std::span<const Point> points, std::uint8_t colour) {
    if (points.empty()) return;
    // Car bodies have four corners: keep small polygons off the heap.
    constexpr std::size_t inlineEdges = 32;
    if (points.size() <= inlineEdges) {
        std::array<Crossing, inlineEdges> crossings;
        fillScanLines(screen, points, colour, crossings);
    } else {
        std::vector<Crossing> crossings(points.size());
        fillScanLines(screen, points, colour, crossings);
    }
    const Pen edge{colour, 0xFFFF, Thickness::normal};
    for (std::size_t i = 0; i < points.size(); ++i)
        drawLine(screen, points[i], points[(i + 1) % points.size()], edge);
}

namespace {

Wide isqrt(Wide v) { // floor(sqrt(v)), v >= 0
    auto r = static_cast<Wide>(std::sqrt(static_cast<long double>(v)));
    while (r > 0 && r * r > v) --r;
    while ((r + 1) * (r + 1) <= v) ++r;
    return r;
}

} // namespace

void fillEllipse(Screen& screen, Point centre, int rxIn, int ryIn, std::uint8_t fill,
                 std::uint8_t edge) {
    const std::int64_t rx = std::llabs(std::int64_t{rxIn}), ry = std::llabs(std::int64_t{ryIn});
    const std::int64_t cx = centre.x, cy = centre.y;
    if (rx == 0 || ry == 0) {
        const Pen pen{edge, 0xFFFF, Thickness::normal};
        const auto clampInt = [](std::int64_t v) {
            return static_cast<int>(std::clamp<std::int64_t>(v, -(1 << 30), 1 << 30));
        };
        // Beyond the screen the clamp changes no pixel that is drawn.
        drawLine(screen, {clampInt(cx - rx), clampInt(cy - ry)}, {clampInt(cx + rx), clampInt(cy + ry)}, pen);
        return;
    }
    // Half-width of row dy: the largest dx with dx^2 ry^2 < rx^2 (ry^2 - dy^2); -1 where no dx
    // has it.
    const auto halfWidth = [&](std::int64_t dy) -> std::int64_t {
        if (dy <= -ry || dy >= ry) return -1;
        const Wide q = (Wide{rx} * rx * (Wide{ry} * ry - Wide{dy} * dy) - 1) / (Wide{ry} * ry);
        return static_cast<std::int64_t>(isqrt(q));
    };
    const std::int64_t firstRow = std::max<std::int64_t>(-ry, -cy);
    const std::int64_t lastRow = std::min<std::int64_t>(ry, screenHeight - 1 - cy);
    for (std::int64_t dy = firstRow; dy <= lastRow; ++dy) {
        const std::int64_t w = halfWidth(dy);
        // Pixels with |dx| <= inner have all four neighbours in the set.
        const std::int64_t inner = std::min({halfWidth(dy - 1), halfWidth(dy + 1), w - 1});
        const std::int64_t from = std::max<std::int64_t>(-w, -cx);
        const std::int64_t to = std::min<std::int64_t>(w, screenWidth - 1 - cx);
        auto row = screen.row(static_cast<int>(cy + dy));
        for (std::int64_t dx = from; dx <= to; ++dx)
            row[static_cast<std::size_t>(cx + dx)] = std::llabs(dx) <= inner ? fill : edge;
    }
}

void fillRect(Screen& screen, Point a, Point b, std::uint8_t colour) {
    const int left = std::max(std::min(a.x, b.x), 0);
    const int right = std::min(std::max(a.x, b.x), screenWidth - 1);
    const int top = std::max(std::min(a.y, b.y), 0);
    const int bottom = std::min(std::max(a.y, b.y), screenHeight - 1);
    if (left > right || top > bottom) return;
    for (int y = top; y <= bottom; ++y) {
        auto row = screen.row(y);
        std::fill(row.begin() + left, row.begin() + right + 1, colour);
    }
}

} // namespace platform::raster
