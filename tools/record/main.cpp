// crossing-record: the program's own start-up and frame loop, headless on a virtual clock,
// recorded as PNG, GIF, CSV trace, JSON summary and the CSVs of the traffic measures.

#include "output.h"
#include "progress_bar.h"
#include "record_run.h"

#include "analysis/crossing.h"
#include "command_line/command_line.h"
#include "plots/figure.h"
#include "video/encoder.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// main returns this when record throws FileError; a UsageError takes its status from
// command_line::usageFailure instead.
constexpr int fileError = 1;

// A file name whose extension names one of the formats an option writes.
template <typename Known> CLI::Validator fileNameWith(const char* extensions, Known known) {
    // CLI11 takes an empty result as accepted and any other text as the error to show. The lambda
    // copies both parameters because it runs during parsing, after this function has returned;
    // extensions is copied as a pointer, so it must be a literal or live as long.
    return CLI::Validator(
        [=](std::string& text) -> std::string {
            if (text.empty()) return "empty file name";
            // Only whether known finds a format counts here, so functions that return an optional
            // format, such as plots::formatOf, serve as they are.
            if (!known(std::filesystem::path(text)))
                return "'" + text + "' does not end in " + extensions;
            return {};
        },
        "");
}

// --time-space APPROACH:FILE, or all:PREFIX for the four approaches (PREFIX-west.png ...;
// a PREFIX that ends in .png or .svg keeps that extension after the approach's name).
std::vector<std::pair<int, std::string>> timeSpaceOutputs(const std::string& spec) {
    // The first colon splits the spec, so the file name may hold more of them: west:a:b.png gives
    // west and a:b.png. Without a colon the whole spec is the approach and the file stays empty.
    const std::size_t colon = spec.find(':');
    const std::string approach = spec.substr(0, colon);
    const std::string file = colon == std::string::npos ? "" : spec.substr(colon + 1);
    std::vector<std::pair<int, std::string>> out;
    // An empty result means a bad spec; timeSpaceSpec() turns it into the error message. An
    // unknown approach ends the same way, as neither branch below adds anything.
    if (file.empty()) return out;
    for (int side = 1; side <= analysis::sideCount; ++side)
        if (approach == analysis::sideName(side)) out.emplace_back(side, file);
    if (approach == "all") {
        const std::filesystem::path prefix = file;
        const bool typed = plots::formatOf(prefix).has_value();
        // Four characters are the length of .png and .svg, so this holds only while
        // plots::formatOf knows no longer or shorter extension. all:out.svg has the stem out and
        // gives out-west.svg; all:out is not typed and gives out-west.png.
        const std::string stem = typed ? file.substr(0, file.size() - 4) : file;
        for (int side = 1; side <= analysis::sideCount; ++side)
            out.emplace_back(side, stem + "-" + std::string(analysis::sideName(side)) +
                                       (typed ? file.substr(file.size() - 4) : ".png"));
    }
    return out;
}

// Checks a spec by expanding it just as main does later, so an accepted spec yields at least one
// output and each of its files has a known format.
CLI::Validator timeSpaceSpec() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            const auto outputs = timeSpaceOutputs(text);
            if (outputs.empty())
                return "'" + text + "' is not APPROACH:FILE (west, south, east, north or all)";
            for (const auto& [approach, file] : outputs)
                if (!plots::formatOf(file)) return "'" + file + "' does not end in .png or .svg";
            return {};
        },
        "");
}

// The arguments as a shell would take them back.
std::string commandLine(int argc, char** argv) {
    // An argument made of these characters alone is written bare; one with any other, such as a
    // space, $ or *, is quoted whole.
    constexpr std::string_view plain = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                       "0123456789_./=:,+-@%";
    // The fixed name stands in for argv[0], so the line does not depend on the path the program
    // was started by.
    std::string line = "crossing-record";
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        line += ' ';
        // An empty argument must be quoted too: written bare it would vanish when a shell splits
        // the line.
        if (!arg.empty() && arg.find_first_not_of(plain) == std::string_view::npos) {
            line += arg;
            continue;
        }
        line += '\'';
        // Nothing can be escaped inside single quotes, so a quote in the argument closes them, is
        // written with a backslash and opens them again: it's becomes 'it'\''s'.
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

// Options are parsed into local strings, checked by their validators, converted into RecordOptions
// and handed to record(), which does the whole run. The exit status is the parser's, that of a
// usage failure, fileError or 0.
int main(int argc, char** argv) {
    RecordOptions options;
    CLI::App app("Runs the crossing headless on a virtual clock for a number of frames and\n"
                 "records it. The same arguments always give the same files.",
                 "crossing-record");

    // Numbers are held as text that starts from the defaults in RecordOptions, so an option not
    // given goes through the same conversion below as one that is.
    std::string seed = std::to_string(options.seed);
    std::string frames = std::to_string(options.frames);
    std::string gifEvery = std::to_string(options.gifEvery);
    std::string videoScale = std::to_string(options.videoScale);
    // These stay empty unless their option is given, and an empty one leaves its field in options
    // untouched.
    std::string png, gif, trace, summary, trips, signals, queues, video, report;
    std::string signalPlan, signalPlanSpan = "cycle", queuePlot, arrivals;
    std::vector<std::string> timeSpace;
    // The upper bound is that of the type the seed is cast to below, so the cast loses nothing.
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
    // At least 1, as it counts frames per GIF frame; needs() makes CLI11 refuse it without --gif.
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
    CLI::Option* planOption =
        app.add_option("--signal-plan", signalPlan,
                       "Picture of the signal plan: a row per signal group, time across")
            ->type_name("FILE")
            ->check(fileNameWith(".png or .svg", plots::formatOf));
    // IsMember lets only these two words through, so the later comparison with run settles the
    // choice.
    app.add_option("--signal-plan-span", signalPlanSpan,
                   "What the signal plan shows: one cycle (the first complete one) or the whole "
                   "run")
        ->type_name("cycle|run")
        ->check(CLI::IsMember({"cycle", "run"}))
        ->default_str(signalPlanSpan)
        ->needs(planOption);
    // Without allow_extra_args(false) a vector option would go on taking the arguments after its
    // first value. This way each --time-space takes one spec, and repeated ones are appended in
    // order.
    app.add_option("--time-space", timeSpace,
                   "Time-space diagram of an approach (west, south, east, north): every car's "
                   "distance to its stop line over time; repeatable, or all:PREFIX for "
                   "PREFIX-west.png and the others")
        ->type_name("APPROACH:FILE")
        ->allow_extra_args(false)
        ->check(timeSpaceSpec());
    app.add_option("--queue-plot", queuePlot,
                   "Picture of the queued cars per lane over time, the signal plan underneath")
        ->type_name("FILE")
        ->check(fileNameWith(".png or .svg", plots::formatOf));
    app.add_option("--arrivals", arrivals,
                   "Picture of cumulative arrivals and departures at each lane's stop line")
        ->type_name("FILE")
        ->check(fileNameWith(".png or .svg", plots::formatOf));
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
    // Unlike the others this writes straight into options, so nothing is copied after parsing.
    app.add_flag("--hash", options.printHash,
                 "Print the final screen's frame hash (FNV-1a 64 of the palette indices)");
    // The name and CROSSING_VERSION are joined as adjacent literals, so the macro must expand to a
    // string literal.
    app.set_version_flag("--version", "crossing-record " CROSSING_VERSION,
                         "Print the version and exit");

    // A status here ends the program before record() runs, so no output has been opened yet.
    if (const auto status = command_line::parse(app, argc, argv)) return *status;
    // The validators have checked every number.
    options.seed = static_cast<std::uint32_t>(*decimal(seed));
    options.frames = *decimal(frames);
    // Neither cast to int can overflow: the validators hold the first to the largest int and the
    // second to 8.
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
    if (!signalPlan.empty()) options.signalPlan = signalPlan;
    options.signalPlanWholeRun = signalPlanSpan == "run";
    // Specs add up in the order given: west:a.png followed by all:b gives a.png and then one b-
    // file per approach.
    for (const std::string& spec : timeSpace)
        for (auto& output : timeSpaceOutputs(spec))
            options.timeSpace.push_back(std::move(output));
    if (!queuePlot.empty()) options.queuePlot = queuePlot;
    if (!arrivals.empty()) options.arrivals = arrivals;
    // Built from the raw arguments, so it shows what was typed and leaves defaults out.
    options.commandLine = commandLine(argc, argv);

    try {
        // Progress is shown only on a terminal, which keeps it out of a redirected standard error.
        record(options, recording::isTerminal(stderr) ? Progress::shown : Progress::hidden);
    } catch (const recording::UsageError& e) {
        // Some misuse shows only once the outputs are resolved, such as two options that lead to
        // the same file.
        return command_line::usageFailure(app, e.what());
    } catch (const recording::FileError& e) {
        // Target and reason come separately, so the line reads like: cannot write out.png: No
        // space left on device.
        std::fprintf(stderr, "crossing-record: cannot write %s: %s\n", e.target().c_str(),
                     e.reason().c_str());
        return fileError;
    }
    return 0;
}
