// crossing-record: the program's own start-up and frame loop, headless on a virtual clock,
// recorded as PNG, GIF, CSV trace, JSON summary and the CSVs of the traffic measures.

#include "output.h"
#include "progress_bar.h"
#include "record_run.h"

#include "command_line/command_line.h"
#include "video/encoder.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <string>
#include <string_view>

namespace {

constexpr int fileError = 1;

// A file name whose extension names one of the formats an option writes.
template <typename Known> CLI::Validator fileNameWith(const char* extensions, Known known) {
    return CLI::Validator(
        [=](std::string& text) -> std::string {
            if (text.empty()) return "empty file name";
            if (!known(std::filesystem::path(text)))
                return "'" + text + "' does not end in " + extensions;
            return {};
        },
        "");
}

// The arguments as a shell would take them back.
std::string commandLine(int argc, char** argv) {
    constexpr std::string_view plain = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                       "0123456789_./=:,+-@%";
    std::string line = "crossing-record";
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        line += ' ';
        if (!arg.empty() && arg.find_first_not_of(plain) == std::string_view::npos) {
            line += arg;
            continue;
        }
        line += '\'';
        for (const char c : arg)
            line += c == '\'' ? std::string("'\\''") : std::string(1, c);
        line += '\'';
    }
    return line;
}

} // namespace

using command_line::decimal;
using command_line::fileName;
using command_line::wholeNumber;

int main(int argc, char** argv) {
    RecordOptions options;
    CLI::App app("Runs the crossing headless on a virtual clock for a number of frames and\n"
                 "records it. The same arguments always give the same files.",
                 "crossing-record");

    std::string seed = std::to_string(options.seed);
    std::string frames = std::to_string(options.frames);
    std::string gifEvery = std::to_string(options.gifEvery);
    std::string videoScale = std::to_string(options.videoScale);
    std::string png, gif, trace, summary, trips, signals, queues, video, report;
    app.add_option("--seed", seed,
                   "Start of the virtual clock in seconds; the program seeds its random source "
                   "from that reading")
        ->type_name("N")
        ->check(wholeNumber(0, std::numeric_limits<std::uint32_t>::max()))
        ->default_str(seed);
    app.add_option("--frames", frames, "Frames to run")
        ->type_name("N")
        ->check(wholeNumber(0, std::numeric_limits<std::int64_t>::max()))
        ->default_str(frames);
    app.add_option("--png", png, "The screen after the last frame, as an indexed PNG")
        ->type_name("FILE")
        ->check(fileName());
    CLI::Option* gifOption =
        app.add_option("--gif", gif, "Animated GIF of every K-th frame, timed by the virtual clock")
            ->type_name("FILE")
            ->check(fileName());
    app.add_option("--gif-every", gifEvery, "Frames per GIF frame")
        ->type_name("K")
        ->check(wholeNumber(1, std::numeric_limits<int>::max()))
        ->default_str(gifEvery)
        ->needs(gifOption);
    app.add_option("--trace", trace, "CSV of every car in every frame")
        ->type_name("FILE")
        ->check(fileName());
    app.add_option("--summary", summary, "Traffic summary and measures as JSON")
        ->type_name("FILE")
        ->check(fileName());
    app.add_option("--trips", trips, "CSV of every completed trip: times, delay, stops")
        ->type_name("FILE")
        ->check(fileName());
    app.add_option("--signals", signals, "CSV of every signal interval")
        ->type_name("FILE")
        ->check(fileName());
    app.add_option("--queues", queues, "CSV of every lane's queue at each whole second")
        ->type_name("FILE")
        ->check(fileName());
    app.add_option("--report", report,
                   "HTML report in a folder: index.html, the summary, the final screen and the "
                   "pictures; other outputs named inside the folder are shown on its page")
        ->type_name("DIR")
        ->check(fileName());
    CLI::Option* videoOption =
        app.add_option("--video", video,
                       "Video of the run at 60 frames a second of simulated time: VP9 in "
                       ".webm (lossless), H.264 in .mp4 (near-lossless)")
            ->type_name("FILE")
            ->check(fileNameWith(".mp4 or .webm", video::containerOf));
    app.add_option("--video-scale", videoScale, "Video pixels across one screen pixel")
        ->type_name("N")
        ->check(wholeNumber(1, 8))
        ->default_str(videoScale)
        ->needs(videoOption);
    app.add_flag("--hash", options.printHash,
                 "Print the final screen's frame hash (FNV-1a 64 of the palette indices)");
    app.set_version_flag("--version", "crossing-record " CROSSING_VERSION,
                         "Print the version and exit");

    if (const auto status = command_line::parse(app, argc, argv)) return *status;
    // The validators have checked every number.
    options.seed = static_cast<std::uint32_t>(*decimal(seed));
    options.frames = *decimal(frames);
    options.gifEvery = static_cast<int>(*decimal(gifEvery));
    options.videoScale = static_cast<int>(*decimal(videoScale));
    if (!png.empty()) options.png = png;
    if (!gif.empty()) options.gif = gif;
    if (!trace.empty()) options.trace = trace;
    if (!summary.empty()) options.summary = summary;
    if (!trips.empty()) options.trips = trips;
    if (!signals.empty()) options.signals = signals;
    if (!queues.empty()) options.queues = queues;
    if (!video.empty()) options.video = video;
    if (!report.empty()) options.report = report;
    options.commandLine = commandLine(argc, argv);

    try {
        record(options, recording::isTerminal(stderr) ? Progress::shown : Progress::hidden);
    } catch (const recording::UsageError& e) {
        return command_line::usageFailure(app, e.what());
    } catch (const recording::FileError& e) {
        std::fprintf(stderr, "crossing-record: cannot write %s: %s\n", e.target().c_str(),
                     e.reason().c_str());
        return fileError;
    }
    return 0;
}
