#include "record_run.h"

#include "gif_writer.h"
#include "output.h"
#include "png_writer.h"
#include "progress_bar.h"
#include "trace_writer.h"

#include "analysis/analysis.h"
#include "analysis/csv_output.h"
#include "analysis/frame_sample.h"
#include "analysis/summary.h"

#include "platform/headless_rig.h"
#include "platform/platform.h"
#include "platform/screen_hash.h"
#include "shell/shell.h"

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using recording::FileError;
using recording::Output;

namespace {

Output* addIf(recording::Outputs& outputs, const char* option,
              const std::optional<std::string>& name) {
    return name ? &outputs.add(option, *name) : nullptr;
}

// An encoder failure is reported against the output it was writing.
template <typename Write> void writing(const Output& out, Write write) {
    try {
        write();
    } catch (const FileError&) {
        throw;
    } catch (const std::runtime_error& e) {
        throw FileError(out.shownName(), e.what());
    }
}

} // namespace

void record(const RecordOptions& options, Progress progress) {
    recording::Outputs outputs;
    Output* pngOut = addIf(outputs, "--png", options.png);
    Output* gifOut = addIf(outputs, "--gif", options.gif);
    Output* traceOut = addIf(outputs, "--trace", options.trace);
    Output* summaryOut = addIf(outputs, "--summary", options.summary);
    Output* tripsOut = addIf(outputs, "--trips", options.trips);
    Output* signalsOut = addIf(outputs, "--signals", options.signals);
    Output* queuesOut = addIf(outputs, "--queues", options.queues);
    Output* hashOut = options.printHash ? &outputs.add("--hash", "-") : nullptr;
    // Every output is opened before the run, so that a bad path costs no simulation time.
    outputs.open();

    std::optional<recording::GifWriter> gif;
    if (gifOut) writing(*gifOut, [&] { gif.emplace(*gifOut); });
    std::optional<recording::TraceWriter> trace;
    if (traceOut) trace.emplace(*traceOut);
    const auto linesTo = [](Output* out) -> analysis::LineSink {
        if (out == nullptr) return {};
        return [out](std::string_view line) { out->write(line); };
    };
    std::optional<analysis::Analysis> traffic;
    std::optional<analysis::CsvOutput> csv;
    if (summaryOut || tripsOut || signalsOut || queuesOut) traffic.emplace();
    if (tripsOut || signalsOut || queuesOut) {
        csv.emplace(linesTo(tripsOut), linesTo(signalsOut), linesTo(queuesOut));
        traffic->addListener(*csv);
    }
    std::optional<recording::ProgressBar> bar;
    if (progress == Progress::shown) bar.emplace(stderr, options.frames);

    platform::HeadlessRig rig = platform::installHeadless(static_cast<std::time_t>(options.seed));
    rig.display.pressKeyAfterFrames(options.frames);

    const auto finalScreen = std::make_unique<platform::Screen>();
    std::int64_t frame = 0;
    platform::setFrameObserver([&] {
        const platform::Micros now = rig.clock.elapsed();
        if (trace || traffic) {
            const analysis::FrameSample sample = analysis::sampleFrame(frame, now);
            if (trace) trace->write(sample);
            if (traffic) traffic->observe(sample);
        }
        if (gif && frame % options.gifEvery == 0)
            writing(*gifOut, [&] { gif->addFrame(platform::screen(), now); });
        if (frame == options.frames) *finalScreen = platform::screen();
        if (bar) bar->update(frame);
        ++frame;
    });
    crossingMain();
    platform::setFrameObserver(nullptr);
    if (bar) bar->finish();
    if (traffic) traffic->finish();

    const platform::Micros end = rig.clock.elapsed();
    const std::uint64_t hash = platform::frameHash(*finalScreen);
    if (gif) writing(*gifOut, [&] { gif->finish(end); });
    if (pngOut) writing(*pngOut, [&] { recording::writePng(*pngOut, *finalScreen); });
    if (summaryOut) {
        const analysis::RunInfo run{options.seed, options.frames, end, hash};
        summaryOut->write(analysis::summaryJson(run, *traffic));
    }
    if (hashOut) hashOut->write(platform::frameHashText(hash) + "\n");
    outputs.commit();
}
