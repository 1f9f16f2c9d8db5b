// Videos: the sampling on the virtual clock, the sixteen colours and single pixels through
// both encoders at even and odd scales, the screen each frame shows, the same bytes for the
// same screens, and a full disk.

#include "video/encoder.h"
#include "video/recorder.h"
#include "video/sample_clock.h"

#include "support/video_decoder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;
using platform::Micros;
using platform::Screen;

namespace {

using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

enum class Seeking { allowed, not_allowed };

// A stdio file as the encoder's output; without seeking, as a pipe would be.
video::ByteSink sinkOf(std::FILE* f, Seeking seeking = Seeking::allowed) {
    video::ByteSink sink;
    sink.write = [f](const std::uint8_t* data, std::size_t size) {
        return std::fwrite(data, 1, size, f) == size;
    };
    if (seeking == Seeking::allowed)
        sink.seek = [f](std::int64_t offset, int whence) -> std::int64_t {
            return ::fseeko(f, offset, whence) == 0 ? ::ftello(f) : -1;
        };
    return sink;
}

std::string bytesOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(VideoSampleClock, CountsTheSamplesBeforeEachBoundary) {
    video::SampleClock clock;
    // (boundary time in microseconds, samples before it since the boundary before)
    const std::pair<long, int> steps[] = {
        {0, 0},          // nothing before the start
        {11'000, 1},     // 0 s
        {16'666, 0},     // 1/60 s is 16666.7 us: not yet
        {16'667, 1},     // 1/60 s
        {100'000, 4},    // 2/60 ... 5/60 s; 6/60 s is 100000 exactly
        {100'001, 1},    // 6/60 s, now behind it
        {100'001, 0},    // a frame that took no time
        {1'000'000, 53}, // 7/60 ... 59/60 s
    };
    for (const auto& [at, samples] : steps)
        EXPECT_EQ(clock.samplesBefore(Micros(at)), samples) << "boundary at " << at << " us";
    EXPECT_EQ(clock.taken(), 60);
}

TEST(VideoSampleClock, AVideoHasASampleEverySixtiethAndTheFinalScreen) {
    EXPECT_EQ(video::frameCount(Micros(0)), 1);
    EXPECT_EQ(video::frameCount(Micros(16'666)), 2);
    EXPECT_EQ(video::frameCount(Micros(16'667)), 3);
    EXPECT_EQ(video::frameCount(Micros(1'000'000)), 61);
    EXPECT_EQ(video::frameCount(std::chrono::seconds(940)), 56'401);
}

// Every colour, as blocks and as single pixels on each other colour (turn-signal dots).
Screen palettePattern(int shift) {
    Screen s;
    for (int y = 0; y < platform::screenHeight; ++y)
        for (int x = 0; x < platform::screenWidth; ++x) {
            const int ground = ((x / 40) + (y / 30) + shift) % 16;
            const bool dot = x % 5 == 2 && y % 5 == 2;
            s.at(x, y) = static_cast<std::uint8_t>(dot ? (ground + 1 + (x / 5) % 15) % 16 : ground);
        }
    return s;
}

class VideoFiles : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("crossing-video-tests-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

struct Format {
    const char* name;
    video::Container container;
    int scale;
    const char* codec;
    const char* pixelFormat;
};

class VideoColours : public VideoFiles, public ::testing::WithParamInterface<Format> {};

TEST_P(VideoColours, EveryPixelComesBackAsItsPaletteColour) {
    const Format f = GetParam();
    const fs::path path = dir_ / f.name;
    const Screen first = palettePattern(0), second = palettePattern(7);
    {
        File out(std::fopen(path.c_str(), "wb"), std::fclose);
        video::Encoder encoder(sinkOf(out.get()), f.container, f.scale);
        encoder.add(first, 2);
        encoder.add(second, 3);
        encoder.finish();
        EXPECT_EQ(encoder.frames(), 5);
    }
    const auto v = testing_support::decodeVideo(path, f.scale, {0, 1, -1});
    ASSERT_TRUE(v);
    EXPECT_EQ(v->codec, f.codec);
    EXPECT_EQ(v->pixelFormat, f.pixelFormat);
    EXPECT_EQ(v->width, 640 * f.scale);
    EXPECT_EQ(v->height, 480 * f.scale);
    EXPECT_EQ(v->rateNum, 60);
    EXPECT_EQ(v->rateDen, 1);
    EXPECT_EQ(v->frames, 5);
    ASSERT_EQ(v->kept.size(), 3u);
    EXPECT_TRUE(v->kept[0].pixels == first.pixels);
    EXPECT_TRUE(v->kept[1].pixels == first.pixels);
    EXPECT_TRUE(v->kept[2].pixels == second.pixels);
    // Any two palette colours differ by 85 or more in some channel.
    EXPECT_LE(v->worstError, 12) << "a pixel far from its colour";
}

INSTANTIATE_TEST_SUITE_P(
    Formats, VideoColours,
    ::testing::Values(Format{"a.mp4", video::Container::mp4, 2, "h264", "yuv420p"},
                      Format{"a.webm", video::Container::webm, 2, "vp9", "yuv420p"},
                      Format{"b.mp4", video::Container::mp4, 1, "h264", "yuv444p"},
                      Format{"b.webm", video::Container::webm, 3, "vp9", "yuv444p"}),
    [](const ::testing::TestParamInfo<Format>& info) {
        std::string name = info.param.name;
        name[1] = '_';
        return name + "_scale" + std::to_string(info.param.scale);
    });

// Ten frames of 11 ms, screen k marked at (k, 0); the video has ceil(60 x 0.099) + 1 = 7
// frames: at 0, 1/60, ..., 5/60 s the screen of the last boundary before, then the final one.
// Also written as to a pipe, without going back.
TEST_F(VideoFiles, EachFrameShowsTheScreenOfTheLastBoundaryBeforeIt) {
    for (const char* name : {"r1.webm", "r2.webm", "r1.mp4", "r2.mp4", "pipe.webm", "pipe.mp4"}) {
        const fs::path path = dir_ / name;
        {
            File out(std::fopen(path.c_str(), "wb"), std::fclose);
            video::Recorder recorder(
                sinkOf(out.get(), name[0] == 'p' ? Seeking::not_allowed : Seeking::allowed),
                *video::containerOf(path), 2);
            Screen s;
            for (int k = 0; k <= 9; ++k) {
                s.at(k, 0) = 15;
                recorder.frameBoundary(s, Micros(11'000 * k));
            }
            recorder.finish();
            EXPECT_EQ(recorder.frames(), 7);
        }
        const auto v = testing_support::decodeVideo(path, 2, {0, 1, 2, 3, 4, 5, 6});
        ASSERT_TRUE(v);
        ASSERT_EQ(v->frames, 7);
        ASSERT_EQ(v->kept.size(), 7u);
        // Sample n at n x 16.67 ms shows boundary floor(n x 16.67 / 11).
        const int shown[] = {0, 1, 3, 4, 6, 7, 9};
        for (int n = 0; n < 7; ++n) {
            int marks = 0;
            while (marks < 10 && v->kept[static_cast<std::size_t>(n)].at(marks, 0) == 15)
                ++marks;
            EXPECT_EQ(marks - 1, shown[n]) << name << " frame " << n;
        }
    }
    EXPECT_TRUE(bytesOf(dir_ / "r1.webm") == bytesOf(dir_ / "r2.webm")) << "WebM differs";
    EXPECT_TRUE(bytesOf(dir_ / "r1.mp4") == bytesOf(dir_ / "r2.mp4")) << "MP4 differs";
}

TEST_F(VideoFiles, AFullDiskIsAnError) {
    for (const video::Container container : {video::Container::mp4, video::Container::webm}) {
        File out(std::fopen("/dev/full", "wb"), std::fclose);
        ASSERT_TRUE(out);
        EXPECT_THROW(
            {
                video::Recorder recorder(sinkOf(out.get()), container, 2);
                Screen s;
                for (int k = 0; k < 200; ++k) {
                    s.at(k, k) = static_cast<std::uint8_t>(k % 16);
                    recorder.frameBoundary(s, Micros(11'000 * k));
                }
                recorder.finish();
            },
            std::runtime_error);
    }
}

TEST(VideoContainer, ComesFromTheExtension) {
    EXPECT_EQ(video::containerOf("run.mp4"), video::Container::mp4);
    EXPECT_EQ(video::containerOf("r/RUN.WebM"), video::Container::webm);
    EXPECT_EQ(video::containerOf("run.mkv"), std::nullopt);
    EXPECT_EQ(video::containerOf("mp4"), std::nullopt);
}

} // namespace
