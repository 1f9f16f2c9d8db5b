/*
 * Builds a single HTML page from a run's JSON summary and the names of its picture files, and can
 * recognise such a page again by its generator tag. indexHtml parses the summary once and joins
 * the section builders' output in page order. The builders describe their tables as rows of JSON
 * pointers and columns of keys, and valueTable and valueCell do the lookups. Sections that depend
 * on an analysis block disappear, or shrink to their pictures, when the summary lacks that block.
 */
#include "report.h"

#include "html.h"

#include "analysis/crossing.h"
#include "pictures/legend_texts.h"

#include <nlohmann/json.hpp>

#include <array>
#include <fstream>
#include <string_view>

namespace report {

using Json = nlohmann::ordered_json;
using Topic = Picture::Topic;

namespace {

// indexHtml writes this exact text and isReport searches for it, so after a change here, pages
// written earlier are no longer recognised.
constexpr std::string_view generator = "<meta name=\"generator\" content=\"crossing-record\">";

// The class names must match the markup: valueCell adds none and los-A to los-F, the kind column
// uses text, and the legend in delaySection uses span.los. The pixelated rule keeps the enlarged
// screen images sharp-edged.
constexpr std::string_view style = R"(
body { font-family: "DejaVu Sans", Verdana, sans-serif; color: #202020; margin: 2em auto;
       max-width: 1240px; padding: 0 1em; line-height: 1.45; }
h1 { font-size: 1.7em; margin-bottom: 0.1em; }
h2 { font-size: 1.3em; margin-top: 2em; border-bottom: 1px solid #ccc; }
h3 { font-size: 1.1em; margin-bottom: 0.3em; }
nav a { margin-right: 1em; }
.caption { color: #606060; margin-top: 0; }
.explain { max-width: 60em; }
.note { max-width: 60em; color: #805000; }
table { border-collapse: collapse; margin: 0.8em 0 1.2em; font-size: 0.92em; }
caption { text-align: left; font-weight: bold; padding-bottom: 0.3em; }
th, td { border: 1px solid #ccc; padding: 0.25em 0.6em; }
thead th { background: #f0f0f0; }
tbody th { text-align: left; font-weight: normal; background: #fafafa; }
td { text-align: right; font-variant-numeric: tabular-nums; }
td.none { color: #999; }
td.text { text-align: left; }
td.los, span.los { text-align: center; font-weight: bold; }
span.los { display: inline-block; width: 2.2em; padding: 0.1em 0; margin-right: 0.3em; }
.los-A { background: #1a9641; color: #fff; }
.los-B { background: #a6d96a; }
.los-C { background: #ffffbf; }
.los-D { background: #fdae61; }
.los-E { background: #f46d43; color: #fff; }
.los-F { background: #d7191c; color: #fff; }
code { background: #f4f4f4; padding: 0.1em 0.3em; word-break: break-all; }
img.screen, video { image-rendering: pixelated; max-width: 100%; height: auto; }
img.picture { max-width: 100%; height: auto; border: 1px solid #ddd; }
figure { margin: 1em 0 2em; }
)";

// The text is escaped, so a tag inside it would show up as characters; paragraphs that contain
// markup are put together by hand instead. cls goes in as it stands and must be a plain class
// name.
std::string paragraph(std::string_view text, std::string_view cls = "explain") {
    return "<p class=\"" + std::string(cls) + "\">" + escape(text) + "</p>\n";
}

// The result points into summary, so it is valid as long as summary lives unchanged. nullptr means
// the value is absent, not that it is null.
const Json* find(const Json& summary, const std::string& pointer) {
    const Json::json_pointer p(pointer);
    return summary.contains(p) ? &summary.at(p) : nullptr;
}

// An absent value, a null and a value of another type all come back as an empty string, so callers
// need one check.
std::string text(const Json& summary, const std::string& pointer) {
    const Json* v = find(summary, pointer);
    return v != nullptr && v->is_string() ? v->get<std::string>() : std::string();
}

// Figures keep the order of c.pictures. The result is empty when no picture has the topic, which
// indexHtml uses to decide whether to print a heading.
std::string pictures(const Contents& c, Topic topic) {
    std::string html;
    for (const Picture& p : c.pictures) {
        if (p.topic != topic) continue;
        html += "<figure>\n<h3>" + escape(p.title) + "</h3>\n" + paragraph(p.explanation);
        html += "<img class=\"picture\" src=\"" + escape(p.file) + "\" width=\"" +
                std::to_string(p.width) + "\" height=\"" + std::to_string(p.height) + "\" alt=\"" +
                escape(p.title) + "\">\n</figure>\n";
    }
    return html;
}

// "west, lane 0 (left turns)" rows of a block keyed by approach and lane.
std::vector<Row> laneRows(const std::string& block) {
    std::vector<Row> rows;
    // Approaches count from 1 but lanes from 0, giving two rows per approach.
    for (int approach = 1; approach <= analysis::sideCount; ++approach)
        for (int lane = 0; lane < 2; ++lane) {
            const std::string side(analysis::sideName(approach));
            // The side name is both the label and part of the pointer, as in /queues/west/lane_0.
            // It must therefore be spelled like the summary's key, because valueTable silently
            // drops a row whose pointer finds nothing.
            rows.push_back({side + ", lane " + std::to_string(lane) +
                                (lane == 0 ? " (left turns)" : " (straight on and right turns)"),
                            "/" + block + "/" + side + "/lane_" + std::to_string(lane)});
        }
    return rows;
}

std::vector<Row> movementRows(const Json& summary, const std::string& block) {
    std::vector<Row> rows;
    // Rows follow the order of the keys in the summary, since ordered_json keeps insertion order.
    // A key is put into the pointer unescaped, which works for keys like "1-2" but not for one
    // with a slash or a tilde. Without a movements object there are no rows.
    if (const Json* movements = find(summary, "/" + block + "/movements"))
        for (const auto& [key, value] : movements->items())
            rows.push_back({key, "/" + block + "/movements/" + key});
    return rows;
}

std::string runSection(const Json& summary, const Contents& c) {
    std::string html = "<h2 id=\"run\">The run</h2>\n";
    html += paragraph("The crossing ran headless on a virtual clock that starts at the seed (in "
                      "seconds); the same arguments always give the same run, frame for frame. "
                      "Times are simulated seconds from the start of the run.");
    html += "<table>\n<tbody>\n";
    struct Item {
        const char* label;
        const char* key;
        int decimals;
    };
    // The decimals matter for floating-point values: a simulated time of 90.04 shows as 90.0,
    // while whole numbers and text ignore the setting.
    constexpr std::array<Item, 7> items{{{"seed", "seed", 0},
                                         {"frames", "frames", 0},
                                         {"simulated time (s)", "simulated_seconds", 1},
                                         {"cars entered", "cars_entered", 0},
                                         {"trips completed", "trips_completed", 0},
                                         {"phase changes", "phase_changes", 0},
                                         {"frame hash of the last screen", "frame_hash", 0}}};
    for (const Item& item : items) {
        // contains takes the bare key, while valueCell needs the same key as a JSON pointer, hence
        // the slash added below. A missing key drops its whole row.
        if (!summary.contains(item.key)) continue;
        html += "<tr><th>" + escape(item.label) + "</th>" +
                valueCell(summary, std::string("/") + item.key, item.decimals) + "</tr>\n";
    }
    html += "</tbody>\n</table>\n";
    // Written by hand because paragraph would escape the code tag along with the command line.
    html += "<p>Made by <code>" + escape(c.commandLine) + "</code></p>\n";
    return html;
}

std::string screenSection(const Contents& c) {
    std::string html = "<h2 id=\"screen\">The screen</h2>\n";
    html += paragraph("The screen after the last frame, shown twice its size: 640 by 480 pixels "
                      "in the sixteen colours of the original. Cars come in from the four arms, "
                      "wait at their stop lines while their signal is red, and turn with a "
                      "flashing signal; the small squares at the corners are the signal heads.");
    // The picture is laid out at 1280 by 960, which is 640 by 480 doubled. In a narrow window the
    // style sheet's max-width and automatic height shrink it in proportion.
    html += "<figure><img class=\"screen\" src=\"" + escape(c.finalFrame) +
            "\" width=\"1280\" height=\"960\" alt=\"The screen after the last frame\"></figure>\n";
    // The animation and the video are independent of each other; a run may have either, both or
    // neither.
    if (c.gif) {
        html += "<h3>The run as an animation</h3>\n";
        html += "<figure><img class=\"screen\" src=\"" + escape(*c.gif) +
                "\" width=\"1280\" height=\"960\" alt=\"The run as an animated GIF\"></figure>\n";
    }
    if (c.video) {
        html += "<h3>The run as a video</h3>\n";
        // The link under the player leads to the file even where the browser cannot play it. With
        // preload set to metadata, the browser is asked not to fetch the whole video up front.
        html += "<figure><video src=\"" + escape(*c.video) +
                "\" controls preload=\"metadata\" width=\"1280\" height=\"960\"></video>"
                "<p><a href=\"" +
                escape(*c.video) + "\">" + escape(*c.video) + "</a></p></figure>\n";
    }
    return html;
}

std::string delaySection(const Json& summary, const Contents& c) {
    // Without a delay block there is no heading or table, just the delay pictures, if there are
    // any.
    if (!summary.contains("delay")) return pictures(c, Topic::delay);
    std::string html = "<h2 id=\"delay\">Delay and level of service</h2>\n";
    html += paragraph(
        "A car's control delay is the time it spends standing on its trip: held at its stop "
        "line by a red signal, held behind another car, or waiting out the moment every car "
        "takes before it moves again. Cars here never speed up or slow down, so this is exactly "
        "the time the trip took beyond driving it without a stop. Stops count the separate "
        "times it came to a standstill.");
    // This paragraph stays open while the loop adds the letter spans, and is closed after it.
    html += "<p class=\"explain\">The level of service grades the mean control delay per car "
            "(Highway Capacity Manual, 6th edition, signalised intersections): ";
    // These ranges are legend text. The grades in the tables are read from the summary, so editing
    // a limit here changes no letter.
    constexpr std::array<std::pair<const char*, const char*>, 6> letters{{{"A", "up to 10 s"},
                                                                          {"B", "10 to 20 s"},
                                                                          {"C", "20 to 35 s"},
                                                                          {"D", "35 to 55 s"},
                                                                          {"E", "55 to 80 s"},
                                                                          {"F", "above 80 s"}}};
    for (const auto& [letter, range] : letters)
        html += "<span class=\"los los-" + std::string(letter) + "\">" + letter + "</span>" +
                range + " &nbsp; ";
    html += "</p>\n";
    // The same los_reason also becomes the title of the dash in the crossing's level-of-service
    // cell, because valueCell looks for the key with "_reason" added.
    const std::string reason = text(summary, "/delay/crossing/los_reason");
    if (!reason.empty())
        html += paragraph("No letters for this run: " + reason + ". The delays stand as measured.",
                          "note");
    // Each key is looked up inside the object of each row, so one list serves the crossing, the
    // approaches and the movements. The class "los" in the last column is what makes valueCell add
    // the letter's colour class.
    const std::vector<Column> columns = {{"trips", "trips", 0, ""},
                                         {"mean_s", "mean delay (s)", 1, ""},
                                         {"p50_s", "median (s)", 1, ""},
                                         {"p95_s", "95th percentile (s)", 1, ""},
                                         {"max_s", "longest (s)", 1, ""},
                                         {"stops_per_vehicle", "stops per car", 2, ""},
                                         {"los", "level of service", 0, "los"}};
    // The crossing as a whole comes first, followed by one row per approach.
    std::vector<Row> rows = {{"the whole crossing", "/delay/crossing"}};
    for (int approach = 1; approach <= analysis::sideCount; ++approach) {
        const std::string side(analysis::sideName(approach));
        rows.push_back({"from the " + side, "/delay/approaches/" + side});
    }
    html += valueTable(summary, "By approach", "", rows, columns);
    // Movements show the same figures with kind and lane placed in front, so a column added to the
    // shared list appears in both tables.
    std::vector<Column> byMovement = columns;
    byMovement.insert(byMovement.begin(), {{"kind", "kind", 0, "text"}, {"lane", "lane", 0, ""}});
    html += valueTable(summary, "By movement (approach-exit)", "movement",
                       movementRows(summary, "delay"), byMovement);
    html += pictures(c, Topic::delay);
    return html;
}

std::string queuesSection(const Json& summary, const Contents& c) {
    // As with delay, a summary without this block leaves just the pictures of the topic.
    if (!summary.contains("queues")) return pictures(c, Topic::queues);
    std::string html = "<h2 id=\"queues\">Queues</h2>\n";
    html += paragraph(
        "A lane's queue is the cars of that lane standing on its approach, at or behind its "
        "stop line. Its percentiles weigh every moment by how long it lasted; the per-cycle "
        "figure takes each cycle's longest queue and gives the 95th percentile of those. The "
        "back of queue is the distance from the stop line to the last car of the unbroken "
        "queue that starts there (cars stand 29 pixels apart).");
    // With no decimals a stored 3.6 reads as 4, but data-value still holds 3.6. The rows come from
    // laneRows, so the summary needs the layout side, then lane_0 or lane_1, under queues.
    html += valueTable(
        summary, "Queued cars and back of queue, per lane", "lane", laneRows("queues"),
        {{"p50_cars", "median (cars)", 0, ""},
         {"p95_cars", "95th percentile (cars)", 0, ""},
         {"max_cars", "most (cars)", 0, ""},
         {"cycle_max_p95_cars", "95th percentile of cycle maxima (cars)", 0, ""},
         {"back_of_queue_max_px", "longest back of queue (px)", 0, ""},
         {"back_of_queue_cycle_max_p95_px", "95th percentile of cycle maxima (px)", 0, ""}});
    html += pictures(c, Topic::queues);
    return html;
}

std::string signalPlanSection(const Json& summary, const Contents& c) {
    if (!summary.contains("signal_plan")) return pictures(c, Topic::signalPlan);
    std::string html = "<h2 id=\"signal-plan\">Signal plan</h2>\n";
    // The twelve phases and the 56 seconds are fixed words, not values from the summary, so a
    // change to the signal plan has to be made here too. The measured cycle lengths follow in the
    // table below.
    html += paragraph(
        "Six signal groups step through a fixed cycle of twelve phases and 56 seconds. A cycle "
        "runs from one start of the first phase (west–east left turns turning green) to the "
        "next. A group's effective green is the time in a cycle in which it lets cars go (green "
        "and amber); its green ratio g/C is that time over the cycle.");
    html += "<table>\n<tbody>\n";
    // Unlike the table in runSection, a missing key here keeps its row and shows a dash. Three
    // decimals let cycles that differ by milliseconds be told apart.
    for (const auto& [label, key, decimals] :
         std::array<std::tuple<const char*, const char*, int>, 4>{
             {{"complete cycles", "cycles", 0},
              {"shortest cycle (s)", "cycle_min_s", 3},
              {"mean cycle (s)", "cycle_mean_s", 3},
              {"longest cycle (s)", "cycle_max_s", 3}}})
        html += "<tr><th>" + escape(label) + "</th>" +
                valueCell(summary, std::string("/signal_plan/") + key, decimals) + "</tr>\n";
    html += "</tbody>\n</table>\n";
    std::vector<Row> rows;
    // Groups count from 0, unlike approaches. The group name forms the pointer and also appears in
    // brackets after the readable title, so a reader can find the group in the summary.
    for (int group = 0; group < analysis::groupCount; ++group) {
        const std::string key(analysis::groupName(group));
        rows.push_back({std::string(pictures::groupTitle(group)) + " (" + key + ")",
                        "/signal_plan/groups/" + key});
    }
    // As an example, 14 seconds of effective green in a 56 second cycle read as 14.0 and a ratio
    // of 14 / 56 = 0.250.
    html += valueTable(summary, "Per signal group", "group", rows,
                       {{"effective_green_s", "effective green per cycle (s)", 1, ""},
                        {"green_ratio", "green ratio g/C", 3, ""}});
    html += pictures(c, Topic::signalPlan);
    return html;
}

std::string saturationSection(const Json& summary) {
    // No pictures belong to this section, so without its block it vanishes entirely.
    if (!summary.contains("saturation")) return {};
    std::string html = "<h2 id=\"saturation\">Saturation flow</h2>\n";
    // The figures in the text fit together: 29 pixels at 90 pixels a second take about 0.322 s,
    // and 3600 / 0.322 is roughly 11,200 cars an hour, some six times 1800.
    html += paragraph(
        "When a lane's green begins, the cars queued there leave one after another. The time "
        "between two of them leaving the stop line is a headway; from the fourth car of the "
        "queue on (the first three still start up) it settles to the saturation headway, taken "
        "here as the median. The saturation flow is 3600 divided by it: the cars an hour the "
        "lane could pass on a green that never ends. The crossing's cars follow each other 29 "
        "pixels apart at about 90 pixels a second, so its lanes pass cars several times faster "
        "than a real lane's 1800 or so an hour.");
    html += valueTable(summary, "Per lane", "lane", laneRows("saturation"),
                       {{"departures_measured", "headways measured", 0, ""},
                        {"headway_s", "saturation headway (s)", 3, ""},
                        {"flow_vph", "saturation flow (cars/h)", 0, ""}});
    return html;
}

std::string theorySection(const Json& summary) {
    if (!summary.contains("theory")) return {};
    std::string html = "<h2 id=\"theory\">Theory against simulation</h2>\n";
    // The formula is shown here, not computed; the results come from the summary. Its q is in cars
    // per second, while the table shows cars per hour. With c = 56, λ = 0.25, x = 0.5 and q = 0.1
    // (360 an hour), the terms are 18.0 + 2.5 - 1.2, about 19.3 s. At x = 1 the second term would
    // divide by zero.
    html += paragraph(
        "Webster's formula estimates the mean delay of a movement at a fixed-time signal from "
        "the cycle c, the green ratio λ = g/C of its group, its arrival flow q and its degree of "
        "saturation x = q / (λ s), s being the saturation flow of its lane: d = c(1 − λ)² / "
        "(2(1 − λx)) + x² / (2q(1 − x)) − 0.65 (c / q²)^(1/3) x^(2 + 5λ). It has no answer when "
        "x reaches 1. Beside it stands the mean control delay measured here. Straight-on and "
        "right-turning cars share lane 1, so each waits behind the other: the difference shows "
        "that shared lane.");
    // The cycle is common to the whole table below, so it gets a small table of its own; if it is
    // missing, its cell shows a dash.
    html += "<table>\n<tbody>\n<tr><th>mean cycle (s)</th>" +
            valueCell(summary, "/theory/cycle_s", 3) + "</tr>\n</tbody>\n</table>\n";
    // Where webster_delay_s is null, valueCell shows a dash and takes webster_reason from the same
    // movement as its title.
    html += valueTable(summary, "By movement (approach-exit)", "movement",
                       movementRows(summary, "theory"),
                       {{"lane", "lane", 0, ""},
                        {"q_vph", "arrivals q (cars/h)", 0, ""},
                        {"green_ratio", "green ratio λ", 3, ""},
                        {"saturation_flow_vph", "saturation flow s (cars/h)", 0, ""},
                        {"x", "degree of saturation x", 3, ""},
                        {"webster_delay_s", "Webster's delay (s)", 1, ""},
                        {"measured_delay_s", "measured delay (s)", 1, ""}});
    return html;
}

std::string tripsSection(const Json& summary) {
    // This reads the top-level movements that summaryJson writes, not the ones inside the delay or
    // theory blocks.
    if (!summary.contains("movements")) return {};
    std::string html = "<h2 id=\"trips\">Trips by movement</h2>\n";
    html += paragraph("A trip runs from the frame in which a car enters the road to the frame in "
                      "which it leaves the screen.");
    std::vector<Row> rows;
    // summary is const, so operator[] cannot add a key and needs it to exist; the check above
    // guarantees that. movementRows does not fit here because it puts a block name before
    // /movements.
    for (const auto& [key, value] : summary["movements"].items())
        rows.push_back({key, "/movements/" + key});
    // A movement without trips has a null mean and maximum, which show as dashes. The columns in
    // seconds do the same for a summary that has no mean_s or max_s.
    html += valueTable(summary, "Completed trips", "movement", rows,
                       {{"trips", "trips", 0, ""},
                        {"mean_frames", "mean (frames)", 1, ""},
                        {"max_frames", "longest (frames)", 0, ""},
                        {"mean_s", "mean (s)", 1, ""},
                        {"max_s", "longest (s)", 1, ""}});
    return html;
}

} // namespace

std::string indexHtml(const Contents& c) {
    // Malformed JSON makes parse throw before any HTML is built, so the caller gets no partial
    // page.
    const Json summary = Json::parse(c.summaryJson);
    // dump turns the number into its JSON text, for example 42. A question mark stands in for a
    // missing value in the title and the caption.
    const std::string seed = summary.contains("seed") ? summary["seed"].dump() : "?";
    const std::string frames = summary.contains("frames") ? summary["frames"].dump() : "?";
    // get<double> also accepts a whole number, but throws if the key is present and holds null or
    // text.
    const std::string seconds = summary.contains("simulated_seconds")
                                    ? formatNumber(summary["simulated_seconds"].get<double>(), 1)
                                    : "?";
    std::string html = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
    // The tag comes before the title and the long style sheet, after 63 bytes of fixed text, so it
    // lies within the 512 bytes that isReport reads. Keep anything long or variable behind it.
    html += std::string(generator) + "\n";
    html += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
    html += "<title>crossing: seed " + escape(seed) + ", " + escape(frames) + " frames</title>\n";
    html += "<style>" + std::string(style) + "</style>\n</head>\n<body>\n";
    html += "<h1>The crossing, seed " + escape(seed) + "</h1>\n";
    html += "<p class=\"caption\">" + escape(frames) + " frames, " + escape(seconds) +
            " s of simulated time</p>\n";
    // Each target repeats the id of a section's h2, so renaming an id means changing both places.
    // The links follow the order in which the sections are added below.
    html += "<nav><a href=\"#run\">run</a><a href=\"#screen\">screen</a><a href=\"#delay\">delay "
            "and level of service</a><a href=\"#queues\">queues</a><a "
            "href=\"#signal-plan\">signal plan</a><a href=\"#time-space\">time–space</a><a "
            "href=\"#saturation\">saturation</a><a href=\"#theory\">theory</a></nav>\n";
    html += runSection(summary, c);
    html += screenSection(c);
    html += delaySection(summary, c);
    html += queuesSection(summary, c);
    html += signalPlanSection(summary, c);
    // Built before its heading, so that a run without time–space pictures gets neither the heading
    // nor the introduction.
    std::string timeSpace = pictures(c, Topic::timeSpace);
    if (!timeSpace.empty())
        html += "<h2 id=\"time-space\">Time–space diagrams</h2>\n" +
                paragraph("One diagram per approach: how every car came in, stood and went.") +
                timeSpace;
    html += saturationSection(summary);
    html += theorySection(summary);
    html += tripsSection(summary);
    html += "</body>\n</html>\n";
    return html;
}

// Decides by content, not by the file name alone: an index.html without the generator tag near its
// start gives false.
bool isReport(const std::filesystem::path& folder) {
    std::ifstream in(folder / "index.html", std::ios::binary);
    std::string head(512, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    // Keeps just the bytes that were read. A short file gives a shorter string, and a file that
    // could not be opened gives an empty one, so the search fails and the answer is false without
    // an error.
    head.resize(static_cast<std::size_t>(in.gcount()));
    return head.find(generator) != std::string::npos;
}

} // namespace report
