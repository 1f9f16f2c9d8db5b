// The pictures of a run: the time-space lines reduced to pieces, and on a real run (seed 4,
// 16,000 frames, in this process) each picture at its size with known points in their colours:
// a group's bar green where and when it was green, a standing car's line flat over its
// standing frames, a queue at its height, the departures reaching their count.

#include "pictures/arrivals_chart.h"
#include "pictures/legend_texts.h"
#include "pictures/queue_chart.h"
#include "pictures/run_record.h"
#include "pictures/signal_plan_chart.h"
#include "pictures/time_space_chart.h"
#include "pictures/track.h"

#include "analysis/frame_sample.h"
#include "platform/headless_rig.h"
#include "platform/palette.h"
#include "platform/platform.h"
#include "shell/shell.h"
#include "support/decoders.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using pictures::Vertex;

namespace {

// Two uppercase digits per channel make six characters, which with the terminator fit in the eight
// of the buffer. Pixels are compared as such strings so that a failed expectation prints a
// readable colour.
std::string hex(platform::Rgb c) {
    char text[8];
    std::snprintf(text, sizeof text, "%02X%02X%02X", c.r, c.g, c.b);
    return text;
}

// Scales channels from 0 to 1 up to 0 to 255 and hands them to the overload above. Rounding
// matters: a channel held as n/255 may multiply back to just under n, and a plain cast would then
// give n - 1.
std::string hex(plots::Colour c) {
    const auto byte = [](double v) { return static_cast<std::uint8_t>(std::lround(v * 255)); };
    return hex(platform::Rgb{byte(c.r), byte(c.g), byte(c.b)});
}

// ---------------------------------------------------------------------------------------

TEST(TimeSpaceTrack, StandingIsExactlyFlatBetweenItsBoundaries) {
    // 1 px a frame of 10 ms, then 5 frames standing at 20, then on.
    pictures::TrackBuilder b(0.5);
    double d = 30;
    // No frame ends at the first point, so it is added as not standing, as TrackBuilder::add asks.
    b.add({0, d}, false);
    for (int k = 1; k <= 10; ++k)
        b.add({k * 0.01, --d}, false);
    // d no longer falls here. The first standing point, at 0.11 s, makes the builder turn the
    // point before it, (0.10, 20), into a vertex; the first driving point after the stand, at 0.16
    // s, does the same with (0.15, 20). With the first point and the one finish() appends, that
    // gives the four vertices checked below.
    for (int k = 11; k <= 15; ++k)
        b.add({k * 0.01, d}, true);
    for (int k = 16; k <= 20; ++k)
        b.add({k * 0.01, --d}, false);
    const std::vector<Vertex> v = b.finish();
    ASSERT_EQ(v.size(), 4u);
    EXPECT_DOUBLE_EQ(v[0].d, 30);
    EXPECT_DOUBLE_EQ(v[1].t, 0.10) << "the boundary before the first standing frame";
    EXPECT_DOUBLE_EQ(v[1].d, 20);
    EXPECT_DOUBLE_EQ(v[2].t, 0.15) << "the boundary after the last one";
    EXPECT_DOUBLE_EQ(v[2].d, 20);
    EXPECT_DOUBLE_EQ(v[3].t, 0.20);
    EXPECT_DOUBLE_EQ(v[3].d, 15);
}

TEST(TimeSpaceTrack, EveryPointLiesWithinTheToleranceOfItsPiece) {
    // One pixel a frame, frames of 5 to 11 ms as the pacing gives them.
    std::vector<Vertex> points;
    double t = 0;
    for (int k = 0; k < 400; ++k) {
        points.push_back({t, 300.0 - k});
        // 7919 leaves 2 when divided by 7, so the frames last 5, 7, 9, 11, 6, 8 and 10 ms in turn,
        // 56 ms for seven pixels. The points therefore wobble about a straight line, and as the
        // car never stands, only the tolerance can end a piece.
        t += 0.005 + 0.001 * ((k * 7919) % 7);
    }
    pictures::TrackBuilder b(0.5);
    for (const Vertex& p : points)
        b.add(p, false);
    const std::vector<Vertex> v = b.finish();
    EXPECT_LT(v.size(), points.size() / 4) << "a few pieces";
    std::size_t piece = 0;
    for (const Vertex& p : points) {
        // Points and vertices both ascend in time, so the search only moves forward. The size
        // check keeps piece + 1 a valid index, and a point exactly on a vertex is measured against
        // the piece that ends there.
        while (piece + 2 < v.size() && p.t > v[piece + 1].t)
            ++piece;
        const Vertex a = v[piece], z = v[piece + 1];
        // The height of the piece at the point's time, by linear interpolation. Each frame lasts
        // at least 5 ms, so z.t is greater than a.t and the division is defined.
        const double on = a.d + (z.d - a.d) * (p.t - a.t) / (z.t - a.t);
        EXPECT_LE(std::fabs(on - p.d), 0.5 + 1e-9) << "at " << p.t << " s";
    }
    EXPECT_DOUBLE_EQ(v.front().t, points.front().t);
    EXPECT_DOUBLE_EQ(v.back().t, points.back().t);
}

// ---------------------------------------------------------------------------------------

// A car's standing run as the analysis classified it: from the boundary before its first
// standing frame to the boundary after its last, where it stood.
struct Standing {
    // Stays -1 until a standing run has been picked, which the time-space check tests before it
    // uses the other fields.
    int car = -1;
    int approach = 0, lane = 0, colour = 0;
    double from = 0, to = 0;
    double distance = 0;
};

// Runs the simulation once for the suite and keeps its analysis and record in static members,
// which the checks then only read. While the run goes on, the frame observer also works out the
// longest standing run straight from the analysis, so the time-space lines are held against
// something that did not pass through TrackBuilder.
class RunPictures : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        resetSystemState();
        platform::HeadlessRig rig = platform::installHeadless(seed);
        rig.display.pressKeyAfterFrames(frames);
        traffic_ = std::make_unique<analysis::Analysis>();
        record_ = std::make_unique<pictures::RunRecord>();
        traffic_->addListener(*record_);
        // One slot per car for the standing run it is in. An empty slot means that the car is not
        // standing, or stands where its line would not serve the check.
        std::array<std::optional<Standing>, maxCars> open{};
        std::int64_t frame = 0;
        double last = 0;
        // The observer captures the locals of this function by reference, so it must be taken off
        // again before they go out of scope. Within a frame the sample is observed first, because
        // the clock, trips and motions read after it have to describe that same frame.
        platform::setFrameObserver([&] {
            traffic_->observe(analysis::sampleFrame(frame++, rig.clock.elapsed()));
            const double now = pictures::seconds(traffic_->clock());
            for (int car = 0; car < maxCars; ++car) {
                const analysis::Trip* trip = traffic_->currentTrip(car);
                const bool stands = trip != nullptr && analysis::standing(traffic_->motion(car));
                auto& run = open[static_cast<std::size_t>(car)];
                // A stand opens at `last`, the clock after the previous frame, because the car
                // already stood throughout the frame that has just ended. A run refused below
                // leaves its slot empty, so a car that goes on standing is looked at afresh in the
                // next frame.
                if (stands && !run) {
                    const analysis::CarSample& c =
                        traffic_->lastSample().cars[static_cast<std::size_t>(car)];
                    run = Standing{car,
                                   trip->movement->approach,
                                   trip->movement->lane,
                                   c.vari,
                                   last,
                                   now,
                                   static_cast<double>(analysis::distanceToStopLine(
                                       trip->movement->approach, c.origoX, c.origoY))};
                    // On the approach, and a solid line: right turns are dashed.
                    if (c.stage != 1 || trip->movement->kind == analysis::Kind::right) run.reset();
                } else if (stands) {
                    run->to = now;
                } else if (run) {
                    // A stand is weighed only once it has ended; one still open when the run stops
                    // is never taken. The comparison is strict, so the first of equally long
                    // stands is kept. Distances between 20 and 140 px keep the line clear of the
                    // signal band and inside the range of every approach, the shorter of which
                    // ends at 160.
                    if (run->to - run->from > longest_.to - longest_.from && run->distance > 20 &&
                        run->distance < 140)
                        longest_ = *run;
                    run.reset();
                }
            }
            // Moved on only after the loop over the cars, which needs the previous boundary as the
            // start of new stands.
            last = now;
        });
        crossingMain();
        platform::setFrameObserver(nullptr);
        // The traffic is finished before the record, since the record's own finish takes the
        // analysis as its source.
        traffic_->finish();
        record_->finish(*traffic_);
    }
    static void TearDownTestSuite() {
        record_.reset();
        traffic_.reset();
    }

    // The process id and the test name keep test processes running side by side out of each
    // other's folders. Removing the folder first clears what an earlier process with the same id
    // may have left.
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("crossing-pictures-tests-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // The figure written and decoded.
    testing_support::RgbImage written(plots::Figure& figure) const {
        const fs::path path = dir_ / "picture.png";
        {
            // The inner block closes the file, and so flushes it, before the decoder opens it;
            // without it the end of the picture could still be in the stream's buffer.
            std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.c_str(), "wb"),
                                                              std::fclose);
            figure.write([&](const unsigned char* data, std::size_t size) {
                return std::fwrite(data, 1, size, f.get()) == size;
            });
        }
        auto image = testing_support::decodeRgbPng(path);
        EXPECT_TRUE(image);
        EXPECT_EQ(image->width, 1200u);
        EXPECT_EQ(image->height, 700u);
        return *image;
    }

    // Reads the end of the run from the record, so it is for use after SetUpTestSuite has finished
    // the record.
    static plots::RunCaption caption() { return {seed, frames, record_->end()}; }

    void signalPlanBarsHaveTheLampColoursOfTheirIntervals();
    void aStandingCarsLineIsFlatOverItsStandingFrames();
    void queueLinesStandAtTheirCounts();
    void departuresReachTheirCountAndArrivalsComeFirst();

    static constexpr std::uint32_t seed = 4;
    static constexpr std::int64_t frames = 16000;
    static std::unique_ptr<analysis::Analysis> traffic_;
    static std::unique_ptr<pictures::RunRecord> record_;
    static Standing longest_;
    fs::path dir_;
};

std::unique_ptr<analysis::Analysis> RunPictures::traffic_;
std::unique_ptr<pictures::RunRecord> RunPictures::record_;
Standing RunPictures::longest_;

// The colour expected in one half of a bar. States 2 and 3 fill both halves alike, with palette
// entries 10 and 14; state 1 is split, entry 12 above and 14 below; any other state is 12
// throughout.
std::string lampColour(int state, bool lower) {
    if (state == 2) return hex(platform::egaPalette[10]);
    if (state == 3 || (state == 1 && lower)) return hex(platform::egaPalette[14]);
    return hex(platform::egaPalette[12]);
}

void RunPictures::signalPlanBarsHaveTheLampColoursOfTheirIntervals() {
    for (const pictures::PlanSpan span : {pictures::PlanSpan::cycle, pictures::PlanSpan::run}) {
        plots::Figure figure(plots::Format::png, 1200, 700);
        pictures::drawSignalPlan(figure, *record_, span, caption());
        const pictures::PlanLayout l = pictures::planLayout(figure, *record_, span);
        EXPECT_EQ(l.wholeCycle, span == pictures::PlanSpan::cycle) << "16,000 frames hold a cycle";
        const auto image = written(figure);
        int checked = 0;
        for (const analysis::SignalInterval& i : record_->intervals()) {
            // The interval is cut to the window shown. One wholly outside it ends up with e before
            // b, so its width is negative and the test below skips it along with bars too narrow
            // to sample away from their edges.
            const double b = std::max(pictures::seconds(i.begin), l.begin);
            const double e = std::min(pictures::seconds(i.end), l.end);
            if (l.x(e) - l.x(b) < 6) continue;
            const auto x = static_cast<unsigned>(l.x((b + e) / 2));
            for (const bool lower : {false, true}) {
                // A quarter of the bar's height from its middle is the centre of its upper or
                // lower half. With rows of 40 px the bar is 24.8 px high, and the samples lie 6.2
                // px above and below the middle.
                const double y = l.rowMiddle(i.group) + (lower ? 1 : -1) * l.barHeight() / 4;
                EXPECT_EQ(hex(image.at(x, static_cast<unsigned>(y))), lampColour(i.state, lower))
                    << analysis::groupName(i.group) << " " << analysis::stateName(i.state)
                    << " from " << b << " s";
            }
            ++checked;
        }
        // Without a minimum the test would pass even if every interval had been skipped.
        EXPECT_GE(checked, span == pictures::PlanSpan::cycle ? 24 : 40);
    }
}

void RunPictures::aStandingCarsLineIsFlatOverItsStandingFrames() {
    const Standing s = longest_;
    // A failed ASSERT returns from this helper only, so the pictures after this one are still
    // checked.
    ASSERT_GE(s.car, 0) << "no car stood on its approach";
    ASSERT_GT(s.to - s.from, 1.0) << "the longest standing run lasts " << s.to - s.from << " s";
    SCOPED_TRACE("car " + std::to_string(s.car) + " standing from " + std::to_string(s.from) +
                 " s to " + std::to_string(s.to) + " s");
    // Its line: a piece at exactly its distance from the boundary before its first standing
    // frame to the one after its last.
    bool found = false;
    // Times and distances are compared with == on purpose: TrackBuilder copies the points it is
    // given into its vertices unchanged, so a flat piece has to match the observer's boundaries to
    // the last bit.
    for (const pictures::RunRecord::Track& track : record_->tracks())
        for (std::size_t k = 0; k + 1 < track.vertices.size(); ++k)
            found = found ||
                    (track.vertices[k].t == s.from && track.vertices[k + 1].t == s.to &&
                     track.vertices[k].d == s.distance && track.vertices[k + 1].d == s.distance);
    EXPECT_TRUE(found) << "car " << s.car << " from " << s.from << " s to " << s.to << " s at "
                       << s.distance << " px";

    plots::Figure figure(plots::Format::png, 1200, 700);
    pictures::drawTimeSpace(figure, *record_, s.approach, caption());
    const pictures::TimeSpaceLayout l = pictures::timeSpaceLayout(figure, *record_, s.approach);
    const auto image = written(figure);
    const std::string colour = hex(platform::egaPalette[static_cast<std::size_t>(s.colour)]);
    // The line is 2 px wide and centred on a whole pixel, so it fills the rows y - 1 and y. The
    // row sampled is thus fully in its colour, and those 5 px away are clear of it.
    const auto y = static_cast<unsigned>(std::lround(l.y(s.lane, s.distance)));
    for (const double f : {0.25, 0.5, 0.75}) {
        const auto x = static_cast<unsigned>(l.x(s.from + f * (s.to - s.from)));
        EXPECT_EQ(hex(image.at(x, y)), colour) << "on the line at " << f << " of the standing";
        EXPECT_NE(hex(image.at(x, y - 5)), colour) << "5 px above it";
        EXPECT_NE(hex(image.at(x, y + 5)), colour) << "5 px below it";
    }
    // Where the lane's signal was green, the band at the stop line is green.
    for (const analysis::SignalInterval& i : record_->intervals()) {
        const analysis::Movement* left = nullptr;
        for (const analysis::Movement& m : analysis::movements())
            if (m.approach == s.approach && m.lane == 0) left = &m;
        if (i.group != left->group || i.state != 2) continue;
        // The layout was asked for without a span and covers the whole run, so the middle of the
        // interval is in view. Four pixels below the stop line is still within the band, which is
        // 10 px deep.
        const auto x = static_cast<unsigned>(l.x(pictures::seconds(i.begin + i.end) / 2));
        EXPECT_EQ(hex(image.at(x, static_cast<unsigned>(l.y(0, 0) + 4))),
                  hex(platform::egaPalette[10]));
    }
}

void RunPictures::queueLinesStandAtTheirCounts() {
    plots::Figure figure(plots::Format::png, 1200, 700);
    pictures::drawQueues(figure, *record_, caption());
    const pictures::QueueLayout l = pictures::queueLayout(figure, *record_);
    const auto image = written(figure);
    int checked = 0;
    for (int approach = 1; approach <= 4; ++approach) {
        const auto& steps = record_->queue(analysis::laneIndex(approach, 1));
        // A count holds from its own step to the next one's time, so the last step, which has no
        // successor, is left out. Empty queues are skipped too, as are steps under 8 px wide,
        // where the midpoint would be close to a vertical edge.
        for (std::size_t k = 0; k + 1 < steps.size(); ++k) {
            if (steps[k].queued == 0 || l.x(steps[k + 1].t) - l.x(steps[k].t) < 8) continue;
            const auto x = static_cast<unsigned>(l.x((steps[k].t + steps[k + 1].t) / 2));
            const auto y = static_cast<unsigned>(std::lround(l.y(approach, steps[k].queued)));
            EXPECT_EQ(hex(image.at(x, y)), hex(pictures::laneColour(1)))
                << analysis::sideName(approach) << ": " << steps[k].queued << " cars from "
                << steps[k].t << " s";
            ++checked;
        }
    }
    EXPECT_GE(checked, 4);
}

void RunPictures::departuresReachTheirCountAndArrivalsComeFirst() {
    plots::Figure figure(plots::Format::png, 1200, 700);
    pictures::drawArrivals(figure, *record_, caption());
    const pictures::ArrivalsLayout l = pictures::arrivalsLayout(figure, *record_);
    const auto image = written(figure);
    int lanes = 0;
    for (int lane = 0; lane < analysis::laneCount; ++lane) {
        const auto& passages = record_->passages(lane);
        for (const auto& p : passages)
            EXPECT_LE(p.freeArrival, p.departure);
        if (passages.size() < 3) continue;
        // After the last departure the curve stands at the lane's count.
        double last = 0;
        // The latest departure is searched for, so the check does not depend on the order of the
        // passages.
        for (const auto& p : passages)
            last = std::max(last, p.departure);
        // The flat tail after the last departure needs some width to be sampled. A lane with 5
        // passages is then checked at height 5, midway between that departure and the end of the
        // run.
        if (l.x(lane, l.end) - l.x(lane, last) < 8) continue;
        const auto x = static_cast<unsigned>((l.x(lane, l.end) + l.x(lane, last)) / 2);
        const auto y =
            static_cast<unsigned>(std::lround(l.y(lane, static_cast<double>(passages.size()))));
        EXPECT_EQ(hex(image.at(x, y)), hex(pictures::departuresColour())) << "lane " << lane;
        ++lanes;
    }
    EXPECT_GE(lanes, 3);
}

// One run for all four pictures: each test of its own would run it again.
TEST_F(RunPictures, KnownPointsHaveTheirColours) {
    {
        // The trace lasts until its block closes, so a failure is reported under the name of its
        // own picture alone.
        SCOPED_TRACE("signal plan");
        signalPlanBarsHaveTheLampColoursOfTheirIntervals();
    }
    {
        SCOPED_TRACE("time-space diagram");
        aStandingCarsLineIsFlatOverItsStandingFrames();
    }
    {
        SCOPED_TRACE("queues");
        queueLinesStandAtTheirCounts();
    }
    {
        SCOPED_TRACE("arrivals and departures");
        departuresReachTheirCountAndArrivalsComeFirst();
    }
}

} // namespace
