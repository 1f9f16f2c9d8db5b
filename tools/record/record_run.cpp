#include "record_run.h"

#include "atomic_file.h"
#include "gif_writer.h"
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

using recording::AtomicFile;
using recording::FileError;

namespace {

std::optional<AtomicFile> openIf(const std::optional<std::filesystem::path>& path) {
    if (!path) return std::nullopt;
    return AtomicFile(*path);
}

// An encoder failure is reported against the file it was writing.
template <typename Write> void writing(const AtomicFile& file, Write write) {
    try {
        write();
    } catch (const FileError&) {
        throw;
    } catch (const std::runtime_error& e) {
        throw FileError(file.target(), e.what());
    }
}

} // namespace

void record(const RecordOptions& options, Progress progress) {
    // Every target is created before the run, so that a bad path costs no simulation time.
    std::optional<AtomicFile> pngFile = openIf(options.png);
    std::optional<AtomicFile> gifFile = openIf(options.gif);
    std::optional<AtomicFile> traceFile = openIf(options.trace);
    std::optional<AtomicFile> summaryFile = openIf(options.summary);
    std::optional<AtomicFile> tripsFile = openIf(options.trips);
    std::optional<AtomicFile> signalsFile = openIf(options.signals);
    std::optional<AtomicFile> queuesFile = openIf(options.queues);

    std::optional<recording::GifWriter> gif;
    if (gifFile) writing(*gifFile, [&] { gif.emplace(gifFile->stream()); });
    std::optional<recording::TraceWriter> trace;
    if (traceFile) trace.emplace(traceFile->stream());
    const auto streamOf = [](const std::optional<AtomicFile>& f) {
        return f ? f->stream() : nullptr;
    };
    std::optional<analysis::Analysis> traffic;
    std::optional<analysis::CsvOutput> csv;
    if (summaryFile || tripsFile || signalsFile || queuesFile) traffic.emplace();
    if (tripsFile || signalsFile || queuesFile) {
        csv.emplace(streamOf(tripsFile), streamOf(signalsFile), streamOf(queuesFile));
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
            writing(*gifFile, [&] { gif->addFrame(platform::screen(), now); });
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
    if (gif) writing(*gifFile, [&] { gif->finish(end); });
    if (pngFile) writing(*pngFile, [&] { recording::writePng(pngFile->stream(), *finalScreen); });
    if (summaryFile) {
        const analysis::RunInfo run{options.seed, options.frames, end, hash};
        const std::string json = analysis::summaryJson(run, *traffic);
        std::fwrite(json.data(), 1, json.size(), summaryFile->stream());
    }

    // A write error in any file leaves none of them.
    const auto files = {&pngFile,   &gifFile,     &traceFile, &summaryFile,
                        &tripsFile, &signalsFile, &queuesFile};
    for (std::optional<AtomicFile>* file : files)
        if (*file) (*file)->complete();
    for (std::optional<AtomicFile>* file : files)
        if (*file) (*file)->commit();
    if (options.printHash) std::printf("%s\n", platform::frameHashText(hash).c_str());
}
