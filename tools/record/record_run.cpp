/*
 * Runs the crossing program once without a display and turns its frames into the requested files.
 * record() first names all outputs and opens them together, then installs a frame observer that
 * feeds the trace, the analysis, the GIF and the video while crossingMain() runs. What needs the
 * whole run, such as the summary, the report page and the pictures, is written afterwards, and a
 * single commit puts everything in place. An exception on the way skips that commit, so the
 * outputs' destructor removes the temporaries.
 */
#include "record_run.h"

#include "gif_writer.h"
#include "output.h"
#include "png_writer.h"
#include "progress_bar.h"
#include "trace_writer.h"

#include "pictures/arrivals_chart.h"
#include "pictures/queue_chart.h"
#include "pictures/run_record.h"
#include "pictures/signal_plan_chart.h"
#include "pictures/time_space_chart.h"
#include "plots/figure.h"
#include "plots/page.h"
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
#include <filesystem>
#include <functional>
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
    // Null means "not asked for", and the callers test for it. The pointer stays valid as more
    // outputs are added, since Outputs holds each one through a unique_ptr.
    if (!name) return nullptr;
    if (report != nullptr && report->holds(*name)) return &outputs.addFile(*report, option, *name);
    return &outputs.add(option, *name);
}

// The name of a file of the report's folder, if `name` is one.
std::optional<std::string> inReport(const recording::FolderOutput* report,
                                    const std::optional<std::string>& name) {
    // holds() accepts only files directly inside the folder, so the last path component is enough
    // to find the file from the page: "out/run.gif" in the folder "out" gives "run.gif".
    if (report == nullptr || !name || !report->holds(*name)) return std::nullopt;
    return std::filesystem::path(*name).filename().string();
}

// A video's bytes into its output, from the encoder's thread. A refused write fails the
// encoder; the output keeps the reason for check().
video::ByteSink sinkOf(Output& out) {
    // Both callbacks use the non-throwing calls of Output and report failure by their result,
    // false or -1. They hold a reference, so the output must outlive the encoder.
    video::ByteSink sink;
    sink.write = [&out](const std::uint8_t* data, std::size_t size) { return out.put(data, size); };
    // Without seeking, as on a FIFO or standard output, sink.seek stays empty instead of being a
    // function that fails when called.
    if (out.seekable())
        sink.seek = [&out](std::int64_t offset, int whence) { return out.seek(offset, whence); };
    return sink;
}

// An encoder failure is reported against the output it was writing.
template <typename Write> void writing(const Output& out, Write write) {
    // FileError derives from runtime_error, so its handler comes first and lets it through
    // unchanged. Other exceptions, such as a logic_error, pass as well.
    try {
        write();
    } catch (const FileError&) {
        throw;
    } catch (const std::runtime_error& e) {
        // If put() was refused, the encoder's own message only tells of the consequence; check()
        // then throws the system's reason instead. If no write failed, check() returns and the
        // encoder's message is used.
        out.check(); // a refused write, with its reason
        throw FileError(out.shownName(), e.what());
    }
}

// The size of each picture drawn after the run. The report page is given the same numbers, so they
// must stay the ones the figures are made with.
constexpr int pictureWidth = 1200;
constexpr int pictureHeight = 700;

using Drawing = std::function<void(const plots::Figure&)>;

// A picture to draw after the run.
struct Picture {
    // Not owned: it points into the Outputs of the run.
    Output* out = nullptr;
    plots::Format format = plots::Format::png;
    Drawing draw;
};

void drawInto(const Picture& picture) {
    // The figure is made, drawn and written inside writing(), so a failure at any of these steps
    // names this output. A refused put() returns false to the figure, and its reason stays in the
    // output.
    writing(*picture.out, [&] {
        plots::Figure figure(picture.format, pictureWidth, pictureHeight);
        picture.draw(figure);
        figure.write([&](const unsigned char* data, std::size_t size) {
            return picture.out->put(data, size);
        });
    });
}

// The report's pictures: file, title, and how to read it.
struct ReportPicture {
    report::Picture::Topic topic;
    std::string file;
    std::string title;
    std::string explanation;
    Drawing draw;
};

// Only describes the pictures; nothing is drawn here. The drawings keep references to run and
// caption, so both must outlive the list and its copies, and they see the values these hold when
// the drawing is called, not now.
std::vector<ReportPicture> reportPictures(const pictures::RunRecord& run,
                                          const plots::RunCaption& caption) {
    // The order here is the order in which the pictures are handed to the report page.
    std::vector<ReportPicture> out;
    using Topic = report::Picture::Topic;
    out.push_back({Topic::signalPlan, "signal-plan.png", "Signal plan: one cycle",
                   "Each row is a signal group, named by the movements it lets go; time runs "
                   "across one cycle (the first complete one). The colours are the lamps': red, "
                   "red and amber, green, amber. The numbers along the top are the phases: a new "
                   "phase begins whenever any group changes.",
                   [&](const plots::Figure& f) {
                       pictures::drawSignalPlan(f, run, pictures::PlanSpan::cycle, caption);
                   }});
    out.push_back({Topic::signalPlan, "signal-plan-run.png", "Signal plan: the whole run",
                   "The same rows over the whole run, with the start of each cycle marked.",
                   [&](const plots::Figure& f) {
                       pictures::drawSignalPlan(f, run, pictures::PlanSpan::run, caption);
                   }});
    for (int approach = 1; approach <= 4; ++approach) {
        const std::string name(analysis::sideName(approach));
        // One picture for each approach, 1 to 4, with the side's name in the file name, which
        // keeps the four names apart in the folder.
        out.push_back(
            {Topic::timeSpace, "time-space-" + name + ".png",
             "Time–space diagram: the " + name + " approach",
             "Each line is one car coming in from the " + name +
                 ", in the colour it has on the screen: its distance to the stop line (up) "
                 "against time (across), over the first three complete cycles (crossing-record "
                 "--time-space draws the whole run). A flat stretch is a car standing, a slope a "
                 "car driving, one pixel a frame; past the stop line the distance counts the "
                 "path driven. The band just past the stop line shows the signal the lane "
                 "obeys. A queue shows as flat lines stacked 29 pixels apart while the signal "
                 "is red.",
             [&run, &caption, approach](const plots::Figure& f) {
                 pictures::drawTimeSpace(f, run, approach, caption, {3});
             }});
    }
    out.push_back({Topic::queues, "queues.png", "Queues over time",
                   "The cars standing in each lane on its approach, at every moment of the run, "
                   "with the signal plan underneath on the same time axis: queues grow while a "
                   "lane's signal is red and drain when it turns green.",
                   [&](const plots::Figure& f) { pictures::drawQueues(f, run, caption); }});
    out.push_back({Topic::delay, "arrivals.png", "Arrivals and departures at the stop lines",
                   "For each lane, the number of cars that would have reached the stop line had "
                   "they never stood (arrivals), and the number that have left it (departures), "
                   "over time. The horizontal distance between the curves is a car's delay up to "
                   "the stop line, the vertical distance the cars held back; the shaded area is "
                   "the lane's summed delay in car-seconds.",
                   [&](const plots::Figure& f) { pictures::drawArrivals(f, run, caption); }});
    return out;
}

} // namespace

void record(const RecordOptions& options, Progress progress) {
    // Declared first and so destroyed last: the GIF, trace and video writers below refer to
    // outputs held here, also when an exception unwinds the function.
    recording::Outputs outputs;
    // The folder is named before the files, because addIf() has to ask it whether a user's file
    // belongs inside.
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
    // Pictures are drawn after the run from its record; the caption's time is known then.
    std::optional<pictures::RunRecord> runRecord;
    // The simulated time is 0 for now and is filled in after the run. The drawings capture the
    // caption by reference and so get the final value.
    plots::RunCaption caption{options.seed, options.frames, 0};
    std::vector<Picture> pictureOuts;
    const auto addPicture = [&](const char* option, const std::optional<std::string>& name,
                                Drawing draw) {
        // The format follows from the file name and is taken without a test, so the caller must
        // pass only names that formatOf() recognises.
        if (Output* out = addIf(outputs, report, option, name))
            pictureOuts.push_back({out, *plots::formatOf(*name), std::move(draw)});
    };
    // The record must exist before reportPictures() dereferences it below, and must not be created
    // anew later, as the drawings refer to this one.
    if (options.signalPlan || !options.timeSpace.empty() || options.queuePlot || options.arrivals ||
        report)
        runRecord.emplace();
    addPicture("--signal-plan", options.signalPlan, [&](const plots::Figure& f) {
        pictures::drawSignalPlan(f, *runRecord,
                                 options.signalPlanWholeRun ? pictures::PlanSpan::run
                                                            : pictures::PlanSpan::cycle,
                                 caption);
    });
    // Each entry becomes a picture of its own, over the whole run, unlike the report's, which stop
    // after three cycles. The approach is copied into the drawing, which runs long after this
    // loop.
    for (const auto& [approach, name] : options.timeSpace)
        addPicture("--time-space", name, [&, a = approach](const plots::Figure& f) {
            pictures::drawTimeSpace(f, *runRecord, a, caption);
        });
    addPicture("--queue-plot", options.queuePlot,
               [&](const plots::Figure& f) { pictures::drawQueues(f, *runRecord, caption); });
    addPicture("--arrivals", options.arrivals,
               [&](const plots::Figure& f) { pictures::drawArrivals(f, *runRecord, caption); });
    std::vector<ReportPicture> reportPictureList;
    if (report) reportPictureList = reportPictures(*runRecord, caption);
    // A user's output already placed in the folder as, say, "queues.png" clashes here and ends in
    // UsageError, before anything is opened. The drawing is copied, since the list is needed again
    // for the page.
    for (ReportPicture& p : reportPictureList)
        pictureOuts.push_back(
            {&outputs.addFile(*report, "--report", p.file), plots::Format::png, p.draw});
    Output* reportPage = report ? &outputs.addFile(*report, "--report", "index.html") : nullptr;
    Output* reportSummary =
        report ? &outputs.addFile(*report, "--report", "summary.json") : nullptr;
    Output* reportScreen = report ? &outputs.addFile(*report, "--report", "final.png") : nullptr;
    // The hash takes standard output, so it can't be combined with another output named "-": add()
    // throws UsageError.
    Output* hashOut = options.printHash ? &outputs.add("--hash", "-") : nullptr;
    // Every output is opened before the run, so that a bad path costs no simulation time.
    outputs.open();

    std::optional<recording::GifWriter> gif;
    // Building the encoder can fail too, and such a failure is reported against this output like a
    // later one.
    if (gifOut) writing(*gifOut, [&] { gif.emplace(*gifOut); });
    std::optional<recording::TraceWriter> trace;
    if (traceOut) trace.emplace(*traceOut);
    std::optional<video::Recorder> video;
    if (videoOut)
        writing(*videoOut, [&] {
            video.emplace(sinkOf(*videoOut), *video::containerOf(*options.video),
                          options.videoScale);
        });
    // A table that wasn't asked for gets an empty sink, so CsvOutput can be given all three
    // whichever were named.
    const auto linesTo = [](Output* out) -> analysis::LineSink {
        if (out == nullptr) return {};
        return [out](std::string_view line) { out->write(line); };
    };
    std::optional<analysis::Analysis> traffic;
    std::optional<analysis::CsvOutput> csv;
    // Any report or picture implies a run record and hence the analysis, which the code after the
    // run relies on.
    if (summaryOut || runRecord || tripsOut || signalsOut || queuesOut) traffic.emplace();
    if (runRecord) traffic->addListener(*runRecord);
    if (tripsOut || signalsOut || queuesOut) {
        csv.emplace(linesTo(tripsOut), linesTo(signalsOut), linesTo(queuesOut));
        traffic->addListener(*csv);
    }
    std::optional<recording::ProgressBar> bar;
    if (progress == Progress::shown) bar.emplace(stderr, options.frames);

    platform::HeadlessRig rig = platform::installHeadless(static_cast<std::time_t>(options.seed));
    // This sets the length of the run: crossingMain() takes no frame count, and the key press is
    // what carries options.frames to it.
    rig.display.pressKeyAfterFrames(options.frames);
    // Only where the frames since the last GIF frame drew can the next one differ from it.
    platform::DrawnArea* drawn = gif ? &platform::keepDrawnArea() : nullptr;

    const auto finalScreen = std::make_unique<platform::Screen>();
    // Counts from 0, so with 3000 frames the picture kept as the final one is the observer's
    // 3001st call.
    std::int64_t frame = 0;
    platform::setFrameObserver([&] {
        // Read once, so that the trace, the analysis, the GIF and the video agree on the time of a
        // frame.
        const platform::Micros now = rig.clock.elapsed();
        if (trace || traffic) {
            const analysis::FrameSample sample = analysis::sampleFrame(frame, now);
            if (trace) trace->write(sample);
            if (traffic) traffic->observe(sample);
        }
        // gifEvery must not be 0. With 2, frames 0, 2, 4 and so on are added, and the drawn area
        // is cleared only after an added frame, so it also covers what frame 1 drew when frame 2
        // is compared.
        if (gif && frame % options.gifEvery == 0) {
            writing(*gifOut, [&] { gif->addFrame(platform::screen(), now, *drawn); });
            drawn->clear();
        }
        if (video) writing(*videoOut, [&] { video->frameBoundary(platform::screen(), now); });
        // A copy taken at exactly this frame: whatever is drawn later reaches neither the final
        // PNG nor the hash.
        if (frame == options.frames) *finalScreen = platform::screen();
        if (bar) bar->update(frame);
        ++frame;
    });
    crossingMain();
    // The observer refers to locals of this function, so it is taken off once the run is over.
    platform::setFrameObserver(nullptr);
    if (bar) bar->finish();
    // The analysis is finished first, because the run record completes itself from it.
    if (traffic) traffic->finish();
    if (runRecord) runRecord->finish(*traffic);

    const platform::Micros end = rig.clock.elapsed();
    const std::uint64_t hash = platform::frameHash(*finalScreen);
    if (gif) writing(*gifOut, [&] { gif->finish(end); });
    if (video) writing(*videoOut, [&] { video->finish(); });
    if (pngOut) writing(*pngOut, [&] { recording::writePng(*pngOut, *finalScreen); });
    // A report always comes with an analysis, so its files can be written inside this branch.
    if (traffic) {
        const analysis::RunInfo run{options.seed, options.frames, end, hash};
        // Built once, so the summary file, the report's summary.json and the page carry the same
        // text.
        const std::string summary = analysis::summaryJson(run, *traffic);
        if (summaryOut) summaryOut->write(summary);
        if (report) {
            reportSummary->write(summary);
            writing(*reportScreen, [&] { recording::writePng(*reportScreen, *finalScreen); });
            report::Contents contents;
            contents.summaryJson = summary;
            contents.commandLine = options.commandLine;
            contents.finalFrame = "final.png";
            // Only a GIF or video lying in the report's folder is passed on; one written elsewhere
            // is left out of the page.
            contents.gif = inReport(report, options.gif);
            contents.video = inReport(report, options.video);
            // The page needs just the names, texts and sizes, so it can be written before the
            // pictures themselves are drawn.
            for (const ReportPicture& p : reportPictureList)
                contents.pictures.push_back(
                    {p.topic, p.file, p.title, p.explanation, pictureWidth, pictureHeight});
            reportPage->write(report::indexHtml(contents));
        }
    }
    // Has to come before the loop, whose drawings read the caption; otherwise they would show a
    // time of 0.
    caption.simulatedSeconds = pictures::seconds(end);
    for (const Picture& picture : pictureOuts)
        drawInto(picture);
    if (hashOut) hashOut->write(platform::frameHashText(hash) + "\n");
    // Reached only when every step before it succeeded; until here the regular files exist under
    // temporary names, or are still unchanged if they have several hard links.
    outputs.commit();
}
