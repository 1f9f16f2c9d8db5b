// End-to-end tests of crossing-record: each run is a fresh process of the program itself, and
// its files are read back with the test support's decoders and nlohmann::json.

#include "record/gif_writer.h"
#include "record/output.h"
#include "record/png_writer.h"
#include "record/trace_writer.h"

#include "platform/drawn_area.h"
#include "platform/screen_hash.h"
#include "record/tests/record_fixture.h"
#include "support/decoders.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <png.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

using namespace testing_support;

// ---------------------------------------------------------------------------------------

struct Golden {
    std::uint32_t seed;
    long frames;
    // What --hash prints for this run, without the newline. It covers only the screen after the
    // last frame.
    const char* hash;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Golden. Without it, a failure would show the parameter as raw bytes.
void PrintTo(const Golden& g, std::ostream* os) {
    *os << "seed " << g.seed << ", " << g.frames << " frames";
}

// WithParamInterface adds GetParam() without bringing in a second ::testing::Test base, which
// TestWithParam would do beside the one RecordTest already has.
class GoldenRun : public RecordTest, public ::testing::WithParamInterface<Golden> {};

// Any change of behaviour shows here. On a mismatch the frame is written as a PNG to look at.
TEST_P(GoldenRun, FinalFrameHash) {
    const Golden g = GetParam();
    const std::vector<std::string> args = {"--seed", std::to_string(g.seed), "--frames",
                                           std::to_string(g.frames)};
    // A copy, so that args stays free of --hash and can serve again for the picture of a mismatch.
    std::vector<std::string> withHash = args;
    withHash.push_back("--hash");
    const Result r = run(withHash);
    ASSERT_EQ(r.status, 0) << r.err;
    // The newline is part of the comparison, so anything else on standard output fails the test
    // too, not only a different hash.
    if (r.out != std::string(g.hash) + "\n") {
        std::vector<std::string> withPng = args;
        const fs::path png =
            file("seed-" + std::to_string(g.seed) + "-frames-" + std::to_string(g.frames) + ".png");
        withPng.insert(withPng.end(), {"--png", png.string()});
        // The same seed and frame count simulate the same run again, so this picture shows the
        // screen whose hash did not match. The result is not looked at, because the test fails in
        // any case.
        run(withPng);
        // Without this, TearDown would delete the folder and the PNG that the message below points
        // to.
        keepFolder();
        ADD_FAILURE() << "seed " << g.seed << ", " << g.frames << " frames: hash "
                      << r.out.substr(0, r.out.find('\n')) << ", pinned " << g.hash
                      << "; the frame is in " << png;
    }
}

// Seeds 0 and 4294967295 are the two ends of the 32-bit range, and 0 frames pins the screen before
// the simulation has moved at all.
INSTANTIATE_TEST_SUITE_P(Pinned, GoldenRun,
                         ::testing::Values(Golden{1, 0, "440246892eaa0daf"},
                                           Golden{1, 500, "63220a67289edadc"},
                                           Golden{1, 3000, "aa13447b296e9729"},
                                           Golden{0, 1000, "2fb87d969bde55dc"},
                                           Golden{4294967295u, 2000, "48801dcbc0b334c5"},
                                           Golden{1700000000, 6000, "f2f98d54225d28d3"}),
                         [](const ::testing::TestParamInfo<Golden>& info) {
                             // GoogleTest wants unique names of letters, digits and underscores,
                             // so two entries may not share both seed and frame count. {1, 500}
                             // becomes seed1_frames500, which SetUp also puts into the name of the
                             // test's folder.
                             return "seed" + std::to_string(info.param.seed) + "_frames" +
                                    std::to_string(info.param.frames);
                         });

// ---------------------------------------------------------------------------------------

TEST_F(RecordTest, SameArgumentsGiveByteIdenticalFiles) {
    // The hash text goes in front of these in contents, so the file names[i] is found at
    // contents[i + 1].
    const std::vector<std::string> names = {"a.png", "a.gif", "a.csv", "a.json"};
    std::vector<std::string> first;
    for (const char* round : {"1", "2"}) {
        // Each round has its own folder while the file names stay the same. A file that recorded
        // its own path would therefore differ between the rounds.
        const fs::path folder = file(round);
        fs::create_directory(folder);
        const Result r =
            run({"--seed", "7", "--frames", "1200", "--gif-every", "3", "--png",
                 (folder / "a.png").string(), "--gif", (folder / "a.gif").string(), "--trace",
                 (folder / "a.csv").string(), "--summary", (folder / "a.json").string(), "--hash"});
        ASSERT_EQ(r.status, 0) << r.err;
        std::vector<std::string> contents = {r.out};
        for (const std::string& n : names)
            contents.push_back(readText(folder / n));
        // True in the first round only, since contents holds at least the hash output. The second
        // round falls through to the comparison.
        if (first.empty()) {
            first = contents;
            continue;
        }
        EXPECT_EQ(contents[0], first[0]) << "hash";
        for (std::size_t i = 0; i < names.size(); ++i) {
            // Two empty files would be equal as well, so the comparison below proves something
            // only together with this check.
            EXPECT_FALSE(contents[i + 1].empty()) << names[i];
            // EXPECT_TRUE on == instead of EXPECT_EQ, so that a difference does not print two
            // whole binary files.
            EXPECT_TRUE(contents[i + 1] == first[i + 1]) << names[i] << " differs between two runs";
        }
    }
}

// The PNG, the GIF, the trace, the summary and --hash of one run agree with each other.
TEST_F(RecordTest, FilesDecodeAndAgree) {
    constexpr long frames = 900;
    // 900 is a multiple of 4, so the last simulated frame is also a sampled one. The GIF then has
    // 900 / 4 + 1 = 226 frames, and its last can be held against the PNG.
    constexpr long every = 4;
    const Result r = run({"--seed", "42", "--frames", std::to_string(frames), "--gif-every",
                          std::to_string(every), "--png", file("a.png").string(), "--gif",
                          file("a.gif").string(), "--trace", file("a.csv").string(), "--summary",
                          file("a.json").string(), "--hash"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "") << "no progress bar when standard error is not a terminal";
    // The 16 hex digits without the newline.
    const std::string hash = r.out.substr(0, 16);

    const auto png = decodePng(file("a.png"));
    ASSERT_TRUE(png);
    EXPECT_EQ(png->width, 640u);
    EXPECT_EQ(png->height, 480u);
    EXPECT_EQ(png->colourType, PNG_COLOR_TYPE_PALETTE);
    EXPECT_EQ(png->bitDepth, 4);
    EXPECT_TRUE(isEgaPalette(png->palette));
    // Hashes the pixels read back from the PNG. A match shows that the file holds the very screen
    // that --hash was computed from.
    EXPECT_EQ(platform::frameHashText(platform::frameHash(png->screen)), hash);

    // Only the last picture is compared below, but the delays are there for all frames, and both
    // their number and their sum are checked.
    const auto gif = decodeGif(file("a.gif"), Frames::last);
    ASSERT_TRUE(gif);
    EXPECT_EQ(gif->width, 640);
    EXPECT_EQ(gif->height, 480);
    EXPECT_TRUE(isEgaPalette(gif->palette));
    EXPECT_TRUE(gif->loops);
    ASSERT_EQ(gif->delays.size(), static_cast<std::size_t>(frames / every + 1))
        << "frames 0, 4, ..., 900";
    EXPECT_TRUE(gif->frames.back().pixels == png->screen.pixels)
        << "the GIF's last frame is the PNG";

    const auto rows = csvRows(readText(file("a.csv")));
    // A header line, then 30 rows for each frame from 0 to 900: 1 + 30 * 901 = 27031. The row of
    // car c in frame f is therefore at 1 + 30 * f + c, which the clock check below relies on.
    ASSERT_EQ(rows.size(), 1 + 30 * static_cast<std::size_t>(frames + 1));
    const std::string header(recording::TraceWriter::header);
    EXPECT_EQ(rows[0].size(), 32u);
    EXPECT_EQ(rows[0][0] + "," + rows[0][1], "frame,clock_ms");
    EXPECT_EQ(rows[1][0], "0");
    EXPECT_EQ(rows[1][1], "0") << "clock_ms in frame 0";
    EXPECT_EQ(rows[1][2], "0") << "lkm in frame 0";
    EXPECT_EQ(rows.back()[0], std::to_string(frames));
    // Column 18 is the car's index, which runs from 0 to 29 within a frame.
    EXPECT_EQ(rows.back()[18], "29");
    const double lastClockMs = std::stod(rows.back()[1]);

    // The GIF's delays add up to the clock, in hundredths of a second.
    long centis = 0;
    // The last delay is left out. It says how long the final picture stays, while the sum of those
    // before it is the time at which that picture appears.
    for (std::size_t i = 0; i + 1 < gif->delays.size(); ++i)
        centis += gif->delays[i];
    // The clock of the last sampled frame, in hundredths of a second. Here 900 % 4 is 0, so it is
    // the first row of frame 900, at 1 + 30 * 900 = 27001. With 902 frames the subtraction would
    // still give 900.
    const long frameAt = std::lround(
        std::stod(rows[1 + 30 * static_cast<std::size_t>(frames - frames % every)][1]) / 10);
    // One hundredth of tolerance, because the GIF's times and the trace's milliseconds are rounded
    // separately.
    EXPECT_NEAR(centis, frameAt, 1);

    const auto summary = nlohmann::json::parse(readText(file("a.json")));
    EXPECT_EQ(summary["seed"], 42);
    EXPECT_EQ(summary["frames"], frames);
    EXPECT_EQ(summary["frame_hash"], hash);
    EXPECT_DOUBLE_EQ(summary["simulated_seconds"].get<double>(), lastClockMs / 1000);
    EXPECT_EQ(summary["movements"].size(), 12u);
    long trips = 0;
    for (const auto& [key, m] : summary["movements"].items())
        trips += m["trips"].get<long>();
    // Each trip is counted under exactly one movement, so the twelve counts have to add up to the
    // total.
    EXPECT_EQ(trips, summary["trips_completed"].get<long>());
}

// Each car on the road whose centre is on the screen shows its body colour there in the PNG.
// No exception is needed: the turn-signal dots sit 12 px from the centre, and the clearance
// test keeps other bodies off it (6,122 centres in the last frames of 300 seeds, none covered).
class TraceAgreesWithPng : public RecordTest,
                           public ::testing::WithParamInterface<std::pair<std::uint32_t, long>> {};

TEST_P(TraceAgreesWithPng, CarCentresHaveTheirColours) {
    const auto [seed, frames] = GetParam();
    const Result r = run({"--seed", std::to_string(seed), "--frames", std::to_string(frames),
                          "--png", file("a.png").string(), "--trace", file("a.csv").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto png = decodePng(file("a.png"));
    ASSERT_TRUE(png);
    // The last frame's 30 rows.
    const std::string text = readText(file("a.csv"));
    // The index of the newline that ends the file. Working backwards from it avoids parsing the
    // whole trace, which for 8000 frames has 8001 * 30 = 240,030 rows.
    std::size_t start = text.size() - 1;
    // Each step goes back to the newline before the current one, the first from the file's end to
    // the end of the last row but one. After 30 steps start is at the newline just before the last
    // frame's first row, hence start + 1 below.
    for (int lines = 0; lines < 30; ++lines)
        start = text.rfind('\n', start - 1);
    const auto rows = csvRows(text.substr(start + 1));
    ASSERT_EQ(rows.size(), 30u);
    // Columns 18, 19, 22, 23 and 24 of a trace row, in this order. The push_back below fills the
    // fields by position, so the two have to change together.
    struct Car {
        int index, eta, vari, x, y;
    };
    std::vector<Car> last;
    for (const auto& c : rows) {
        // Catches a tail cut at the wrong place, or a frame with more or fewer than 30 rows.
        ASSERT_EQ(c[0], std::to_string(frames));
        last.push_back({std::stoi(c[18]), std::stoi(c[19]), std::stoi(c[22]), std::stoi(c[23]),
                        std::stoi(c[24])});
    }
    int checked = 0;
    for (const Car& car : last) {
        // Leaves out cars that are not on the road and those whose centre is off the screen. The
        // bounds test has to come before the pixel is read below.
        if (car.eta != 0 || !platform::Screen::contains(car.x, car.y)) continue;
        const int pixel = png->screen.at(car.x, car.y);
        if (pixel == car.vari) {
            ++checked;
            continue;
        }
        ADD_FAILURE() << "seed " << seed << ", frame " << frames << ": car " << car.index << " at ("
                      << car.x << ", " << car.y << ") colour " << car.vari << ", pixel " << pixel;
    }
    // Only matching cars are counted. Without a minimum, a run in which every car was skipped
    // would pass without having checked anything.
    EXPECT_GE(checked, 5);
}

INSTANTIATE_TEST_SUITE_P(Seeds, TraceAgreesWithPng,
                         ::testing::Values(std::pair<std::uint32_t, long>{1, 3000},
                                           std::pair<std::uint32_t, long>{42, 5000},
                                           std::pair<std::uint32_t, long>{7, 8000},
                                           std::pair<std::uint32_t, long>{99, 2500},
                                           std::pair<std::uint32_t, long>{1234, 6000},
                                           std::pair<std::uint32_t, long>{5, 4000}));

// ---------------------------------------------------------------------------------------

struct BadArguments {
    // Becomes the end of the test's name, so it has to be unique in the table and made of letters,
    // digits and underscores.
    const char* name;
    // The argument OUT stands for a file in the test's folder. The table is built before any
    // fixture exists, so the real path can be filled in only when the test runs.
    std::vector<std::string> args;
    const char* error; // part of the one-line message
};

void PrintTo(const BadArguments& b, std::ostream* os) { *os << b.name; }

class BadArgumentsTest : public RecordTest, public ::testing::WithParamInterface<BadArguments> {};

// One line naming the fault, then the usage; status 2, nothing on standard output, no file.
TEST_P(BadArgumentsTest, PrintErrorAndUsageAndExitTwo) {
    std::vector<std::string> args = GetParam().args;
    // Works on the copy made above, as GetParam() gives a const reference to the shared table.
    for (std::string& a : args)
        if (a == "OUT") a = file("out.gif").string();
    const Result r = run(args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    const std::string firstLine = r.err.substr(0, r.err.find('\n'));
    // rfind with position 0 can match only at the start, so this asks whether the line begins with
    // the program's name.
    EXPECT_EQ(firstLine.rfind("crossing-record: ", 0), 0u) << r.err;
    EXPECT_NE(firstLine.find(GetParam().error), std::string::npos) << r.err;
    // The newline in front requires the usage to start on a line of its own, after the error.
    EXPECT_NE(r.err.find("\nUsage: crossing-record [OPTIONS]"), std::string::npos) << r.err;
    // run() has already removed the files that captured the two streams, so whatever is listed
    // here was left by the program.
    EXPECT_TRUE(listing().empty());
}

// 4294967296 is 2^32, one more than the largest seed. gif_every_zero passes --gif as well, so that
// the zero is the only thing wrong, and likewise video_scale_zero passes --video. The cases ending
// in without_gif, without_video and without_plan leave out the option that theirs depends on.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadArgumentsTest,
    ::testing::Values(
        BadArguments{"unknown_option", {"--bogus"}, "--bogus"},
        BadArguments{"stray_argument", {"--frames", "10", "extra"}, "extra"},
        BadArguments{"missing_value_at_end", {"--frames"}, "--frames needs a value"},
        BadArguments{"missing_value_before_option", {"--gif", "--hash"}, "--gif needs a value"},
        BadArguments{"empty_value", {"--seed="}, "--seed needs a value"},
        BadArguments{"negative_seed", {"--seed", "-1"}, "--seed"},
        BadArguments{"seed_above_32_bits", {"--seed", "4294967296"}, "4294967296"},
        BadArguments{"seed_not_decimal", {"--seed", "0x10"}, "0x10"},
        BadArguments{"frames_not_a_number", {"--frames", "1e3"}, "1e3"},
        BadArguments{"negative_frames", {"--frames", "-5"}, "-5"},
        BadArguments{"gif_every_zero", {"--gif", "OUT", "--gif-every", "0"}, "--gif-every"},
        BadArguments{"gif_every_without_gif", {"--gif-every", "3"}, "--gif"},
        BadArguments{
            "video_of_another_kind", {"--video", "run.avi"}, "does not end in .mp4 or .webm"},
        BadArguments{
            "video_scale_zero", {"--video", "run.mp4", "--video-scale", "0"}, "--video-scale"},
        BadArguments{"video_scale_without_video", {"--video-scale", "3"}, "--video"},
        BadArguments{
            "picture_of_another_kind", {"--queue-plot", "q.jpg"}, "does not end in .png or .svg"},
        BadArguments{
            "time_space_without_approach", {"--time-space", "ts.png"}, "is not APPROACH:FILE"},
        BadArguments{
            "time_space_of_no_approach", {"--time-space", "up:ts.png"}, "is not APPROACH:FILE"},
        BadArguments{"time_space_of_another_kind",
                     {"--time-space", "west:ts.gif"},
                     "does not end in .png or .svg"},
        BadArguments{"plan_span_unknown",
                     {"--signal-plan", "p.png", "--signal-plan-span", "day"},
                     "--signal-plan-span"},
        BadArguments{"plan_span_without_plan", {"--signal-plan-span", "run"}, "--signal-plan"}),
    [](const ::testing::TestParamInfo<BadArguments>& info) {
        return std::string(info.param.name);
    });

TEST_F(RecordTest, HelpGoesToStandardOutput) {
    const Result r = run({"--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("Usage: crossing-record [OPTIONS]"), std::string::npos);
    for (const char* option :
         {"--seed", "--frames", "--png", "--gif", "--gif-every", "--trace", "--summary", "--trips",
          "--signals", "--queues", "--hash", "--version"})
        EXPECT_NE(r.out.find(option), std::string::npos) << option;
    EXPECT_EQ(r.err, "");
}

TEST_F(RecordTest, VersionGoesToStandardOutput) {
    const Result r = run({"--frames", "10", "--version"});
    EXPECT_EQ(r.status, 0);
    // CROSSING_VERSION is a string literal joined on at compile time. The exact match also shows
    // that --frames 10 on the same command line adds nothing to the output.
    EXPECT_EQ(r.out, "crossing-record " CROSSING_VERSION "\n");
    EXPECT_EQ(r.err, "");
}

// An unwritable path: its name and the reason on one line, status 1, and none of the run's
// files left behind, complete or partial.
TEST_F(RecordTest, UnwritablePathsLeaveNoFile) {
    std::ofstream(file("plain")) << "x";
    fs::create_directory(file("folder"));
    // One case for each way the path can fail: a folder that does not exist, a plain file used as
    // a folder, and a target that is itself a folder.
    const std::vector<std::pair<fs::path, std::string>> cases = {
        {file("missing") / "a.png", "No such file or directory"},
        {file("plain") / "a.png", "Not a directory"},
        {file("folder"), "Is a directory"},
    };
    for (const auto& [path, reason] : cases) {
        // Each option takes its turn with the bad path while the other six get good ones. That
        // makes 3 * 7 = 21 runs, and shows that it does not matter which output fails for the rest
        // to be cleaned up.
        const std::vector<std::pair<std::string, std::string>> outputs = {
            {"--png", "good.png"},          {"--gif", "good.gif"},
            {"--trace", "good.csv"},        {"--summary", "good.json"},
            {"--trips", "good-trips.csv"},  {"--signals", "good-signals.csv"},
            {"--queues", "good-queues.csv"}};
        for (const auto& [option, unused] : outputs) {
            std::vector<std::string> args = {"--frames", "50"};
            for (const auto& [other, name] : outputs)
                args.insert(args.end(),
                            {other, other == option ? path.string() : file(name).string()});
            const Result r = run(args);
            EXPECT_EQ(r.status, 1) << option << " " << path;
            // Compared whole: one line and no usage text, unlike the errors in the arguments,
            // which end with status 2.
            EXPECT_EQ(r.err,
                      "crossing-record: cannot write " + path.string() + ": " + reason + "\n");
            EXPECT_EQ(r.out, "");
            std::vector<std::string> names = listing();
            std::sort(names.begin(), names.end());
            EXPECT_EQ(names, (std::vector<std::string>{"folder", "plain"}))
                << option << " " << path;
        }
    }
}

// A failure at the very end, after everything was written: the temporary goes, the old file stays.
TEST_F(RecordTest, OutputsKeepTheOldFileUntilCommitAndCleanUpOnFailure) {
    std::ofstream(file("a.txt")) << "old";
    {
        // The calls go in a fixed order: add every output, open them together, write, then commit.
        // Leaving the block without a commit is the failure being tested, since the destructor has
        // to remove the temporary.
        recording::Outputs outputs;
        recording::Output& out = outputs.add("--a", file("a.txt").string());
        outputs.open();
        out.write("new");
        std::vector<std::string> names = listing();
        // Directory order is unspecified, so the names are sorted. A dot sorts before letters,
        // which puts the temporary at names[0] and a.txt at names[1].
        std::sort(names.begin(), names.end());
        ASSERT_EQ(names.size(), 2u);
        EXPECT_EQ(names[0].rfind(".a.txt.part-", 0), 0u) << "a hidden temporary beside the target";
        EXPECT_EQ(readText(file("a.txt")), "old");
    } // dropped without commit
    EXPECT_EQ(readText(file("a.txt")), "old");
    EXPECT_EQ(listing(), std::vector<std::string>{"a.txt"});

    {
        recording::Outputs outputs;
        recording::Output& out = outputs.add("--b", file("b.txt").string());
        outputs.open();
        out.write("new");
        // Made after open(), so that opening succeeds and only the commit can fail.
        fs::create_directories(file("b.txt") / "in-the-way"); // the target became a folder
        try {
            outputs.commit();
            ADD_FAILURE() << "commit over a folder succeeded";
        } catch (const recording::FileError& e) {
            EXPECT_EQ(e.target(), file("b.txt").string());
        }
    }
    // The folder in the way and its contents are untouched, and the temporary of b.txt went when
    // the block ended.
    std::vector<std::string> names = listing();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a.txt", "b.txt", "b.txt/in-the-way"}));

    recording::Outputs outputs;
    recording::Output& out = outputs.add("--c", file("c.txt").string());
    outputs.open();
    out.write("done");
    outputs.commit();
    EXPECT_EQ(readText(file("c.txt")), "done");
}

// symlink_status does not follow links, so a link is reported as a link even when it leads to a
// file or a device.
fs::file_type typeOf(const fs::path& p) { return fs::symlink_status(p).type(); }

// Unlike typeOf this follows links, so the mode is that of the file a link leads to.
fs::perms permsOf(const fs::path& p) { return fs::status(p).permissions() & fs::perms::mask; }

// A folder output: nothing under its name until the commit, then all of it; a folder that
// stood there is replaced whole (keeping its mode) only when it says an earlier run wrote it.
TEST_F(RecordTest, FolderOutputAppearsWholeOrNotAtAll) {
    // The test handed to addFolder that tells whether an existing folder may be replaced. Here a
    // file called marker is the sign of an earlier run.
    const auto written = [](const fs::path& folder) { return fs::exists(folder / "marker"); };
    const auto names = [this] {
        std::vector<std::string> n = listing();
        std::sort(n.begin(), n.end());
        return n;
    };
    const std::string rep = file("rep").string();
    {
        recording::Outputs outputs;
        recording::FolderOutput& folder = outputs.addFolder("--report", rep, written);
        // holds() accepts files directly inside the folder, not those in a folder below it. The
        // path is normalised first: x does not exist, yet x/../rep/b.txt counts as rep/b.txt.
        EXPECT_TRUE(folder.holds(rep + "/b.txt"));
        EXPECT_TRUE(folder.holds(file("x/../rep/b.txt").string()));
        EXPECT_FALSE(folder.holds(rep + "/sub/b.txt"));
        EXPECT_FALSE(folder.holds(file("b.txt").string()));
        recording::Output& a = outputs.addFile(folder, "--report", "marker");
        // addFile takes a bare name, as above, or a full path inside the folder. Either way the
        // file ends up as rep/b.txt.
        recording::Output& b = outputs.addFile(folder, "--gif", rep + "/b.txt");
        // b.txt is taken by now, so it is refused both as a bare name in the folder and as a
        // separate output with the full path. Both are found before open(), while nothing has been
        // created.
        EXPECT_THROW(outputs.addFile(folder, "--png", "b.txt"), recording::UsageError);
        EXPECT_THROW(outputs.add("--trace", rep + "/b.txt"), recording::UsageError);
        outputs.open();
        EXPECT_FALSE(fs::exists(file("rep"))) << "only the hidden temporary folder";
        a.write("a");
        b.write("b");
        outputs.commit();
    }
    EXPECT_EQ(names(), (std::vector<std::string>{"rep", "rep/b.txt", "rep/marker"}));
    EXPECT_EQ(readText(file("rep/b.txt")), "b");

    // A mode that a new folder would not normally get, so finding it again after the replacement
    // shows that it was carried over.
    fs::permissions(file("rep"), fs::perms(0750));
    // The first pass is dropped without a commit and the second one commits. The second can
    // replace rep only if the first left its marker in place, because the written check looks for
    // it.
    for (const bool commit : {false, true}) {
        recording::Outputs outputs;
        recording::FolderOutput& folder = outputs.addFolder("--report", rep, written);
        recording::Output& marker = outputs.addFile(folder, "--report", "marker");
        recording::Output& c = outputs.addFile(folder, "--report", "c.txt");
        outputs.open();
        marker.write("again");
        c.write("c");
        if (commit) outputs.commit();
    }
    // b.txt from the first report is gone: the new folder takes the place of the old one and is
    // not merged into it.
    EXPECT_EQ(names(), (std::vector<std::string>{"rep", "rep/c.txt", "rep/marker"}));
    EXPECT_EQ(readText(file("rep/marker")), "again");
    EXPECT_EQ(permsOf(file("rep")), fs::perms(0750));

    fs::create_directory(file("other"));
    std::ofstream(file("other/mine")) << "mine";
    // other has no marker, so open() refuses it before anything is written, and the file inside
    // has to survive.
    recording::Outputs outputs;
    outputs.addFolder("--report", file("other").string(), written);
    EXPECT_THROW(outputs.open(), recording::FileError);
    EXPECT_EQ(readText(file("other/mine")), "mine");
}

// The progress bar appears on a terminal only (FilesDecodeAndAgree checks the other case).
TEST_F(RecordTest, ProgressBarOnATerminal) {
    if (std::system("command -v script >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no script(1) to make a terminal";
    const fs::path log = file("terminal.log");
    // script runs the command on a pseudo-terminal and copies what appears there to its own
    // output, which goes to the log. With -e it returns the command's exit status, so the
    // assertion below sees whether the program itself succeeded.
    const std::string command = "script -qec \"'" CROSSING_RECORD_PROGRAM
                                "' --frames 2000 --hash\" /dev/null >'" +
                                log.string() + "' 2>&1 </dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string text = readText(log);
    // The bar is redrawn in place, each time from a carriage return and an opening bracket.
    EXPECT_NE(text.find("\r["), std::string::npos) << text;
    EXPECT_NE(text.find("100%"), std::string::npos) << text;
}

// ---------------------------------------------------------------------------------------
// Where outputs go: every kind of target a name can lead to.

struct Target {
    // Names the case in failure messages, and its first 20 characters name the case's folder.
    const char* kind;
    // Prepares the folder; returns the name to give --png.
    std::function<std::string(const fs::path& dir)> prepare;
    // Checks the outcome, given the reference PNG's bytes and what reached standard output.
    std::function<void(const fs::path& dir, const std::string& png, const Result& r)> check;
    const char* redirect = ""; // standard output's redirection, relative to the folder
};

// Reads a FIFO on a thread until its writer closes it: opened without waiting, so the program
// never blocks on it, and polled, so a program that never writes fails the test in time.
class FifoReader {
public:
    // A read-only, non-blocking open of a FIFO succeeds at once even with no writer. From then on
    // a reader exists, so the program's own open for writing does not wait.
    explicit FifoReader(const fs::path& fifo)
        : fd_(::open(fifo.c_str(), O_RDONLY | O_NONBLOCK)), thread_([this] { drain(); }) {}
    // Destroying a thread that can still be joined would end the process, so this joins it even
    // when the test left early without calling take().
    ~FifoReader() { take(); }
    std::string take() {
        // Joining first means that nothing else touches fd_ or text_ any more. A second call finds
        // the thread joined and fd_ at -1, and returns the same text again.
        if (thread_.joinable()) thread_.join();
        if (fd_ >= 0) ::close(std::exchange(fd_, -1));
        return text_;
    }

private:
    void drain() {
        pollfd p{fd_, POLLIN, 0};
        std::array<char, 65536> chunk{};
        // Waits up to 30 seconds for each chunk, not for the whole. A timeout ends the loop with
        // whatever has arrived, and the comparison in the test then fails.
        while (fd_ >= 0 && ::poll(&p, 1, 30'000) > 0) {
            const ssize_t n = ::read(fd_, chunk.data(), chunk.size());
            // 0 means that the writer has closed its end, which is the normal way out.
            if (n <= 0) break;
            text_.append(chunk.data(), static_cast<std::size_t>(n));
        }
    }
    // The order of the members matters: they are initialised as declared, so the descriptor and
    // the text exist before the thread that uses them starts.
    int fd_;
    std::string text_;
    std::thread thread_;
};

TEST_F(RecordTest, EachKindOfTargetGetsWhatItShould) {
    // What a plain new file gets: the reference.
    ASSERT_EQ(run({"--frames", "5", "--png", file("reference.png").string()}).status, 0);
    // Every run below uses the same --frames 5 and no seed, so each target has to receive exactly
    // these bytes.
    const std::string reference = readText(file("reference.png"));
    ASSERT_FALSE(reference.empty());
    fs::remove(file("reference.png"));
    // 255 bytes is the usual limit for a file name on Linux. The target just fits, but a
    // temporary's name made by adding to it would not, so it has to be shortened.
    const std::string longName(255, 'n');
    std::string longUtf8;         // 127 two-byte characters and one byte: the temporary's cut must
    while (longUtf8.size() < 254) // not split a character
        longUtf8 += "\xc3\xa9";
    longUtf8 += "x";

    const std::vector<Target> targets = {
        {"new file", [](const fs::path& d) { return (d / "new.png").string(); },
         [](const fs::path& d, const std::string& png, const Result&) {
             EXPECT_TRUE(readText(d / "new.png") == png);
         }},
        {"existing file keeps its mode",
         [](const fs::path& d) {
             std::ofstream(d / "old.png") << "old";
             // A mode unlike the usual one for new files, so a replacement that did not copy it
             // would show.
             fs::permissions(d / "old.png", fs::perms(0640));
             return (d / "old.png").string();
         },
         [](const fs::path& d, const std::string& png, const Result&) {
             EXPECT_TRUE(readText(d / "old.png") == png);
             EXPECT_EQ(permsOf(d / "old.png"), fs::perms(0640));
         }},
        {"symbolic link to a file",
         [](const fs::path& d) {
             fs::create_directory(d / "real");
             std::ofstream(d / "real" / "a.png") << "old";
             fs::permissions(d / "real" / "a.png", fs::perms(0600));
             // The link is relative, so it has to be resolved from the folder it stands in, not
             // from the program's working directory.
             fs::create_symlink("real/a.png", d / "link.png");
             return (d / "link.png").string();
         },
         [](const fs::path& d, const std::string& png, const Result&) {
             ASSERT_EQ(typeOf(d / "link.png"), fs::file_type::symlink);
             EXPECT_EQ(fs::read_symlink(d / "link.png"), "real/a.png");
             EXPECT_TRUE(readText(d / "real" / "a.png") == png);
             EXPECT_EQ(permsOf(d / "real" / "a.png"), fs::perms(0600));
         }},
        {"symbolic link to a file not there yet",
         [](const fs::path& d) {
             fs::create_directory(d / "real");
             fs::create_symlink("real/b.png", d / "dangling.png");
             return (d / "dangling.png").string();
         },
         [](const fs::path& d, const std::string& png, const Result&) {
             EXPECT_EQ(typeOf(d / "dangling.png"), fs::file_type::symlink);
             EXPECT_TRUE(readText(d / "real" / "b.png") == png);
         }},
        {"file with two hard links",
         [](const fs::path& d) {
             std::ofstream(d / "one.png") << "old contents, longer than nothing";
             // Both names have to remain one file. Renaming a temporary over one.png would leave
             // two.png with the old contents, so here the file itself has to be written.
             fs::create_hard_link(d / "one.png", d / "two.png");
             return (d / "one.png").string();
         },
         [](const fs::path& d, const std::string& png, const Result&) {
             EXPECT_TRUE(fs::equivalent(d / "one.png", d / "two.png"));
             EXPECT_EQ(fs::hard_link_count(d / "one.png"), 2u);
             EXPECT_TRUE(readText(d / "two.png") == png);
         }},
        {"longest legal name", [&](const fs::path& d) { return (d / longName).string(); },
         [&](const fs::path& d, const std::string& png, const Result&) {
             EXPECT_TRUE(readText(d / longName) == png);
         }},
        {"longest legal name in two-byte characters",
         [&](const fs::path& d) {
             std::ofstream(d / longUtf8) << "old";
             return (d / longUtf8).string();
         },
         [&](const fs::path& d, const std::string& png, const Result&) {
             EXPECT_TRUE(readText(d / longUtf8) == png);
         }},
        {"standard output", [](const fs::path&) { return std::string("-"); },
         [](const fs::path&, const std::string& png, const Result& r) {
             EXPECT_TRUE(r.out == png);
         }},
        {"link to standard output that is a file opened for appending",
         [](const fs::path& d) {
             std::ofstream(d / "log") << "kept\n";
             // /proc/self/fd/1 is the standard output of whichever process opens it, here the log
             // that the shell opened for appending. The line kept has to stay in front of the PNG,
             // so the program may neither truncate the file nor start at its beginning.
             fs::create_symlink("/proc/self/fd/1", d / "stdout");
             return (d / "stdout").string();
         },
         [](const fs::path& d, const std::string& png, const Result&) {
             EXPECT_EQ(typeOf(d / "stdout"), fs::file_type::symlink);
             EXPECT_TRUE(readText(d / "log") == "kept\n" + png);
         },
         ">>log"},
        // Named through a link of the test's own: a program that replaced what it was given
        // instead of writing to it would replace the link, not the system's device.
        {"character device",
         [](const fs::path& d) {
             fs::create_symlink("/dev/null", d / "null");
             return (d / "null").string();
         },
         [](const fs::path& d, const std::string&, const Result&) {
             EXPECT_EQ(typeOf(d / "null"), fs::file_type::symlink);
             EXPECT_EQ(typeOf("/dev/null"), fs::file_type::character);
         }},
    };
    for (const Target& t : targets) {
        SCOPED_TRACE(t.kind);
        // Both cases of a symbolic link to a file shorten to the same 20 characters and so share a
        // folder. create_directory accepts one that exists, and the two cases use different file
        // names, which any new case with a long kind has to do as well.
        const fs::path d = file(std::string(t.kind).substr(0, 20));
        fs::create_directory(d);
        const std::string name = t.prepare(d);
        std::string redirect = t.redirect;
        // Cuts off the two characters >> and puts the folder in front, so >>log becomes an append
        // to the log in this case's folder. Only this form of redirection is handled.
        if (!redirect.empty()) redirect = ">>'" + (d / redirect.substr(2)).string() + "'";
        const Result r = run({"--frames", "5", "--png", name}, redirect);
        EXPECT_EQ(r.status, 0) << r.err;
        t.check(d, reference, r);
        // Whatever the kind of target, no temporary may stay behind, not even in a folder that a
        // link leads to.
        for (const auto& entry : fs::recursive_directory_iterator(d))
            EXPECT_EQ(entry.path().filename().string().find(".part-"), std::string::npos)
                << entry.path();
    }

    // A FIFO is written straight, and stays a FIFO.
    ASSERT_EQ(::mkfifo(file("fifo").c_str(), 0600), 0);
    // Has to exist before the program starts, because opening a FIFO for writing waits until
    // someone has it open for reading.
    FifoReader reader(file("fifo"));
    const Result r = run({"--frames", "5", "--png", file("fifo").string()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(reader.take() == reference);
    EXPECT_EQ(typeOf(file("fifo")), fs::file_type::fifo);
}

// A device or standard output that refuses the bytes: its name and the reason, status 1.
TEST_F(RecordTest, RefusedWritesToDevicesAndStandardOutputExitOne) {
    struct Case {
        std::vector<std::string> args;
        const char* redirect;
        std::string error;
    };
    fs::create_symlink("/dev/full", file("full")); // see EachKindOfTargetGetsWhatItShould
    // Writing to /dev/full always fails for lack of space, and >&- starts the program with
    // standard output closed, hence the bad descriptor.
    const std::vector<Case> cases = {
        {{"--frames", "5", "--png", file("full").string()},
         "",
         "crossing-record: cannot write " + file("full").string() + ": No space left on device\n"},
        {{"--hash"},
         ">/dev/full",
         "crossing-record: cannot write standard output: No space left on device\n"},
        {{"--hash"}, ">&-", "crossing-record: cannot write standard output: Bad file descriptor\n"},
    };
    for (const Case& c : cases) {
        const Result r = run(c.args, c.redirect);
        EXPECT_EQ(r.status, 1) << c.redirect;
        EXPECT_EQ(r.err, c.error);
    }

    // A pipe whose reader has gone: a write error like the others, not death by SIGPIPE.
    std::array<int, 2> pipe{};
    // The read end is closed before the fork, so neither process holds it and the program's first
    // write to the pipe finds no reader.
    ASSERT_EQ(::pipe(pipe.data()), 0);
    ::close(pipe[0]);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        const int err = ::open(file("err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(pipe[1], STDOUT_FILENO);
        ::dup2(err, STDERR_FILENO);
        // An ignored signal stays ignored across exec. With the default restored, the program gets
        // past the broken pipe only if it deals with SIGPIPE itself.
        std::signal(SIGPIPE, SIG_DFL);
        ::execl(CROSSING_RECORD_PROGRAM, CROSSING_RECORD_PROGRAM, "--frames", "5", "--hash",
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(pipe[1]);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // Death by SIGPIPE would make WIFEXITED false, so this tells an orderly exit with status 1
    // from a killed process.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << "status " << status;
    EXPECT_EQ(readText(file("err")),
              "crossing-record: cannot write standard output: Broken pipe\n");
}

// The first write that fails ends the run with its reason: here the file size limit stands in
// for a full disk. Were the error found only at the end, the 10^9 frames would take hours.
TEST_F(RecordTest, WriteErrorEndsTheRunAtOnceAndLeavesNothing) {
    // Ignoring XFSZ carries over to the program through exec, so going past the ulimit makes the
    // write fail with an error instead of killing the process. timeout ends a run that goes on
    // regardless after 60 seconds, with status 124.
    const std::string command =
        "trap '' XFSZ; ulimit -f 256; exec timeout 60 '" CROSSING_RECORD_PROGRAM
        "' --frames 1000000000 --trace '" +
        file("t.csv").string() + "' --gif '" + file("t.gif").string() + "' --summary '" +
        file("t.json").string() + "' 2>'" + file("err").string() + "' </dev/null";
    const int raw = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(WEXITSTATUS(raw), 1) << "124: the run went on";
    EXPECT_EQ(readText(file("err")),
              "crossing-record: cannot write " + file("t.csv").string() + ": File too large\n");
    // Here err is the test's own file, not one of those that run() removes, so it is the one name
    // expected.
    EXPECT_EQ(listing(), std::vector<std::string>{"err"});
}

// Two outputs that would go to the same file, under any names: a usage error, nothing written.
TEST_F(RecordTest, TwoOutputsToOneFileAreAUsageError) {
    std::ofstream(file("x")) << "old";
    fs::create_directory(file("sub"));
    fs::create_symlink("x", file("link"));
    fs::create_hard_link(file("x"), file("hard"));
    fs::create_symlink("sub/new", file("dangling"));
    struct Case {
        std::vector<std::string> args;
        std::string error;
    };
    const std::string x = file("x").string();
    // Only the first case gives the same text twice and is told so by name. The next four reach
    // one file by different routes: a path through .., a symbolic link, a hard link, and a link to
    // a file that does not exist yet. The last two meet at standard output.
    const std::vector<Case> cases = {
        {{"--trace", x, "--summary", x}, "--trace and --summary both name " + x},
        {{"--png", file("sub/../x").string(), "--gif", x}, "are the same file"},
        {{"--png", file("link").string(), "--trace", x}, "are the same file"},
        {{"--trace", x, "--summary", file("hard").string()}, "are the same file"},
        {{"--trace", file("dangling").string(), "--gif", file("sub/new").string()},
         "are the same file"},
        {{"--png", "-", "--hash"}, "--png and --hash both write to standard output"},
        {{"--trace", "-", "--summary", "-"}, "--trace and --summary both write to standard output"},
    };
    // Taken once before all cases, since none of them may add or remove anything.
    std::vector<std::string> before = listing();
    std::sort(before.begin(), before.end());
    for (const Case& c : cases) {
        const Result r = run(c.args);
        EXPECT_EQ(r.status, 2) << c.error;
        EXPECT_EQ(r.out, "");
        const std::string firstLine = r.err.substr(0, r.err.find('\n'));
        EXPECT_NE(firstLine.find(c.error), std::string::npos) << r.err;
        std::vector<std::string> after = listing();
        std::sort(after.begin(), after.end());
        EXPECT_EQ(after, before);
        EXPECT_EQ(readText(file("x")), "old");
    }
    // The same file through a redirection: standard output is that file.
    const Result r = run({"--trace", x, "--hash"}, ">>'" + x + "'");
    // --trace gives the file by name and --hash reaches it through the shell, so the clash shows
    // only when standard output is compared as a file. The redirection appends, so the shell
    // itself does not empty x.
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("--trace and --hash both write to standard output"), std::string::npos);
}

// SIGINT, SIGTERM and SIGHUP in the middle of a run on a terminal: the temporaries go, the
// files that were there stay as they were, the progress line is cleared, and the signal ends
// the process.
TEST_F(RecordTest, SignalsRemoveTemporariesAndKeepEarlierFiles) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        // Only the trace and the summary exist beforehand. Afterwards these two have to be
        // unchanged, while a.gif and a.png must not have appeared.
        std::ofstream(file("a.csv")) << "old trace";
        std::ofstream(file("a.json")) << "old summary";
        const std::vector<std::string> args = {
            CROSSING_RECORD_PROGRAM, "--frames", "1000000000",           "--trace",
            file("a.csv").string(),  "--gif",    file("a.gif").string(), "--summary",
            file("a.json").string(), "--png",    file("a.png").string()};
        int terminal = -1;
        // The child gets a new terminal as its standard input, output and error, which is what
        // makes the program draw its bar.
        const pid_t pid = ::forkpty(&terminal, nullptr, nullptr, nullptr);
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            for (const int s : {SIGINT, SIGTERM, SIGHUP})
                std::signal(s, SIG_DFL); // whatever the test runner ignores
            // execv wants an array of char* that ends in a null pointer. The pointers lead into
            // args, which was filled before the fork and stays alive until the exec.
            std::vector<char*> argv;
            for (const std::string& a : args)
                argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        // Read the terminal while the run goes on; send the signal once all four temporaries
        // are there and the bar has been drawn.
        std::string shown;
        std::array<char, 4096> chunk{};
        const auto readSome = [&](int timeoutMs) {
            pollfd p{terminal, POLLIN, 0};
            // False means that nothing more came: the time ran out, or the read failed because the
            // program has closed its side of the terminal.
            if (::poll(&p, 1, timeoutMs) <= 0) return false;
            const ssize_t n = ::read(terminal, chunk.data(), chunk.size());
            if (n <= 0) return false;
            shown.append(chunk.data(), static_cast<std::size_t>(n));
            return true;
        };
        const auto temporaries = [&] {
            // file("") is the test's folder itself. The four outputs of the command each have one
            // temporary beside their target.
            return std::count_if(fs::directory_iterator(file("")), fs::directory_iterator(),
                                 [](const fs::directory_entry& e) {
                                     return e.path().filename().string().find(".part-") !=
                                            std::string::npos;
                                 });
        };
        // At most 300 reads that wait up to 20 ms each, so a program that never gets this far
        // costs about six seconds and then fails the check below.
        for (int i = 0; i < 300 && (temporaries() < 4 || shown.find("\r[") == std::string::npos);
             ++i)
            readSome(20);
        EXPECT_EQ(temporaries(), 4);
        ::kill(pid, signal);
        // Reads until the program has ended, so that the sequence clearing the bar is in shown and
        // the program never waits on a full terminal buffer.
        while (readSome(10'000)) {
        }
        // The child is collected before the terminal is closed, because closing it sends SIGHUP
        // and could hide which signal ended the process.
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ::close(terminal);
        // The process has to die of the signal itself. A handler that cleaned up and then called
        // exit would fail here, whatever status it gave.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "status " << status;
        // Starts from the last bar drawn, so only an erase that comes after it counts. The
        // sequence goes back to the start of the line and clears to its end.
        const std::size_t bar = shown.rfind("\r[");
        ASSERT_NE(bar, std::string::npos) << shown;
        EXPECT_NE(shown.find("\r\033[K", bar), std::string::npos) << "the bar was not cleared";
        std::vector<std::string> names = listing();
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"a.csv", "a.json"}));
        EXPECT_EQ(readText(file("a.csv")), "old trace");
        EXPECT_EQ(readText(file("a.json")), "old summary");
    }
}

// ---------------------------------------------------------------------------------------

// The streaming GIF writer on made-up frames: cases a real run seldom meets.
TEST_F(RecordTest, GifWriterReproducesEveryFrameAndTheClock) {
    std::vector<platform::Screen> frames(5);
    frames[1].at(10, 20) = 3; // one pixel
    frames[2] = frames[1];    // no change at all
    for (int i = 0; i < 16; ++i)
        frames[3].at(100 + i, 50) = static_cast<std::uint8_t>(i); // every colour changes
    // The bottom right corner, far from the row of sixteen pixels, so the changed part of this
    // frame reaches to the edge of the screen.
    frames[3].at(639, 479) = 15;
    frames[4] = frames[3];
    frames[4].at(0, 0) = 9;
    frames[4].at(100, 50) = 0;
    // Rounded to hundredths these are 0, 1, 2, 4 and 4, and the end at 60,000 gives 6, so the
    // differences are 1, 1, 2, 0 and 2. Rounding each gap by itself would turn 1.4 into 1 and give
    // 5 in all, a hundredth short of the clock.
    const std::vector<long> micros = {0, 11'250, 22'000, 36'000, 39'000};

    // Told where each frame may differ from the one before (where it does, and a block more),
    // the writer looks only there and writes the same bytes.
    enum class Compare { everywhere, drawnArea };
    const auto write = [&](const char* name, Compare compare) {
        recording::Outputs outputs;
        recording::Output& out = outputs.add("--gif", file(name).string());
        outputs.open();
        recording::GifWriter gif(out);
        for (std::size_t i = 0; i < frames.size(); ++i) {
            if (compare == Compare::everywhere) {
                gif.addFrame(frames[i], platform::Micros(micros[i]));
                continue;
            }
            platform::DrawnArea area;
            // A block in which no frame differs from the one before. The area may be larger than
            // the real change, and for the unchanged frame 2 it is all there is.
            area.add(600, 0, 600, 0);
            for (int y = 0; i > 0 && y < platform::screenHeight; ++y)
                for (int x = 0; x < platform::screenWidth; ++x)
                    if (frames[i].at(x, y) != frames[i - 1].at(x, y)) area.add(x, y, x, y);
            gif.addFrame(frames[i], platform::Micros(micros[i]), area);
        }
        // The last frame has no successor to end it, so its delay comes from this closing time.
        gif.finish(platform::Micros(60'000));
        outputs.commit();
        return readText(file(name));
    };
    // The area is only a hint to save work: leaving it out or giving it may not change a single
    // byte.
    EXPECT_TRUE(write("t.gif", Compare::everywhere) == write("area.gif", Compare::drawnArea));
    const auto decoded = decodeGif(file("t.gif"), Frames::all);
    ASSERT_TRUE(decoded);
    // Frame 2 equals frame 1 but still has to be stored, or the count and the delays would no
    // longer match the input.
    ASSERT_EQ(decoded->frames.size(), frames.size());
    for (std::size_t i = 0; i < frames.size(); ++i)
        EXPECT_TRUE(decoded->frames[i].pixels == frames[i].pixels) << "frame " << i;
    // Rounded on the running total: 0, 1.125, 2.2, 3.6, 3.9, 6 hundredths.
    EXPECT_EQ(decoded->delays, (std::vector<int>{1, 1, 2, 0, 2}));
}

} // namespace
