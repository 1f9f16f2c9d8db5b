// The whole program, headless, over a few thousand frames, checked at every frame boundary.

#include "support/car_fixture.h"
#include "support/headless_fixture.h"

#include "geometry/polar.h"
#include "geometry/road.h"
#include "platform/graphics.h"
#include "platform/raster.h"
#include "shell/shell.h"
#include "signals/signals.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace testing_support;
using platform::Screen;

// The start time of the virtual clock; its low 16 bits seed the random source.
constexpr std::time_t seedSeconds = 4242;
constexpr long frames = 10000; // about 80 s of program time, more than one signal cycle
// A lane waits at most one signal cycle for its green; trips end at most about 1500 frames apart
// with this seed. A jam stops them for good.
constexpr long longestGapWithoutTrips = 3000;

constexpr std::uint8_t covered = 0xFF;

// Every pixel the road or a lamp in any state may cover, as `covered`.
Screen sceneMask() {
    platform::installHeadless(0);
    int driver = DETECT, mode = 0;
    initgraph(&driver, &mode, "");
    drawRoad();
    for (const int state : {-1, 1, 2, 3}) {
        drawLights(1, state, state, state);
        drawLights(2, state, state, state);
    }
    Screen mask = platform::screen();
    closegraph();
    for (auto& p : mask.pixels)
        p = p != 0 ? covered : 0;
    return mask;
}

// Adds to `mask` what the last drawCar of an on-road car painted: its polygon and the dots of
// its signalling side.
void addCar(Screen& mask, const biili& car) {
    std::array<platform::raster::Point, 4> body{};
    for (int i = 0; i < 4; ++i)
        body[static_cast<std::size_t>(i)] = {car.corner[2 * i], car.corner[2 * i + 1]};
    platform::raster::fillPolygon(mask, body, covered);
    if (car.sCounter == -1) return;
    const auto dot = [&](int direction) {
        platform::raster::fillEllipse(mask,
                                      {calcX(car.origoX, car.angle + direction, 12),
                                       calcY(car.origoY, car.angle + direction, 12)},
                                      1, 1, covered, covered);
    };
    if (car.signal_r) {
        dot(-26);
        dot(206);
    }
    if (car.signal_l) {
        dot(26);
        dot(154);
    }
}

// The first pixel lit on `shown` that `mask` does not cover, or -1. Compared eight pixels at a
// time: this runs at every frame of a long run.
long firstUncovered(const Screen& shown, const Screen& mask) {
    constexpr std::size_t words = platform::screenWidth * platform::screenHeight / 8;
    static std::array<std::uint64_t, words> lit, cover;
    std::memcpy(lit.data(), shown.pixels.data(), sizeof lit);
    std::memcpy(cover.data(), mask.pixels.data(), sizeof cover);
    const std::uint64_t* l = lit.data();
    const std::uint64_t* c = cover.data();
    for (std::size_t w = 0; w < words; ++w) {
        if ((l[w] & ~c[w]) == 0) continue;
        for (std::size_t p = 8 * w; p < 8 * w + 8; ++p)
            if (shown.pixels[p] != 0 && mask.pixels[p] == 0) return static_cast<long>(p);
    }
    return -1;
}

// Does the car still hold its place in its lane counter?
bool holdsPlace(const biili& car) {
    if (car.eta != 0 || car.stage == 2) return true;
    if (car.stage != 1) return false;
    if (movement(car.dir1, car.dir2).turn != Turn::straight) return true;
    switch (car.dir1) {
    case 1: return car.origoX < 220;
    case 2: return car.origoY > 330;
    case 3: return car.origoX > 420;
    default: return car.origoY < 150;
    }
}

int laneOf(const biili& car) { return movement(car.dir1, car.dir2).lane; }

constexpr int limit(int side) { return side == 0 || side == 2 ? 8 : 6; }

struct RunLog {
    long strayFrames = 0;
    std::string firstStray;
    long queueFaults = 0;
    std::string firstQueueFault;
    std::vector<long> tripEnds; // frame of every respawn
};

TEST(SeededRun, ScreenQueuesAndTripsStaySound) {
    const Screen scene = sceneMask();
    resetSystemState();
    auto rig = platform::installHeadless(seedSeconds);
    rig.display.pressKeyAfterFrames(frames);

    RunLog log;
    std::array<int, maxCars> lastEta{};
    Screen mask;
    platform::setFrameObserver([&] {
        const LoopView& view = loopView();
        if (view.cars.empty()) return;
        const long frame = rig.display.framesDone();

        mask = scene;
        for (std::size_t i = 0; i < view.cars.size(); ++i) {
            const biili& car = view.cars[i];
            if (car.eta == 0) addCar(mask, car);
            if (frame > 0 && lastEta[i] == 0 && car.eta != 0) log.tripEnds.push_back(frame);
            lastEta[i] = car.eta;
        }
        const Screen& shown = platform::screen();
        if (const long p = firstUncovered(shown, mask); p >= 0 && log.strayFrames++ == 0) {
            std::ostringstream out;
            out << "frame " << frame << ": colour "
                << int{shown.pixels[static_cast<std::size_t>(p)]} << " at ("
                << p % platform::screenWidth << ", " << p / platform::screenWidth << ")";
            log.firstStray = out.str();
        }

        int holders[4][2] = {};
        for (const biili& car : view.cars)
            if (holdsPlace(car)) ++holders[car.dir1 - 1][laneOf(car)];
        for (int side = 0; side < 4; ++side)
            for (int lane = 0; lane < 2; ++lane) {
                const int q = queue[side][lane];
                if (q == holders[side][lane] && q >= 0 && q <= limit(side)) continue;
                if (log.queueFaults++ == 0) {
                    std::ostringstream out;
                    out << "frame " << frame << ": queue[" << side << "][" << lane << "] = " << q
                        << ", cars holding it " << holders[side][lane];
                    log.firstQueueFault = out.str();
                }
            }
    });
    EXPECT_EQ(crossingMain(), 0);
    platform::setFrameObserver(nullptr);

    EXPECT_EQ(rig.display.framesDone(), frames);
    EXPECT_EQ(log.strayFrames, 0) << "first: " << log.firstStray;
    EXPECT_EQ(log.queueFaults, 0) << "first: " << log.firstQueueFault;
    // Trips keep completing, from the start of the run to its end.
    std::vector<long> ends{0};
    ends.insert(ends.end(), log.tripEnds.begin(), log.tripEnds.end());
    ends.push_back(frames);
    long gap = 0, gapEnd = 0;
    for (std::size_t k = 1; k < ends.size(); ++k)
        if (ends[k] - ends[k - 1] > gap) {
            gap = ends[k] - ends[k - 1];
            gapEnd = ends[k];
        }
    EXPECT_LT(gap, longestGapWithoutTrips) << "no trip ended in the frames up to " << gapEnd;
    EXPECT_GT(log.tripEnds.size(), 30u);
}

} // namespace
