#include "raster.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace platform::raster {

namespace {

__extension__ using Wide = __int128; // products of two 32-bit differences need more than 64 bits

void plot(Screen& screen, std::int64_t x, std::int64_t y, std::uint8_t colour) {
    if (x >= 0 && x < screenWidth && y >= 0 && y < screenHeight)
        screen.at(static_cast<int>(x), static_cast<int>(y)) = colour;
}

// num = quot * den + rem with 0 <= rem < den.
struct DivMod {
    std::int64_t quot;
    std::int64_t rem;
};

// den > 0; quotient and den fit in 64 bits. A 64-bit division where the operands allow it:
// the 128-bit one is a library call.
DivMod floorDivMod(Wide num, Wide den) {
    constexpr Wide limit = Wide{1} << 62;
    Wide q = 0, r = 0;
    if (num > -limit && num < limit && den < limit) {
        const auto n = static_cast<std::int64_t>(num), d = static_cast<std::int64_t>(den);
        q = n / d;
        r = n % d;
    } else {
        q = num / den;
        r = num % den;
    }
    if (r < 0) {
        --q;
        r += den;
    }
    return {static_cast<std::int64_t>(q), static_cast<std::int64_t>(r)};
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
    if (first > last) return;
    // The minor offset of step i is round(i * minorSteps / steps), halves away from the start:
    // floor((2 i minorSteps + steps) / (2 steps)), carried from step to step as quotient and
    // remainder.
    const std::int64_t den = steps == 0 ? 1 : 2 * steps;
    const bool thick = pen.thickness == Thickness::thick;
    if (pen.pattern == 0xFFFF && !thick && Screen::contains(from.x, from.y) &&
        Screen::contains(to.x, to.y)) {
        // All on the screen (a car's edge): step through the pixel array without clipping.
        const std::ptrdiff_t majorStride = xMajor ? majorSign : majorSign * screenWidth;
        const std::ptrdiff_t minorStride = xMajor ? minorSign * screenWidth : minorSign;
        std::ptrdiff_t at = std::ptrdiff_t{from.y} * screenWidth + from.x;
        std::int64_t rem = steps; // of the offset at step 0, whose quotient is 0
        for (std::int64_t i = 0; i <= steps; ++i) {
            screen.pixels[static_cast<std::size_t>(at)] = pen.colour;
            rem += 2 * minorSteps;
            const bool carry = rem >= den; // conditional moves, no branch: it alternates
            rem = carry ? rem - den : rem;
            at += carry ? majorStride + minorStride : majorStride;
        }
        return;
    }
    DivMod offset = floorDivMod(Wide{2} * first * minorSteps + steps, den);
    for (std::int64_t i = first; i <= last; ++i) {
        if (((pen.pattern >> (15 - (i & 15))) & 1) != 0) {
            const std::int64_t major = majorStart + majorSign * i;
            const std::int64_t minor = minorStart + minorSign * offset.quot;
            for (std::int64_t across = thick ? -1 : 0; across <= (thick ? 1 : 0); ++across) {
                if (xMajor)
                    plot(screen, major, minor + across, pen.colour);
                else
                    plot(screen, minor + across, major, pen.colour);
            }
        }
        offset.rem += 2 * minorSteps;
        const bool carry = offset.rem >= den;
        offset.rem = carry ? offset.rem - den : offset.rem;
        offset.quot += carry ? 1 : 0;
    }
}

namespace {

// Where an edge crosses a scan line: x = quot + rem / den exactly, 0 <= rem < den.
struct Crossing {
    std::int64_t quot;
    std::int64_t rem;
    std::int64_t den;
    bool operator<(const Crossing& o) const {
        if (quot != o.quot) return quot < o.quot;
        return Wide{rem} * o.den < Wide{o.rem} * den;
    }
};

// An edge over the scan lines firstRow to endRow - 1, its crossing kept for the current row.
struct Edge {
    int firstRow;
    int endRow;
    Crossing x;
    DivMod step; // x gained per row, over den
};

// The spans of a car body are short: a few overlapping word stores beat a memset call.
void fillSpan(std::span<std::uint8_t> span, std::uint8_t colour) {
    const std::size_t n = span.size();
    std::uint8_t* const p = span.data();
    const std::uint64_t word = colour * 0x0101010101010101ull;
    if (n >= 8 && n <= 32) {
        std::memcpy(p, &word, 8);
        if (n > 16) {
            std::memcpy(p + 8, &word, 8);
            std::memcpy(p + n - 16, &word, 8);
        }
        std::memcpy(p + n - 8, &word, 8);
    } else if (n >= 4 && n < 8) {
        std::memcpy(p, &word, 4);
        std::memcpy(p + n - 4, &word, 4);
    } else if (n > 0 && n < 4) {
        p[0] = colour;
        p[n / 2] = colour;
        p[n - 1] = colour;
    } else {
        std::fill(span.begin(), span.end(), colour);
    }
}

void advance(Crossing& x, DivMod step) {
    x.rem += step.rem;
    const bool carry = x.rem >= x.den; // conditional moves, no branch
    x.rem = carry ? x.rem - x.den : x.rem;
    x.quot += carry ? step.quot + 1 : step.quot;
}

// The pixels from the left crossing to the right one, both rounded inwards.
void fillBetween(Screen& screen, int y, const Crossing& l, const Crossing& r, std::uint8_t colour) {
    const std::int64_t left = std::max<std::int64_t>(l.quot + (l.rem != 0 ? 1 : 0), 0);
    const std::int64_t right = std::min<std::int64_t>(r.quot, screenWidth - 1);
    if (left > right) return;
    fillSpan(screen.row(y).subspan(static_cast<std::size_t>(left),
                                   static_cast<std::size_t>(right - left + 1)),
             colour);
}

// The edges that cross rows top to bottom, each with its crossing on its first row; returns
// how many.
std::size_t crossingEdges(std::span<const Point> points, int top, int bottom,
                          std::span<Edge> edges) {
    const std::size_t n = points.size();
    std::size_t count = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const Point a = points[i], b = points[(i + 1) % n];
        if (a.y == b.y) continue;
        const Point lo = a.y < b.y ? a : b, hi = a.y < b.y ? b : a;
        // Rows lo.y to hi.y - 1: each vertex counted once.
        const int first = std::max(lo.y, top);
        const int end = std::min(hi.y, bottom + 1);
        if (first >= end) continue;
        const std::int64_t den = std::int64_t{hi.y} - lo.y;
        const std::int64_t dx = std::int64_t{hi.x} - lo.x;
        // Divisions only where needed: an edge starting on the screen starts at lo.x, and a
        // steep one moves less than a pixel a row.
        const DivMod x = first == lo.y
                             ? DivMod{lo.x, 0}
                             : floorDivMod(Wide{lo.x} * den + (Wide{first} - lo.y) * dx, den);
        const DivMod step = dx >= 0 && dx < den    ? DivMod{0, dx}
                            : dx < 0 && -dx <= den ? DivMod{-1, dx + den}
                                                   : floorDivMod(dx, den);
        edges[count++] = Edge{first, end, Crossing{x.quot, x.rem, den}, step};
    }
    return count;
}

// A convex polygon a few dozen rows high (a car body partly off the screen): no row has more
// than two crossings, so the edges can be walked one at a time into a table of rows, and each
// row filled between its two. Draws nothing and returns false where that does not hold.
bool fillTwoCrossingRows(Screen& screen, std::span<const Edge> edges, int top, int bottom,
                         std::uint8_t colour) {
    constexpr int maxRows = 64;
    const int rows = bottom - top + 1;
    if (rows > maxRows) return false;
    std::array<std::array<Crossing, 2>, maxRows> crossings;
    std::array<std::uint8_t, maxRows> count{};
    for (const Edge& edge : edges) {
        Crossing x = edge.x;
        for (int y = edge.firstRow; y < edge.endRow; ++y) {
            std::uint8_t& c = count[static_cast<std::size_t>(y - top)];
            if (c == 2) return false;
            crossings[static_cast<std::size_t>(y - top)][c++] = x;
            advance(x, edge.step);
        }
    }
    // Every row has an even count of crossings: two or none.
    for (int i = 0; i < rows; ++i) {
        if (count[static_cast<std::size_t>(i)] != 2) continue;
        const auto& [a, b] = crossings[static_cast<std::size_t>(i)];
        if (b < a)
            fillBetween(screen, top + i, b, a, colour);
        else
            fillBetween(screen, top + i, a, b, colour);
    }
    return true;
}

void fillScanLines(Screen& screen, std::span<const Point> points, std::uint8_t colour,
                   std::span<Edge> edgeStore, std::span<Crossing> crossings) {
    const auto [lowest, highest] = std::minmax_element(points.begin(), points.end(),
                                                       [](Point a, Point b) { return a.y < b.y; });
    const int top = std::max(lowest->y, 0);
    const int bottom = std::min(highest->y, screenHeight - 1);
    if (top > bottom) return;
    const auto edges = edgeStore.first(crossingEdges(points, top, bottom, edgeStore));
    if (fillTwoCrossingRows(screen, edges, top, bottom, colour)) return;
    // Any polygon: the crossings of each row in order of x, filled pairwise.
    for (int y = top; y <= bottom; ++y) {
        std::size_t count = 0;
        for (Edge& edge : edges) {
            if (y < edge.firstRow || y >= edge.endRow) continue;
            std::size_t k = count++; // insertion in order of x
            for (; k > 0 && edge.x < crossings[k - 1]; --k)
                crossings[k] = crossings[k - 1];
            crossings[k] = edge.x;
            advance(edge.x, edge.step);
        }
        for (std::size_t k = 0; k + 1 < count; k += 2)
            fillBetween(screen, y, crossings[k], crossings[k + 1], colour);
    }
}

// The leftmost and rightmost pixel set in each row of a polygon, from its top row on.
class RowExtents {
public:
    static constexpr int maxRows = 64;
    RowExtents(int top, int rows) : top_(top), rows_(rows) {
        left_.fill(screenWidth);
        right_.fill(-1);
    }
    void add(int y, int from, int to) { // from <= to
        const auto i = static_cast<std::size_t>(y - top_);
        left_[i] = static_cast<std::int16_t>(std::min<int>(left_[i], from));
        right_[i] = static_cast<std::int16_t>(std::max<int>(right_[i], to));
    }
    void fill(Screen& screen, std::uint8_t colour) const {
        for (int i = 0; i < rows_; ++i) {
            const int from = left_[static_cast<std::size_t>(i)];
            const int to = right_[static_cast<std::size_t>(i)];
            if (from > to) continue;
            fillSpan(screen.row(top_ + i).subspan(static_cast<std::size_t>(from),
                                                  static_cast<std::size_t>(to - from + 1)),
                     colour);
        }
    }

private:
    int top_;
    int rows_;
    std::array<std::int16_t, maxRows> left_;
    std::array<std::int16_t, maxRows> right_;
};

// The pixels drawLine sets from a to b, both on the screen, row by row: the same offsets
// floor((2 i minorSteps + steps) / (2 steps)) at each step i.
void addOutline(Point a, Point b, RowExtents& rows) {
    const int dx = b.x - a.x, dy = b.y - a.y;
    const int xSign = dx < 0 ? -1 : 1, ySign = dy < 0 ? -1 : 1;
    const int adx = std::abs(dx), ady = std::abs(dy);
    if (adx < ady) { // one pixel a row
        const int den = 2 * ady;
        int rem = ady, x = a.x;
        for (int j = 0, y = a.y; j <= ady; ++j, y += ySign) {
            rows.add(y, x, x);
            rem += 2 * adx;
            const bool carry = rem >= den;
            rem = carry ? rem - den : rem;
            x = carry ? x + xSign : x;
        }
        return;
    }
    if (ady == 0) {
        rows.add(a.y, std::min(a.x, b.x), std::max(a.x, b.x));
        return;
    }
    // A run a row. Row j >= 1 starts at step ceil((2j - 1) steps / (2 minorSteps)), carried as
    // that quotient and its excess over the exact value in units of 1 / den.
    const int steps = adx, den = 2 * ady;
    const int quotStep = steps / ady, remStep = 2 * (steps % ady);
    int first = 0;                      // of this row
    int next = (steps + den - 1) / den; // of the row after
    int excess = next * den - steps;    // 0 <= excess < den
    for (int j = 0, y = a.y; j <= ady; ++j, y += ySign) {
        const int last = std::min(next - 1, steps);
        if (xSign > 0)
            rows.add(y, a.x + first, a.x + last);
        else
            rows.add(y, a.x - last, a.x - first);
        first = next;
        const bool carry = remStep > excess;
        next += quotStep + (carry ? 1 : 0);
        excess += (carry ? den : 0) - remStep;
    }
}

// Does the boundary go down once and up once (or stay on one row)? Then every row between
// the top and the bottom is crossed twice.
bool monotoneInY(std::span<const Point> points) {
    int first = 0, last = 0, turns = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const int dy = points[(i + 1) % points.size()].y - points[i].y;
        if (dy == 0) continue;
        const int direction = dy < 0 ? -1 : 1;
        if (first == 0)
            first = direction;
        else if (direction != last)
            ++turns;
        last = direction;
    }
    if (last != first) ++turns; // around the corner from the last edge to the first
    return turns <= 2;
}

// A polygon on the screen whose boundary goes down once and up once, a few dozen rows high (a
// car body): filled and outlined as one span a row. The fill of a row runs between its two
// crossings rounded inwards, and each edge's pixels in a row include one within half a pixel of
// where the edge meets the row (or of its end point, a vertex on the boundary): so fill and
// edges together leave no gap from the row's leftmost edge pixel to its rightmost, and those
// two are all a row needs. Draws nothing and returns false where that does not apply.
bool fillMonotoneOnScreen(Screen& screen, std::span<const Point> points, std::uint8_t colour) {
    int top = screenHeight, bottom = -1;
    for (const Point p : points) {
        if (!Screen::contains(p.x, p.y)) return false;
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    if (bottom - top >= RowExtents::maxRows || !monotoneInY(points)) return false;
    RowExtents rows(top, bottom - top + 1);
    for (std::size_t i = 0; i < points.size(); ++i)
        addOutline(points[i], points[(i + 1) % points.size()], rows);
    rows.fill(screen, colour);
    return true;
}

} // namespace

void fillPolygon(Screen& screen, std::span<const Point> points, std::uint8_t colour) {
    if (points.empty() || fillMonotoneOnScreen(screen, points, colour)) return;
    // Car bodies have four corners: keep small polygons off the heap.
    constexpr std::size_t inlineEdges = 32;
    if (points.size() <= inlineEdges) {
        std::array<Edge, inlineEdges> edges;
        std::array<Crossing, inlineEdges> crossings;
        fillScanLines(screen, points, colour, edges, crossings);
    } else {
        std::vector<Edge> edges(points.size());
        std::vector<Crossing> crossings(points.size());
        fillScanLines(screen, points, colour, edges, crossings);
    }
    const Pen edge{colour, 0xFFFF, Thickness::normal};
    for (std::size_t i = 0; i < points.size(); ++i)
        drawLine(screen, points[i], points[(i + 1) % points.size()], edge);
}

namespace {

// floor(sqrt(v)), v >= 0: an estimate in floating point, corrected exactly.
template <typename Int, typename Float> Int isqrt(Int v) {
    auto r = static_cast<Int>(std::sqrt(static_cast<Float>(v)));
    while (r > 0 && r * r > v)
        --r;
    while ((r + 1) * (r + 1) <= v)
        ++r;
    return r;
}

// Half-width of row dy of the ellipse: the largest dx with dx^2 ry^2 < rx^2 (ry^2 - dy^2);
// -1 where no dx has it. In 64 bits (and a double estimate) while the radii allow it.
std::int64_t halfWidth(std::int64_t dy, std::int64_t rx, std::int64_t ry) {
    if (dy <= -ry || dy >= ry) return -1;
    constexpr std::int64_t small = std::int64_t{1} << 15;
    if (rx <= small && ry <= small)
        return isqrt<std::int64_t, double>((rx * rx * (ry * ry - dy * dy) - 1) / (ry * ry));
    const Wide q = (Wide{rx} * rx * (Wide{ry} * ry - Wide{dy} * dy) - 1) / (Wide{ry} * ry);
    return static_cast<std::int64_t>(isqrt<Wide, long double>(q));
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
        drawLine(screen, {clampInt(cx - rx), clampInt(cy - ry)},
                 {clampInt(cx + rx), clampInt(cy + ry)}, pen);
        return;
    }
    const std::int64_t firstRow = std::max<std::int64_t>(-ry, -cy);
    const std::int64_t lastRow = std::min<std::int64_t>(ry, screenHeight - 1 - cy);
    // The half-widths of the row above, this row and the row below, carried along.
    std::int64_t above = halfWidth(firstRow - 1, rx, ry), w = halfWidth(firstRow, rx, ry);
    for (std::int64_t dy = firstRow; dy <= lastRow; ++dy) {
        const std::int64_t below = halfWidth(dy + 1, rx, ry);
        // Pixels with |dx| <= inner have all four neighbours in the set.
        const std::int64_t inner = std::min({above, below, w - 1});
        const std::int64_t from = std::max<std::int64_t>(-w, -cx);
        const std::int64_t to = std::min<std::int64_t>(w, screenWidth - 1 - cx);
        auto row = screen.row(static_cast<int>(cy + dy));
        for (std::int64_t dx = from; dx <= to; ++dx)
            row[static_cast<std::size_t>(cx + dx)] = std::llabs(dx) <= inner ? fill : edge;
        above = w;
        w = below;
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
