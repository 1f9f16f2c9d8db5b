// crossing-record: the program's own start-up and frame loop, headless on a virtual clock,
// recorded as PNG, GIF, CSV trace and JSON summary.

#include "atomic_file.h"
#include "progress_bar.h"
#include "record_run.h"

#include <CLI/CLI.hpp>

#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>

namespace {

constexpr int usageError = 2;
constexpr int fileError = 1;

} // namespace

int main(int argc, char** argv) {
    RecordOptions options;
    CLI::App app("Runs the crossing headless on a virtual clock for a number of frames and\n"
                 "records it. The same arguments always give the same files.",
                 "crossing-record");
    app.option_defaults()->always_capture_default();

    std::int64_t seed = options.seed;
    std::string png, gif, trace, summary;
    app.add_option("--seed", seed,
                   "Start of the virtual clock in seconds; the program seeds its random source "
                   "from it")
        ->type_name("N")
        ->check(CLI::Range(std::int64_t{0}, std::int64_t{std::numeric_limits<std::uint32_t>::max()}));
    app.add_option("--frames", options.frames, "Frames to run")
        ->type_name("N")
        ->check(CLI::Range(std::int64_t{0}, std::numeric_limits<std::int64_t>::max()));
    app.add_option("--png", png, "The screen after the last frame, as an indexed PNG")
        ->type_name("FILE");
    CLI::Option* gifOption =
        app.add_option("--gif", gif, "Animated GIF of every K-th frame, timed by the virtual clock")
            ->type_name("FILE");
    app.add_option("--gif-every", options.gifEvery, "Frames per GIF frame")
        ->type_name("K")
        ->check(CLI::Range(1, std::numeric_limits<int>::max()))
        ->needs(gifOption);
    app.add_option("--trace", trace, "CSV of every car in every frame")->type_name("FILE");
    app.add_option("--summary", summary, "Traffic summary as JSON")->type_name("FILE");
    app.add_flag("--hash", options.printHash,
                 "Print the final screen's frame hash (FNV-1a 64 of the palette indices)");

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::fputs(app.help().c_str(), stdout);
        return 0;
    } catch (const CLI::ParseError& e) {
        std::fprintf(stderr, "crossing-record: %s\n%s", e.what(), app.help().c_str());
        return usageError;
    }
    options.seed = static_cast<std::uint32_t>(seed);
    if (!png.empty()) options.png = png;
    if (!gif.empty()) options.gif = gif;
    if (!trace.empty()) options.trace = trace;
    if (!summary.empty()) options.summary = summary;

    try {
        record(options, recording::isTerminal(stderr) ? Progress::shown : Progress::hidden);
    } catch (const recording::FileError& e) {
        std::fprintf(stderr, "crossing-record: cannot write %s: %s\n", e.path().c_str(),
                     e.reason().c_str());
        return fileError;
    }
    return 0;
}
