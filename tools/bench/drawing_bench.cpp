// The drawing operations the cars use, through the graphics API as the cars call them, and
// the whole-screen clear that frame costs are measured against.

#include "geometry/polar.h"
#include "platform/graphics.h"
#include "platform/headless_rig.h"
#include "platform/platform.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>

namespace {

// Graphics open on a headless screen for the length of one benchmark.
class OpenGraphics {
public:
    OpenGraphics() {
        platform::installHeadless(1000);
        int driver = DETECT, mode = 0;
        initgraph(&driver, &mode, "");
    }
    ~OpenGraphics() { closegraph(); }
    OpenGraphics(const OpenGraphics&) = delete;
    OpenGraphics& operator=(const OpenGraphics&) = delete;
};

constexpr int centreX = 320, centreY = 240;
constexpr int heading = 30; // on an arc: every edge slanted

// A car body as the cars store it: radius 14 at heading - 30, + 30, + 150, + 210.
std::array<std::int16_t, 8> carBody() {
    std::array<std::int16_t, 8> corners{};
    constexpr std::array<int, 4> turns{-30, 30, 150, 210};
    for (std::size_t i = 0; i < 4; ++i) {
        corners[2 * i] = static_cast<std::int16_t>(calcX(centreX, heading + turns[i], 14));
        corners[2 * i + 1] = static_cast<std::int16_t>(calcY(centreY, heading + turns[i], 14));
    }
    return corners;
}

void BM_FillpolyCarBody(benchmark::State& state) {
    const OpenGraphics graphics;
    const auto body = carBody();
    setcolor(RED);
    setfillstyle(SOLID_FILL, RED);
    for (auto _ : state) {
        fillpoly(4, body);
        benchmark::ClobberMemory();
    }
}

void BM_FillellipseDot(benchmark::State& state) {
    const OpenGraphics graphics;
    setcolor(YELLOW);
    setfillstyle(SOLID_FILL, YELLOW);
    const int x = calcX(centreX, heading - 26, 12), y = calcY(centreY, heading - 26, 12);
    for (auto _ : state) {
        fillellipse(x, y, 1, 1);
        benchmark::ClobberMemory();
    }
}

// The probe read of the clearance test, at a few pixels around a car.
void BM_Getpixel(benchmark::State& state) {
    const OpenGraphics graphics;
    const auto body = carBody();
    setfillstyle(SOLID_FILL, RED);
    fillpoly(4, body);
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(getpixel(body[2 * i], body[2 * i + 1]));
        i = (i + 1) & 3;
    }
}

// The longest edge of the body outline (rear right to front right).
void BM_LineCarEdge(benchmark::State& state) {
    const OpenGraphics graphics;
    const auto body = carBody();
    setcolor(RED);
    for (auto _ : state) {
        line(body[6], body[7], body[0], body[1]);
        benchmark::ClobberMemory();
    }
}

void BM_ClearScreen(benchmark::State& state) {
    const OpenGraphics graphics;
    platform::Screen& screen = platform::screen();
    for (auto _ : state) {
        screen.clear();
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(screen.pixels.size()));
}

} // namespace

BENCHMARK(BM_FillpolyCarBody);
BENCHMARK(BM_FillellipseDot);
BENCHMARK(BM_Getpixel);
BENCHMARK(BM_LineCarEdge);
BENCHMARK(BM_ClearScreen);
