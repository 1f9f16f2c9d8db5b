// crossing-soak: runs the program headless for many seeds and frames and checks every frame.
// Each seed runs in a child process of its own: the system keeps its state in globals (lane
// counters, signal groups, the platform context), so seeds run side by side only in separate
// processes, and a crash in one seed is reported against that seed while the others go on.

#include "soak_run.h"

#include <CLI/CLI.hpp>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>

namespace {

struct Child {
    std::uint32_t seed = 0;
    int pipe = -1;
};

double seconds(platform::Micros t) { return static_cast<double>(t.count()) / 1e6; }

[[noreturn]] void runChild(const soak::SoakOptions& options, int out) {
    const soak::SoakResult result = soak::soakSeed(options);
    const auto* bytes = reinterpret_cast<const char*>(&result);
    std::size_t left = sizeof result;
    while (left > 0) {
        const ssize_t n = write(out, bytes, left);
        if (n <= 0) _exit(3);
        bytes += n;
        left -= static_cast<std::size_t>(n);
    }
    std::fflush(nullptr);
    _exit(result.failed ? 1 : 0);
}

// Reads a finished child's result; a child that died before writing it is a failure too.
soak::SoakResult collect(const Child& child, int status) {
    soak::SoakResult result;
    std::size_t got = 0;
    auto* bytes = reinterpret_cast<char*>(&result);
    while (got < sizeof result) {
        const ssize_t n = read(child.pipe, bytes + got, sizeof result - got);
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    close(child.pipe);
    if (got == sizeof result && WIFEXITED(status) && WEXITSTATUS(status) <= 1) return result;
    result = soak::SoakResult{};
    result.seed = child.seed;
    result.failed = true;
    if (WIFSIGNALED(status))
        std::snprintf(result.message, sizeof result.message, "seed %u: the run died of signal %d",
                      child.seed, WTERMSIG(status));
    else
        std::snprintf(result.message, sizeof result.message,
                      "seed %u: the run ended with status %d", child.seed,
                      WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    return result;
}

void printResult(const soak::SoakResult& r) {
    if (r.failed) {
        std::printf("FAIL %s\n", r.message);
    } else {
        std::printf("ok   seed %u: %lld frames (%.0f s), %ld trips, longest trip %lld frames "
                    "(%.1f s), longest stop %lld frames, %ld cycles of %.3f to %.3f s\n",
                    r.seed, static_cast<long long>(r.framesRun), seconds(r.simulated), r.trips,
                    static_cast<long long>(r.longestTripFrames), seconds(r.longestTrip),
                    static_cast<long long>(r.longestStopFrames), r.cycles, seconds(r.shortestCycle),
                    seconds(r.longestCycle));
    }
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    CLI::App app{
        "Runs the crossing headless for many seeds and checks every frame: lane counters, "
        "stray pixels, trip times, stops and the signal cycle. On a failure it names the "
        "seed and frame and writes the screen (PNG) and the last frames of the trace (CSV)."};
    std::uint32_t firstSeed = 1;
    int seeds = 4;
    int jobs = 0;
    soak::SoakOptions options;
    double tripSeconds = static_cast<double>(soak::defaultTripLimit().count()) / 1e6;
    app.add_option("--first-seed", firstSeed, "First seed (the virtual clock's start in seconds)");
    app.add_option("--seeds", seeds, "Number of consecutive seeds")->check(CLI::PositiveNumber);
    app.add_option("--frames", options.frames, "Frames per seed")->check(CLI::PositiveNumber);
    app.add_option("--jobs", jobs, "Seeds run at the same time (default: all, at most 8)")
        ->check(CLI::NonNegativeNumber);
    app.add_option("--screen-every", options.screenEvery, "Frames between screen checks")
        ->check(CLI::PositiveNumber);
    app.add_option("--trace-frames", options.traceFrames, "Frames of trace written on a failure")
        ->check(CLI::PositiveNumber);
    app.add_option("--trip-limit", tripSeconds, "Longest trip allowed, in simulated seconds")
        ->check(CLI::PositiveNumber);
    app.add_option("--out", options.outDir, "Folder for failure screens and traces");
    CLI11_PARSE(app, argc, argv);
    options.limits.trip = platform::Micros(static_cast<std::int64_t>(tripSeconds * 1e6));
    if (jobs == 0) jobs = std::min(seeds, 8);

    std::map<pid_t, Child> running;
    soak::SoakResult total;
    int failures = 0;
    const auto reap = [&] {
        int status = 0;
        const pid_t pid = wait(&status);
        if (pid < 0) return;
        const auto it = running.find(pid);
        if (it == running.end()) return;
        const soak::SoakResult r = collect(it->second, status);
        running.erase(it);
        printResult(r);
        if (r.failed) ++failures;
        total.framesRun += r.framesRun;
        total.trips += r.trips;
        total.longestTripFrames = std::max(total.longestTripFrames, r.longestTripFrames);
        total.longestTrip = std::max(total.longestTrip, r.longestTrip);
        total.longestStopFrames = std::max(total.longestStopFrames, r.longestStopFrames);
        total.cycles += r.cycles;
        if (r.cycles > 0) {
            if (total.shortestCycle.count() == 0 || r.shortestCycle < total.shortestCycle)
                total.shortestCycle = r.shortestCycle;
            total.longestCycle = std::max(total.longestCycle, r.longestCycle);
        }
        total.longestFrame = std::max(total.longestFrame, r.longestFrame);
    };

    std::fflush(nullptr);
    for (int i = 0; i < seeds; ++i) {
        while (static_cast<int>(running.size()) >= jobs)
            reap();
        soak::SoakOptions seedOptions = options;
        seedOptions.seed = firstSeed + static_cast<std::uint32_t>(i);
        int fds[2];
        if (pipe(fds) != 0) {
            std::perror("pipe");
            return 2;
        }
        const pid_t pid = fork();
        if (pid < 0) {
            std::perror("fork");
            return 2;
        }
        if (pid == 0) {
            close(fds[0]);
            runChild(seedOptions, fds[1]);
        }
        close(fds[1]);
        running[pid] = Child{seedOptions.seed, fds[0]};
    }
    while (!running.empty())
        reap();

    std::printf(
        "%s: %d seeds from %u, %lld frames in all, %ld trips, longest trip %lld frames "
        "(%.1f s simulated), longest stop %lld frames, %ld signal cycles of %.3f to %.3f s, "
        "longest frame %.2f ms; %d failed\n",
        failures == 0 ? "PASS" : "FAIL", seeds, firstSeed, static_cast<long long>(total.framesRun),
        total.trips, static_cast<long long>(total.longestTripFrames), seconds(total.longestTrip),
        static_cast<long long>(total.longestStopFrames), total.cycles, seconds(total.shortestCycle),
        seconds(total.longestCycle), static_cast<double>(total.longestFrame.count()) / 1e3,
        failures);
    return failures == 0 ? 0 : 1;
}
