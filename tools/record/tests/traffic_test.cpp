// The traffic measures of crossing-record on real runs: what the car paths and the signal
// plan fix, checked in the files the recorder writes.

#include "support/decoders.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using testing_support::readText;

// Runs crossing-record with `args` (none holding a single quote); its standard output, or
// a failure naming the exit status.
std::string record(const std::vector<std::string>& args, const fs::path& dir) {
    std::string command = "'" CROSSING_RECORD_PROGRAM "'";
    for (const std::string& a : args)
        command += " '" + a + "'";
    const fs::path out = dir / ".stdout";
    command += " >'" + out.string() + "' </dev/null";
    const int raw = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << command;
    std::string text = readText(out);
    fs::remove(out);
    return text;
}

// A CSV file as rows of named cells.
struct Csv {
    std::vector<std::string> header;
    std::vector<std::map<std::string, std::string>> rows;
};

Csv readCsv(const fs::path& path) {
    Csv csv;
    for (const std::vector<std::string>& cells : testing_support::csvRows(readText(path))) {
        if (csv.header.empty()) {
            csv.header = cells;
            continue;
        }
        EXPECT_EQ(cells.size(), csv.header.size());
        std::map<std::string, std::string> row;
        for (std::size_t i = 0; i < cells.size() && i < csv.header.size(); ++i)
            row[csv.header[i]] = cells[i];
        csv.rows.push_back(row);
    }
    return csv;
}

double number(const std::map<std::string, std::string>& row, const std::string& key) {
    return std::stod(row.at(key));
}

fs::path testFolder(const std::string& name) {
    const fs::path dir =
        fs::temp_directory_path() / ("crossing-traffic-tests-" + std::to_string(::getpid())) / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// A frame lasts at most 11 ms of delay and a few fills of 0.25 ms.
constexpr double frameSeconds = 0.0125;

// Every car that is never held takes its path's steps; the frames in which a car stands add
// none, so every completed trip moves exactly its movement's step count.
void checkTrips(const fs::path& file) {
    const std::map<std::string, int> steps = {
        {"west-east", 665},  {"south-north", 504}, {"east-west", 664},  {"north-south", 505},
        {"west-south", 467}, {"south-east", 465},  {"east-north", 465}, {"north-west", 466},
        {"west-north", 606}, {"south-west", 602},  {"east-south", 606}, {"north-east", 603}};
    const Csv trips = readCsv(file);
    ASSERT_GT(trips.rows.size(), 200u);
    std::map<std::string, int> seen;
    for (const auto& row : trips.rows) {
        const std::string& movement = row.at("movement");
        ASSERT_EQ(steps.count(movement), 1u) << movement;
        ++seen[movement];
        EXPECT_EQ(std::stoi(row.at("moving_frames")), steps.at(movement))
            << "car " << row.at("car") << " entering in frame " << row.at("enter_frame");
        EXPECT_EQ(row.at("movement"), row.at("approach") + "-" + row.at("exit"));
        const long frames = std::stol(row.at("exit_frame")) - std::stol(row.at("enter_frame")) + 1;
        EXPECT_EQ(number(row, "delay_s") == 0, frames == steps.at(movement))
            << "no standing, no delay";
        EXPECT_EQ(row.at("stops") == "0", number(row, "delay_s") == 0);
    }
    EXPECT_EQ(seen.size(), 12u) << "every movement drove";
}

struct Nominal {
    double red_amber, green, amber, red;
};

// The phase table: each group's durations in seconds. The right-turn groups stay green from
// their own straight-on stage through the other axis's left-turn stage.
const std::map<std::string, Nominal> nominal = {
    {"west_to_north", {2, 10, 2, 42}},  {"west_to_east", {2, 10, 2, 42}},
    {"west_to_south", {2, 24, 2, 28}},  {"south_to_west", {2, 10, 2, 42}},
    {"south_to_north", {2, 10, 2, 42}}, {"south_to_east", {2, 24, 2, 28}},
};

void checkSignalIntervals(const Csv& signals) {
    std::map<std::string, std::vector<std::map<std::string, std::string>>> byGroup;
    for (const auto& row : signals.rows)
        byGroup[row.at("group")].push_back(row);
    ASSERT_EQ(byGroup.size(), 6u);
    for (const auto& [group, rows] : byGroup) {
        ASSERT_GE(rows.size(), 18u) << group;
        EXPECT_EQ(number(rows.front(), "begin_s"), 0) << group;
        // The first interval began with the run, the last one ends with it.
        for (std::size_t i = 1; i + 1 < rows.size(); ++i) {
            const auto& row = rows[i];
            const std::string& state = row.at("state");
            const Nominal n = nominal.at(group);
            const double expected = state == "red_amber" ? n.red_amber
                                    : state == "green"   ? n.green
                                    : state == "amber"   ? n.amber
                                                         : n.red;
            EXPECT_NEAR(number(row, "duration_s"), expected, frameSeconds)
                << group << " " << state << " from " << row.at("begin_s");
            EXPECT_EQ(row.at("begin_s"), rows[i - 1].at("end_s")) << group;
        }
    }
}

void checkCycles(const Csv& signals) {
    // Phase 1 starts when west_to_north turns green; the run's own start is not one.
    std::vector<double> starts;
    for (const auto& row : signals.rows)
        if (row.at("group") == "west_to_north" && row.at("state") == "green" &&
            number(row, "begin_s") > 0)
            starts.push_back(number(row, "begin_s"));
    ASSERT_GE(starts.size(), 5u);
    for (std::size_t i = 1; i < starts.size(); ++i)
        EXPECT_NEAR(starts[i] - starts[i - 1], 56, frameSeconds) << "cycle from " << starts[i - 1];

    // Green and amber of each group within each complete cycle: 10 + 2 s for the left-turn and
    // straight-on groups, 10 + 2 + 2 + 10 + 2 s for the right-turn groups; 100 s in all.
    for (std::size_t c = 1; c < starts.size(); ++c) {
        std::map<std::string, double> effective;
        for (const auto& row : signals.rows) {
            if (row.at("state") != "green" && row.at("state") != "amber") continue;
            const double from = std::max(number(row, "begin_s"), starts[c - 1]);
            const double to = std::min(number(row, "end_s"), starts[c]);
            if (to > from) effective[row.at("group")] += to - from;
        }
        double total = 0;
        for (const auto& [group, n] : nominal) {
            EXPECT_NEAR(effective[group], n.green + n.amber, 2 * frameSeconds)
                << group << " in the cycle from " << starts[c - 1];
            total += effective[group];
        }
        EXPECT_NEAR(total, 100, 6 * frameSeconds);
    }
}

void checkQueues(const Csv& queues, const Csv& signals) {
    double end = 0;
    for (const auto& row : signals.rows)
        end = std::max(end, number(row, "end_s"));
    const auto seconds = static_cast<std::size_t>(std::floor(end)) + 1;
    ASSERT_EQ(queues.rows.size(), 8 * seconds);
    const std::vector<std::string> approaches = {"west", "south", "east", "north"};
    int longest = 0;
    for (std::size_t i = 0; i < queues.rows.size(); ++i) {
        const auto& row = queues.rows[i];
        EXPECT_EQ(row.at("time_s"), std::to_string(i / 8));
        EXPECT_EQ(row.at("approach"), approaches[i % 8 / 2]);
        EXPECT_EQ(row.at("lane"), std::to_string(i % 2));
        const int queued = std::stoi(row.at("queued"));
        const int back = std::stoi(row.at("back_of_queue_px"));
        // A lane holds at most 8 cars on the west and east arms, 6 on the others.
        EXPECT_LE(queued, i % 8 / 2 % 2 == 0 ? 8 : 6);
        if (back > 0) {
            EXPECT_GE(queued, 2) << "at " << row.at("time_s");
        }
        longest = std::max(longest, queued);
    }
    EXPECT_GE(longest, 4) << "queues do form at the reds";
}

// The summary's measures against the phase table and against the trips file of the same run.
void checkSummary(const nlohmann::json& s, const Csv& trips) {
    const auto& plan = s.at("signal_plan");
    EXPECT_GE(plan.at("cycles").get<int>(), 4);
    EXPECT_NEAR(plan.at("cycle_min_s").get<double>(), 56, frameSeconds);
    EXPECT_NEAR(plan.at("cycle_max_s").get<double>(), 56, frameSeconds);
    double ratios = 0;
    for (const auto& [group, n] : nominal) {
        const auto& g = plan.at("groups").at(group);
        EXPECT_NEAR(g.at("effective_green_s").get<double>(), n.green + n.amber, 2 * frameSeconds)
            << group;
        ratios += g.at("green_ratio").get<double>();
    }
    EXPECT_NEAR(ratios, 100.0 / 56, 0.001) << "100 s of effective green in 56 s";

    // Mean control delay per vehicle over the completed trips.
    const auto& crossing = s.at("delay").at("crossing");
    EXPECT_EQ(crossing.at("trips").get<std::size_t>(), trips.rows.size());
    double delay = 0;
    for (const auto& row : trips.rows)
        delay += number(row, "delay_s");
    EXPECT_NEAR(crossing.at("mean_s").get<double>(), delay / static_cast<double>(trips.rows.size()),
                1e-9);
    EXPECT_TRUE(crossing.at("los").is_null()) << "a run of 290 s is shorter than 900 s";
    EXPECT_TRUE(crossing.at("los_reason").is_string());

    for (const auto& [approach, lanes] : s.at("saturation").items())
        for (const auto& [lane, f] : lanes.items())
            EXPECT_GT(f.at("departures_measured").get<int>(), 0) << approach << " " << lane;
    for (const auto& [movement, t] : s.at("theory").at("movements").items()) {
        EXPECT_NE(t.at("webster_delay_s").is_null(), t.at("webster_reason").is_null()) << movement;
        EXPECT_EQ(t.at("measured_delay_s"), s.at("delay").at("movements").at(movement).at("mean_s"))
            << movement;
    }
}

// One run of seed 1 over 40,000 frames (about 290 simulated seconds, four complete cycles)
// with every traffic output.
TEST(TrafficRun, FollowsThePathsAndThePhaseTable) {
    const fs::path dir = testFolder("run");
    record({"--seed", "1", "--frames", "40000", "--trips", (dir / "t.csv").string(), "--signals",
            (dir / "g.csv").string(), "--queues", (dir / "q.csv").string(), "--summary",
            (dir / "s.json").string()},
           dir);
    const Csv signals = readCsv(dir / "g.csv");
    {
        SCOPED_TRACE("trips");
        checkTrips(dir / "t.csv");
    }
    {
        SCOPED_TRACE("signal intervals");
        checkSignalIntervals(signals);
    }
    {
        SCOPED_TRACE("cycles");
        checkCycles(signals);
    }
    {
        SCOPED_TRACE("queues");
        checkQueues(readCsv(dir / "q.csv"), signals);
    }
    {
        SCOPED_TRACE("summary");
        checkSummary(nlohmann::json::parse(readText(dir / "s.json")), readCsv(dir / "t.csv"));
    }
    fs::remove_all(dir.parent_path());
}

TEST(TrafficOutputs, SameFramesWithOrWithoutThem) {
    const fs::path dir = testFolder("hash");
    for (const char* seed : {"1", "7"}) {
        const std::vector<std::string> run = {"--seed", seed, "--frames", "4000", "--hash"};
        std::vector<std::string> all = run;
        all.insert(all.end(),
                   {"--trips", (dir / "t.csv").string(), "--signals", (dir / "g.csv").string(),
                    "--queues", (dir / "q.csv").string(), "--summary", (dir / "s.json").string()});
        EXPECT_EQ(record(run, dir), record(all, dir)) << "seed " << seed;
    }
    fs::remove_all(dir.parent_path());
}

TEST(TrafficOutputs, SameArgumentsGiveByteIdenticalFiles) {
    const fs::path dir = testFolder("twice");
    const std::vector<std::string> names = {"t.csv", "g.csv", "q.csv", "s.json"};
    std::vector<std::string> first;
    for (const char* round : {"1", "2"}) {
        const fs::path folder = dir / round;
        fs::create_directory(folder);
        record({"--seed", "3", "--frames", "6000", "--trips", (folder / "t.csv").string(),
                "--signals", (folder / "g.csv").string(), "--queues", (folder / "q.csv").string(),
                "--summary", (folder / "s.json").string()},
               folder);
        std::vector<std::string> contents;
        for (const std::string& n : names)
            contents.push_back(readText(folder / n));
        if (first.empty()) {
            first = contents;
            continue;
        }
        for (std::size_t i = 0; i < names.size(); ++i) {
            EXPECT_GT(contents[i].size(), 40u) << names[i];
            EXPECT_TRUE(contents[i] == first[i]) << names[i] << " differs between two runs";
        }
    }
    fs::remove_all(dir.parent_path());
}

} // namespace
