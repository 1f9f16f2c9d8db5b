#include "record_run.h"

#include "gif_writer.h"
#include "output.h"
#include "png_writer.h"
#include "progress_bar.h"
#include "trace_writer.h"

#include "report/report.h"
#include "video/recorder.h"

#include "analysis/analysis.h"
#include "analysis/csv_output.h"
#include "analysis/frame_sample.h"
#include "analysis/summary.h"

#include "platform/headless_rig.h"
#include "platform/platform.h"
#include "platform/screen_hash.h"
#include "shell/shell.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

using recording::FileError;
using recording::Output;

namespace {

// An output the user named: a file of the report when it lies in the report's folder.
Output* addIf(recording::Outputs& outputs, recording::FolderOutput* report, const char* option,
              const std::optional<std::string>& name) {
    if (!name) return nullptr;
    if (report != nullptr && report->holds(*name)) return &outputs.addFile(*report, option, *name);
    return &outputs.add(option, *name);
}

// The name of a file of the report's folder, if `name` is one.
std::optional<std::string> inReport(const recording::FolderOutput* report,
                                    const std::optional<std::string>& name) {
    if (report == nullptr || !name || !report->holds(*name)) return std::nullopt;
    return std::filesystem::path(*name).filename().string();
}

// A video's bytes into its output, from the encoder's thread. A refused write fails the
// encoder; the output keeps the reason for check().
video::ByteSink sinkOf(Output& out) {
    video::ByteSink sink;
    sink.write = [&out](const std::uint8_t* data, std::size_t size) { return out.put(data, size); };
    if (out.seekable())
        sink.seek = [&out](std::int64_t offset, int whence) { return out.seek(offset, whence); };
    return sink;
}

// An encoder failure is reported against the output it was writing.
template <typename Write> void writing(const Output& out, Write write) {
    try {
        write();
    } catch (const FileError&) {
        throw;
    } catch (const std::runtime_error& e) {
        out.check(); // a refused write, with its reason
        throw FileError(out.shownName(), e.what());
    }
}

} // namespace

void record(const RecordOptions& options, Progress progress) {
    recording::Outputs outputs;
    recording::FolderOutput* report =
        options.report ? &outputs.addFolder("--report", *options.report, report::isReport)
                       : nullptr;
    Output* pngOut = addIf(outputs, report, "--png", options.png);
    Output* gifOut = addIf(outputs, report, "--gif", options.gif);
    Output* traceOut = addIf(outputs, report, "--trace", options.trace);
    Output* summaryOut = addIf(outputs, report, "--summary", options.summary);
    Output* tripsOut = addIf(outputs, report, "--trips", options.trips);
    Output* signalsOut = addIf(outputs, report, "--signals", options.signals);
    Output* queuesOut = addIf(outputs, report, "--queues", options.queues);
    Output* videoOut = addIf(outputs, report, "--video", options.video);
    Output* reportPage = report ? &outputs.addFile(*report, "--report", "index.html") : nullptr;
    Output* reportSummary =
        report ? &outputs.addFile(*report, "--report", "summary.json") : nullptr;
    Output* reportScreen = report ? &outputs.addFile(*report, "--report", "final.png") : nullptr;
    Output* hashOut = options.printHash ? &outputs.add("--hash", "-") : nullptr;
    // Every output is opened before the run, so that a bad path costs no simulation time.
    outputs.open();

    std::optional<recording::GifWriter> gif;
    if (gifOut) writing(*gifOut, [&] { gif.emplace(*gifOut); });
    std::optional<recording::TraceWriter> trace;
    if (traceOut) trace.emplace(*traceOut);
    std::optional<video::Recorder> video;
    if (videoOut)
        writing(*videoOut, [&] {
            video.emplace(sinkOf(*videoOut), *video::containerOf(*options.video),
                          options.videoScale);
        });
    const auto linesTo = [](Output* out) -> analysis::LineSink {
        if (out == nullptr) return {};
        return [out](std::string_view line) { out->write(line); };
    };
    std::optional<analysis::Analysis> traffic;
    std::optional<analysis::CsvOutput> csv;
    if (summaryOut || report || tripsOut || signalsOut || queuesOut) traffic.emplace();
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
        if (gif && frame % options.gifEvery == 0) {
            // Only where the frames since the last GIF frame drew can this one differ from it.
            writing(*gifOut,
                    [&] { gif->addFrame(platform::screen(), now, platform::drawnArea()); });
            platform::drawnArea().clear();
        }
        if (video) writing(*videoOut, [&] { video->frameBoundary(platform::screen(), now); });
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
    if (video) writing(*videoOut, [&] { video->finish(); });
    if (pngOut) writing(*pngOut, [&] { recording::writePng(*pngOut, *finalScreen); });
    if (traffic) {
        const analysis::RunInfo run{options.seed, options.frames, end, hash};
        const std::string summary = analysis::summaryJson(run, *traffic);
        if (summaryOut) summaryOut->write(summary);
        if (report) {
            reportSummary->write(summary);
            writing(*reportScreen, [&] { recording::writePng(*reportScreen, *finalScreen); });
            report::Contents contents;
            contents.summaryJson = summary;
            contents.commandLine = options.commandLine;
            contents.finalFrame = "final.png";
            contents.gif = inReport(report, options.gif);
            contents.video = inReport(report, options.video);
            reportPage->write(report::indexHtml(contents));
        }
    }
    if (hashOut) hashOut->write(platform::frameHashText(hash) + "\n");
    outputs.commit();
}
