#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace report {

// A picture of the report, a file in its folder, shown with the section of its topic.
struct Picture {
    enum class Topic { signalPlan, timeSpace, queues, delay };
    Topic topic = Topic::signalPlan;
    std::string file;
    std::string title;
    std::string explanation; // what it shows and how to read it
    int width = 0, height = 0;
};

struct Contents {
    std::string summaryJson; // the run's summary exactly as --summary writes it
    std::string commandLine; // the arguments that made the run
    std::string finalFrame;  // the screen after the last frame, 640 x 480
    std::optional<std::string> gif;
    std::optional<std::string> video;
    std::vector<Picture> pictures;
};

// index.html of a report: one self-contained page (its style inline, no scripts, nothing
// fetched from elsewhere) that shows the run's parameters, the screen, the summary's tables
// and the pictures. Every number in it is the summary's, each cell carrying the summary's
// value and its JSON pointer. Throws nlohmann::json::exception for a summary that is not JSON.
std::string indexHtml(const Contents& contents);

// Whether `folder` holds a report that this program wrote (its index.html says so).
bool isReport(const std::filesystem::path& folder);

} // namespace report
