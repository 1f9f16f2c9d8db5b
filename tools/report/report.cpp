#include "report.h"

#include "html.h"

#include <nlohmann/json.hpp>

#include <array>
#include <fstream>
#include <string_view>

namespace report {

using Json = nlohmann::ordered_json;

namespace {

constexpr std::string_view generator = "<meta name=\"generator\" content=\"crossing-record\">";

constexpr std::string_view style = R"(
body { font-family: "DejaVu Sans", Verdana, sans-serif; color: #202020; margin: 2em auto;
       max-width: 1240px; padding: 0 1em; line-height: 1.45; }
h1 { font-size: 1.7em; margin-bottom: 0.1em; }
h2 { font-size: 1.3em; margin-top: 2em; border-bottom: 1px solid #ccc; }
h3 { font-size: 1.1em; margin-bottom: 0.3em; }
.caption { color: #606060; margin-top: 0; }
.explain { max-width: 60em; }
table { border-collapse: collapse; margin: 0.8em 0 1.2em; font-size: 0.92em; }
caption { text-align: left; font-weight: bold; padding-bottom: 0.3em; }
th, td { border: 1px solid #ccc; padding: 0.25em 0.6em; }
thead th { background: #f0f0f0; }
tbody th { text-align: left; font-weight: normal; background: #fafafa; }
td { text-align: right; font-variant-numeric: tabular-nums; }
td.none { color: #999; }
td.los { text-align: center; font-weight: bold; }
td.los-A { background: #1a9641; color: #fff; }
td.los-B { background: #a6d96a; }
td.los-C { background: #ffffbf; }
td.los-D { background: #fdae61; }
td.los-E { background: #f46d43; color: #fff; }
td.los-F { background: #d7191c; color: #fff; }
code { background: #f4f4f4; padding: 0.1em 0.3em; word-break: break-all; }
img.screen, video { image-rendering: pixelated; max-width: 100%; height: auto; }
img.picture { max-width: 100%; height: auto; border: 1px solid #ddd; }
figure { margin: 1em 0 2em; }
)";

std::string paragraph(std::string_view text) {
    return "<p class=\"explain\">" + escape(text) + "</p>\n";
}

std::string runSection(const Json& summary, const Contents& c) {
    std::string html = "<h2 id=\"run\">The run</h2>\n";
    html += paragraph("The crossing ran headless on a virtual clock that starts at the seed (in "
                      "seconds); the same arguments always give the same run, frame for frame.");
    html += "<table>\n<tbody>\n";
    struct Item {
        const char* label;
        const char* key;
        int decimals;
    };
    constexpr std::array<Item, 7> items{{{"seed", "seed", 0},
                                         {"frames", "frames", 0},
                                         {"simulated time (s)", "simulated_seconds", 1},
                                         {"cars entered", "cars_entered", 0},
                                         {"trips completed", "trips_completed", 0},
                                         {"phase changes", "phase_changes", 0},
                                         {"frame hash of the last screen", "frame_hash", 0}}};
    for (const Item& item : items) {
        if (!summary.contains(item.key)) continue;
        html += "<tr><th>" + escape(item.label) + "</th>" +
                valueCell(summary, std::string("/") + item.key, item.decimals) + "</tr>\n";
    }
    html += "</tbody>\n</table>\n";
    html += "<p>Made by <code>" + escape(c.commandLine) + "</code></p>\n";
    return html;
}

std::string screenSection(const Contents& c) {
    std::string html = "<h2 id=\"screen\">The screen</h2>\n";
    html += paragraph("The screen after the last frame, shown twice its size: 640 by 480 pixels "
                      "in the sixteen colours of the original.");
    html += "<figure><img class=\"screen\" src=\"" + escape(c.finalFrame) +
            "\" width=\"1280\" height=\"960\" alt=\"The screen after the last frame\"></figure>\n";
    if (c.gif) {
        html += "<h3>The run as an animation</h3>\n";
        html += "<figure><img class=\"screen\" src=\"" + escape(*c.gif) +
                "\" width=\"1280\" height=\"960\" alt=\"The run as an animated GIF\"></figure>\n";
    }
    if (c.video) {
        html += "<h3>The run as a video</h3>\n";
        html += "<figure><video src=\"" + escape(*c.video) +
                "\" controls preload=\"metadata\" width=\"1280\" height=\"960\"></video>"
                "<p><a href=\"" +
                escape(*c.video) + "\">" + escape(*c.video) + "</a></p></figure>\n";
    }
    return html;
}

std::string tripsSection(const Json& summary) {
    if (!summary.contains("movements")) return {};
    std::string html = "<h2 id=\"trips\">Trips by movement</h2>\n";
    html += paragraph("A trip runs from the frame in which a car enters the road to the frame in "
                      "which it leaves the screen.");
    std::vector<Row> rows;
    for (const auto& [key, value] : summary["movements"].items())
        rows.push_back({key, "/movements/" + key});
    std::vector<Column> columns = {{"trips", "trips", 0, ""},
                                   {"mean_frames", "mean (frames)", 1, ""},
                                   {"max_frames", "longest (frames)", 0, ""}};
    if (!summary["movements"].empty() && summary["movements"].begin()->contains("mean_s")) {
        columns.push_back({"mean_s", "mean (s)", 1, ""});
        columns.push_back({"max_s", "longest (s)", 1, ""});
    }
    html += valueTable(summary, "Completed trips", "movement", rows, columns);
    return html;
}

std::string picturesSection(const Contents& c) {
    if (c.pictures.empty()) return {};
    std::string html = "<h2 id=\"pictures\">Pictures</h2>\n";
    for (const Picture& p : c.pictures) {
        html += "<figure>\n<h3>" + escape(p.title) + "</h3>\n" + paragraph(p.explanation);
        html += "<img class=\"picture\" src=\"" + escape(p.file) + "\" width=\"" +
                std::to_string(p.width) + "\" height=\"" + std::to_string(p.height) + "\" alt=\"" +
                escape(p.title) + "\">\n</figure>\n";
    }
    return html;
}

} // namespace

std::string indexHtml(const Contents& c) {
    const Json summary = Json::parse(c.summaryJson);
    const std::string seed = summary.contains("seed") ? summary["seed"].dump() : "?";
    const std::string frames = summary.contains("frames") ? summary["frames"].dump() : "?";
    const std::string seconds = summary.contains("simulated_seconds")
                                    ? formatNumber(summary["simulated_seconds"].get<double>(), 1)
                                    : "?";
    std::string html = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
    html += std::string(generator) + "\n";
    html += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
    html += "<title>crossing: seed " + escape(seed) + ", " + escape(frames) + " frames</title>\n";
    html += "<style>" + std::string(style) + "</style>\n</head>\n<body>\n";
    html += "<h1>The crossing, seed " + escape(seed) + "</h1>\n";
    html += "<p class=\"caption\">" + escape(frames) + " frames, " + escape(seconds) +
            " s of simulated time</p>\n";
    html += runSection(summary, c);
    html += screenSection(c);
    html += tripsSection(summary);
    html += picturesSection(c);
    html += "</body>\n</html>\n";
    return html;
}

bool isReport(const std::filesystem::path& folder) {
    std::ifstream in(folder / "index.html", std::ios::binary);
    std::string head(512, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(in.gcount()));
    return head.find(generator) != std::string::npos;
}

} // namespace report
