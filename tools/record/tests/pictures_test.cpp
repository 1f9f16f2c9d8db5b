// End-to-end tests of the recorder's pictures, report and video: each run a fresh process of
// the program, its files read back with the test support's decoders.

#include "record/tests/record_fixture.h"

#include "support/decoders.h"
#include "support/video_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace testing_support;

// The clock at the end of the last frame, from the trace, in microseconds.
std::int64_t endOfRun(const std::string& trace) {
    const auto rows = csvRows(trace);
    return std::llround(std::stod(rows.back().at(1)) * 1000);
}

// A video holds a frame every 1/60 s of the run and the final screen; its first frame is the
// screen before the first frame, its last the screen after the last one.
TEST_F(RecordTest, VideoFramesFollowTheClockAndShowTheScreens) {
    constexpr long frames = 600;
    for (const char* name : {"run.mp4", "run.webm"}) {
        const Result r =
            run({"--seed", "3", "--frames", std::to_string(frames), "--video", file(name).string(),
                 "--trace", file("run.csv").string(), "--png", file("last.png").string()});
        ASSERT_EQ(r.status, 0) << r.err;
        const Result start =
            run({"--seed", "3", "--frames", "0", "--png", file("first.png").string()});
        ASSERT_EQ(start.status, 0) << start.err;

        const std::int64_t end = endOfRun(readText(file("run.csv")));
        const long expected = static_cast<long>((end * 60 + 999'999) / 1'000'000) + 1;
        const auto video = decodeVideo(file(name), 2, {0, -1});
        ASSERT_TRUE(video) << name;
        EXPECT_EQ(video->width, 1280) << name;
        EXPECT_EQ(video->height, 960) << name;
        EXPECT_EQ(video->frames, expected) << name << ": a run of " << end << " us";
        ASSERT_EQ(video->kept.size(), 2u);
        const auto first = decodePng(file("first.png")), last = decodePng(file("last.png"));
        ASSERT_TRUE(first && last);
        EXPECT_TRUE(video->kept[0].pixels == first->screen.pixels) << name << ": first frame";
        EXPECT_TRUE(video->kept[1].pixels == last->screen.pixels) << name << ": last frame";
    }
}

} // namespace

namespace {

// Names in a folder, without the test's own captured output.
std::vector<std::string> namesIn(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string().front() != '.')
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The report's folder appears whole, with the outputs named inside it, and replaces only a
// report written before.
TEST_F(RecordTest, ReportFolderAppearsWholeAndReplacesOnlyAReport) {
    const std::string report = file("r").string();
    Result r = run({"--seed", "5", "--frames", "300", "--report", report + "/", "--video",
                    report + "/run.webm", "--summary", file("s.json").string(), "--png",
                    file("last.png").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> reportFiles = {
        "arrivals.png",         "final.png",           "index.html",
        "queues.png",           "signal-plan-run.png", "signal-plan.png",
        "summary.json",         "time-space-east.png", "time-space-north.png",
        "time-space-south.png", "time-space-west.png"};
    std::vector<std::string> withVideo = reportFiles;
    withVideo.insert(withVideo.begin() + 4, "run.webm");
    EXPECT_EQ(namesIn(file("r")), withVideo);
    EXPECT_EQ(namesIn(dir()), (std::vector<std::string>{"last.png", "r", "s.json"}))
        << "no temporaries beside";
    EXPECT_EQ(readText(file("r/summary.json")), readText(file("s.json")));
    const auto final = decodePng(file("r/final.png")), last = decodePng(file("last.png"));
    ASSERT_TRUE(final && last);
    EXPECT_TRUE(final->screen.pixels == last->screen.pixels);
    EXPECT_NE(readText(file("r/index.html")).find("<video src=\"run.webm\""), std::string::npos);

    // Again, without the video: the old report goes as a whole.
    r = run({"--seed", "6", "--frames", "100", "--report", report});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(namesIn(file("r")), reportFiles);
    EXPECT_NE(readText(file("r/summary.json")).find("\"seed\": 6"), std::string::npos);

    // A folder of someone else's is left alone, before any simulation.
    std::filesystem::create_directory(file("mine"));
    std::ofstream(file("mine/notes.txt")) << "mine";
    r = run({"--frames", "100000000", "--report", file("mine").string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("not written by this program"), std::string::npos) << r.err;
    EXPECT_EQ(namesIn(file("mine")), std::vector<std::string>{"notes.txt"});

    // Another output that cannot be written: the report's temporary goes too.
    r = run({"--frames", "10", "--report", file("q").string(), "--png",
             file("missing/last.png").string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(namesIn(dir()), (std::vector<std::string>{"last.png", "mine", "r", "s.json"}));
}

} // namespace

namespace {

std::vector<std::string> allFiles(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file() && entry.path().filename().string().front() != '.')
            names.push_back(std::filesystem::relative(entry.path(), folder).string());
    std::sort(names.begin(), names.end());
    return names;
}

// Every picture at its size in the format its name asks for, and every file of a run the same
// bytes when the run is made again.
TEST_F(RecordTest, PicturesAndReportAreTheSameForTheSameArguments) {
    std::vector<std::vector<std::string>> contents;
    for (int round = 0; round < 2; ++round) {
        // The same names both times: the report's page shows the command.
        const std::filesystem::path folder = file("out");
        std::filesystem::remove_all(folder);
        std::filesystem::create_directory(folder);
        const auto in = [&](const char* name) { return (folder / name).string(); };
        const std::vector<std::pair<std::string, std::string>> outputs = {
            {"--signal-plan", in("plan.svg")},
            {"--signal-plan-span", "run"},
            {"--time-space", "west:" + in("west.png")},
            {"--time-space", "all:" + in("ts.svg")},
            {"--queue-plot", in("queues.png")},
            {"--arrivals", in("arrivals.SVG")},
            {"--report", in("r")},
            {"--video", in("r/run.mp4")}};
        std::vector<std::string> args = {"--seed", "9", "--frames", "1000"};
        for (const auto& [option, value] : outputs)
            args.insert(args.end(), {option, value});
        const Result r = run(args);
        ASSERT_EQ(r.status, 0) << r.err;
        const std::vector<std::string> names = allFiles(folder);
        const std::vector<std::string> expected = {"arrivals.SVG",
                                                   "plan.svg",
                                                   "queues.png",
                                                   "r/arrivals.png",
                                                   "r/final.png",
                                                   "r/index.html",
                                                   "r/queues.png",
                                                   "r/run.mp4",
                                                   "r/signal-plan-run.png",
                                                   "r/signal-plan.png",
                                                   "r/summary.json",
                                                   "r/time-space-east.png",
                                                   "r/time-space-north.png",
                                                   "r/time-space-south.png",
                                                   "r/time-space-west.png",
                                                   "ts-east.svg",
                                                   "ts-north.svg",
                                                   "ts-south.svg",
                                                   "ts-west.svg",
                                                   "west.png"};
        EXPECT_EQ(names, expected);
        std::vector<std::string> bytes;
        for (const std::string& name : names) {
            bytes.push_back(readText(folder / name));
            if (name.ends_with(".png") && name != "r/final.png") {
                const auto image = decodeRgbPng(folder / name);
                ASSERT_TRUE(image) << name;
                EXPECT_EQ(image->width, 1200u) << name;
                EXPECT_EQ(image->height, 700u) << name;
            }
            if (name.ends_with(".svg") || name.ends_with(".SVG")) {
                EXPECT_EQ(bytes.back().rfind("<?xml", 0), 0u) << name;
                EXPECT_NE(bytes.back().find("width=\"1200px\" height=\"700px\""), std::string::npos)
                    << name;
                EXPECT_NE(bytes.back().find("</svg>"), std::string::npos) << name;
            }
        }
        contents.push_back(bytes);
    }
    ASSERT_EQ(contents[0].size(), contents[1].size());
    for (std::size_t i = 0; i < contents[0].size(); ++i)
        EXPECT_TRUE(contents[0][i] == contents[1][i]) << "file " << i << " differs between runs";
}

} // namespace
