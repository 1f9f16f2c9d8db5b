#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// What one recording run makes. Outputs are named as the user gave them: a path, or "-" for
// standard output.
struct RecordOptions {
    std::uint32_t seed = 1; // the virtual clock's start, in seconds
    std::int64_t frames = 3000;
    std::optional<std::string> png;
    std::optional<std::string> gif;
    int gifEvery = 2;
    std::optional<std::string> trace;
    std::optional<std::string> summary;
    std::optional<std::string> trips;
    std::optional<std::string> signals;
    std::optional<std::string> queues;
    std::optional<std::string> video; // .mp4 or .webm
    int videoScale = 2;
    std::optional<std::string> report; // a folder
    // Pictures, each .png or .svg.
    std::optional<std::string> signalPlan;
    bool signalPlanWholeRun = false;                    // else one cycle
    std::vector<std::pair<int, std::string>> timeSpace; // approach 1 to 4, file
    std::optional<std::string> queuePlot;
    std::optional<std::string> arrivals;
    std::string commandLine; // for the report
    bool printHash = false;  // onto standard output
};

enum class Progress { hidden, shown };

// Runs the program headless on the virtual clock for options.frames frames and writes the
// requested outputs, all of them or none (see recording::Outputs). Throws
// recording::UsageError before anything is touched when two outputs go to the same file,
// recording::FileError as soon as an output cannot be opened or written.
void record(const RecordOptions& options, Progress progress);
