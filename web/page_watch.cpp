/*
 * Turns the state of the program at each frame boundary into the numbers in the page's view.
 * observe samples the frame, passes the sample to traffic_, and then copies signals, queues and
 * cars into the view, asking sight_ what each car's probe pixel shows. start has to come first, as
 * it clears the view and registers this object as a listener of traffic_. measure stands apart
 * from the frame path and fills in the delay summary when it is called.
 */
#include "page_watch.h"

#include "model/cars.h"
#include "soak/sample_model.h"

#include "platform/platform.h"
#include "signals/signals.h"

#include "analysis/summary.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string_view>

namespace page {

namespace {

using std::int16_t;
using std::int8_t;

// The reference to an array of exactly groupCount elements makes the compiler refuse a buffer of
// another length.
void groupsOf(const analysis::SignalGroups& g, int8_t (&out)[groupCount]) {
    for (int i = 0; i < groupCount; ++i)
        out[i] = static_cast<int8_t>(analysis::groupState(g, i));
}

int turnIndex(analysis::Kind kind) {
    switch (kind) {
    case analysis::Kind::left: return 0;
    case analysis::Kind::straight: return 1;
    case analysis::Kind::right: return 2;
    }
    // Reached only by a value outside the enumerators; it gives the function a result on every
    // path.
    return 0;
}

} // namespace

// Once per module instance: every run is a fresh one.
void PageWatch::start(double originMs) {
    frame_ = 0;
    PageView& v = pageView();
    // Assigns in place, so the address given out by describeView stays valid. The zeroed
    // historyCount also makes the first recordSignals store an entry.
    v = PageView{};
    v.originMs = originMs;
    // Set after the clearing, because 0 is a real frame number and could not mean "not measured".
    v.measuredFrame = -1;
    // traffic_ is not reset here, so a second start would carry on with its old figures.
    traffic_.addListener(*this);
}

void PageWatch::queueSecond(std::int64_t second,
                            std::span<const analysis::LaneQueue, analysis::laneCount> lanes) {
    PageView& v = pageView();
    // A ring: second 125 goes to slot 125 % 120 = 5, over second 5, and queueSeconds becomes 126.
    QueueSecond& entry = v.queueHistory[second % queueHistorySize];
    for (int i = 0; i < analysis::laneCount; ++i)
        entry.queued[i] = static_cast<int8_t>(lanes[static_cast<std::size_t>(i)].queued);
    v.queueSeconds = static_cast<std::int32_t>(second + 1);
}

void PageWatch::measure() {
    PageView& v = pageView();
    // Before the first observed frame there is nothing to sum up, and measuredFrame stays -1.
    if (traffic_.frame() < 0) return;
    const analysis::Summary summary = analysis::summarize(traffic_);
    v.measuredFrame = static_cast<std::int32_t>(traffic_.frame());
    v.measuredSeconds = summary.simulatedSeconds;
    for (int i = 0; i < 5; ++i) {
        const analysis::DelayFigures& d =
            i < 4 ? summary.approaches[static_cast<std::size_t>(i)] : summary.crossing;
        DelayView& out = v.delays[i];
        out.trips = static_cast<std::int32_t>(d.trips);
        // A plain double has no empty state, so NaN stands for a missing mean.
        out.meanSeconds = d.meanSeconds ? *d.meanSeconds : std::nan("");
        out.los = d.los ? *d.los : 0;
        const std::string_view reason = d.los ? std::string_view() : d.losReason;
        // Leaves room for the closing 0, so at most 79 characters are kept. With a letter the
        // length is 0, and the terminator alone wipes the reason of an earlier call.
        const std::size_t length = std::min(reason.size(), sizeof out.losReason - 1);
        std::copy_n(reason.data(), length, out.losReason);
        out.losReason[length] = 0;
    }
}

void PageWatch::recordSignals(const analysis::FrameSample& sample) {
    const double programMs = static_cast<double>(sample.clock.count()) / 1000.0;
    PageView& v = pageView();
    int8_t groups[groupCount];
    groupsOf(sample.signals, groups);
    // The first call records even when the groups equal the zeroed view. The comparison needs the
    // previous groups, so v.groups is overwritten only after it.
    bool changed = v.historyCount == 0;
    for (int i = 0; i < groupCount; ++i)
        changed = changed || groups[i] != v.groups[i];
    if (changed) {
        // historyCount itself never wraps: the 65th change finds it at 64 and overwrites slot 0.
        SignalChange& entry = v.history[v.historyCount % historySize];
        // Start-up set the first phase before the first frame, at program time 0.
        entry.ms = v.historyCount == 0 ? 0 : programMs;
        for (int i = 0; i < groupCount; ++i)
            entry.groups[i] = groups[i];
        ++v.historyCount;
    }
    for (int i = 0; i < groupCount; ++i)
        v.groups[i] = groups[i];
    // The phase is not stored: the groups show it. It ends at the first poll at which the clock
    // reads time1 + its seconds.
    v.phase = model::phaseOf(soak::modelGroups(sample.signals));
    // Phases count from 1 and the table from 0. Without a phase the length is 0, and the end time
    // below falls on time1 itself.
    const int seconds =
        v.phase > 0 ? model::phases[static_cast<std::size_t>(v.phase - 1)].seconds : 0;
    // time1 is in calendar seconds; subtracting the origin gives program time. With an origin of
    // 1,000,000 ms, time1 = 1003 and 5 seconds, the phase ends at 1,008,000 - 1,000,000 = 8000 ms.
    v.phaseEndMs = static_cast<double>(time1 + seconds) * 1000.0 - v.originMs;
}

void PageWatch::observe(platform::Micros clock) {
    const analysis::FrameSample sample = analysis::sampleFrame(frame_, clock);
    const platform::Screen& screen = platform::screen();
    // Has to happen at the first boundary, while no car is drawn, and before any look, which
    // compares against this scene.
    if (frame_ == 0) sight_.takeScene(screen);
    // Comes before the reads of trips, queue and motion below, so that they include this frame.
    traffic_.observe(sample);

    PageView& v = pageView();
    v.frame = static_cast<std::int32_t>(frame_);
    v.programMs = static_cast<double>(clock.count()) / 1000.0;
    recordSignals(sample);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 2; ++j)
            v.laneCounters[2 * i + j] = sample.queue[i][j];
    v.lkm = static_cast<int16_t>(sample.lkm);
    v.qWait = static_cast<int16_t>(sample.qWait);

    // The live records supply the drawn corners and the bodies that look tests; they share their
    // indices with the sample's cars.
    const std::span<const biili> cars = loopView().cars;
    v.carCount = sample.carCount;
    v.onRoad = 0;
    v.waiting = 0;
    v.standing = 0;
    v.tripsDone = static_cast<std::int32_t>(traffic_.trips().size());
    for (int lane = 0; lane < analysis::laneCount; ++lane) {
        const analysis::LaneQueue& q = traffic_.queue(lane);
        v.queued[lane] = static_cast<int8_t>(q.queued);
        // Capped at the int16_t maximum, which a longer queue would not fit.
        v.backOfQueuePx[lane] = static_cast<int16_t>(std::min(q.backOfQueuePx, 32767));
    }
    // Slots from carCount on keep their old contents, so a reader must stop at carCount.
    for (int i = 0; i < sample.carCount; ++i) {
        const analysis::CarSample& c = sample.cars[static_cast<std::size_t>(i)];
        CarView& out = v.cars[i];
        out.eta = c.eta;
        out.dir1 = c.dir1;
        out.dir2 = c.dir2;
        out.vari = c.vari;
        out.origoX = c.origoX;
        out.origoY = c.origoY;
        out.angle = c.angle;
        out.stage = c.stage;
        out.rad = c.rad;
        out.moveAgain = c.moveAgain;
        out.sCounter = c.sCounter;
        out.signalR = c.signal_r;
        out.signalL = c.signal_l;
        for (int k = 0; k < 8; ++k)
            out.corner[k] = cars[static_cast<std::size_t>(i)].corner[k];
        const model::Car car = soak::modelCar(c);
        const model::Lane lane = model::laneOf(car);
        out.laneSide = static_cast<int8_t>(lane.side);
        out.laneIndex = static_cast<int8_t>(lane.index);
        out.holdsPlace = model::holdsPlace(car);

        // For a car with a nonzero eta, look returns a default Sight: not read, holder clear,
        // holderCar -1. Assigning every field removes what the slot held before.
        const Sight s = sight_.look(i, sample, cars, screen);
        out.probeRead = s.read;
        out.probeX = static_cast<int16_t>(s.x);
        out.probeY = static_cast<int16_t>(s.y);
        out.probeColour = static_cast<int8_t>(s.colour);
        out.holder = static_cast<int8_t>(s.holder);
        out.holderCar = static_cast<int8_t>(s.holderCar);
        // The pointer is null when the two directions form no known movement, and then neither
        // field is written.
        if (const analysis::Movement* m = analysis::movementOf(c.dir1, c.dir2)) {
            out.turn = static_cast<int8_t>(turnIndex(m->kind));
            out.group = static_cast<int8_t>(m->group);
        }
        out.atStopLine = model::atStopLine(car);
        const analysis::Motion motion = traffic_.motion(i);
        out.motion = static_cast<int8_t>(motion);
        if (analysis::standing(motion)) ++v.standing;
        // Each car falls in one of the two counts, so onRoad + waiting equals carCount.
        if (c.eta == 0)
            ++v.onRoad;
        else
            ++v.waiting;
    }
    // Raised last, so the sample, the scene test and v.frame all use the same number.
    ++frame_;
}

} // namespace page
