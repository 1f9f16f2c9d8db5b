// crossing-soak: runs the program headless for many seeds and frames and checks every frame.
// Each seed runs in a child process of its own: the system keeps its state in globals (lane
// counters, signal groups, the platform context), so seeds run side by side only in separate
// processes, and a crash in one seed is reported against that seed while the others go on.

#include "soak_run.h"

#include "command_line/command_line.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <string>

namespace {

constexpr int cannotRun = 3; // the runs could not be started: no pipe or process

// What the parent keeps of a running child: the read end of its pipe, and the seed, to name it if
// no result arrives.
struct Child {
    std::uint32_t seed = 0;
    int pipe = -1;
};

double seconds(platform::Micros t) { return static_cast<double>(t.count()) / 1e6; }

// Sends the result as the raw bytes of the struct, which the parent can read back because the
// child is a fork of the same program. SoakResult must therefore hold its data in itself, as
// message does, and no pointers.
[[noreturn]] void runChild(const soak::SoakOptions& options, int out) {
    const soak::SoakResult result = soak::soakSeed(options);
    const auto* bytes = reinterpret_cast<const char*>(&result);
    std::size_t left = sizeof result;
    while (left > 0) {
        const ssize_t n = write(out, bytes, left);
        // Any status above 1 makes collect discard the result, so 3 marks a broken write.
        if (n <= 0) _exit(3);
        bytes += n;
        left -= static_cast<std::size_t>(n);
    }
    // _exit does not flush stdio, so anything still buffered in the child has to be written out
    // first.
    std::fflush(nullptr);
    _exit(result.failed ? 1 : 0);
}

// Reads a finished child's result; a child that died before writing it is a failure too.
soak::SoakResult collect(const Child& child, int status) {
    // This runs after wait has returned the child, so the whole struct must fit in the pipe's
    // buffer. With a larger one the child would block in write and never end.
    soak::SoakResult result;
    std::size_t got = 0;
    auto* bytes = reinterpret_cast<char*>(&result);
    while (got < sizeof result) {
        const ssize_t n = read(child.pipe, bytes + got, sizeof result - got);
        // Zero means the pipe ended early: the child died before it had written everything.
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    close(child.pipe);
    // Status 1 is accepted along with 0: it means the checks failed but the result, with its
    // message, is complete.
    if (got == sizeof result && WIFEXITED(status) && WEXITSTATUS(status) <= 1) return result;
    // A partial read may have overwritten some fields, so start again from the defaults.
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
    // Flushed at once because a later fork would copy a waiting line into the child, whose own
    // flush would print it a second time.
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    CLI::App app{"Runs the crossing headless for many seeds and checks every frame: lane counters, "
                 "stray pixels, trip times, stops and the signal cycle. On a failure it names the "
                 "seed and frame and writes the screen (PNG) and the last frames of the trace "
                 "(CSV).",
                 "crossing-soak"};
    using command_line::wholeNumber;
    constexpr std::int64_t lastSeed = std::numeric_limits<std::uint32_t>::max();
    constexpr std::int64_t largestInt = std::numeric_limits<int>::max();
    soak::SoakOptions options;
    // The options stay text, starting at their defaults, until parse has validated them; the
    // conversions below can then dereference their results.
    std::string firstSeed = "1", seeds = "4", frames = std::to_string(options.frames), jobs = "0";
    std::string screenEvery = std::to_string(options.screenEvery);
    std::string traceFrames = std::to_string(options.traceFrames);
    // Whole seconds: the default has no fraction.
    std::string tripLimit = std::to_string(soak::defaultTripLimit().count() / 1'000'000);
    std::string outDir = options.outDir.string();
    app.add_option("--first-seed", firstSeed, "First seed (the virtual clock's start in seconds)")
        ->type_name("N")
        ->check(wholeNumber(0, lastSeed))
        ->default_str(firstSeed);
    // Seeds 0 to 4294967295 make 4294967296 in all, hence the + 1. Whether the count fits after
    // the chosen first seed is tested once both are known.
    app.add_option("--seeds", seeds, "Number of consecutive seeds")
        ->type_name("N")
        ->check(wholeNumber(1, lastSeed + 1))
        ->default_str(seeds);
    app.add_option("--frames", frames, "Frames per seed")
        ->type_name("N")
        ->check(wholeNumber(1, std::numeric_limits<std::int64_t>::max()))
        ->default_str(frames);
    app.add_option("--jobs", jobs, "Seeds run at the same time (0: all, at most 8)")
        ->type_name("N")
        ->check(wholeNumber(0, largestInt))
        ->default_str(jobs);
    app.add_option("--screen-every", screenEvery, "Frames between screen checks")
        ->type_name("N")
        ->check(wholeNumber(1, largestInt))
        ->default_str(screenEvery);
    app.add_option("--trace-frames", traceFrames, "Frames of trace written on a failure")
        ->type_name("N")
        ->check(wholeNumber(1, 100'000)) // each frame held is a whole sample
        ->default_str(traceFrames);
    // Dividing and multiplying by a million rounds the upper bound down to a whole number of
    // seconds, 9223372036854.
    app.add_option("--trip-limit", tripLimit, "Longest trip allowed, in simulated seconds")
        ->type_name("S")
        ->check(command_line::seconds(1, std::numeric_limits<std::int64_t>::max() / 1'000'000 *
                                             1'000'000))
        ->default_str(tripLimit);
    app.add_option("--out", outDir, "Folder for failure screens and traces")
        ->type_name("DIR")
        ->check(command_line::fileName())
        ->default_str(outDir);
    if (const auto status = command_line::parse(app, argc, argv)) return *status;
    // The validators have checked every number.
    const auto first = static_cast<std::uint32_t>(*command_line::decimal(firstSeed));
    const std::int64_t count = *command_line::decimal(seeds);
    // The sum is made in 64 bits, so it cannot wrap: first seed 4294967295 with 2 seeds gives
    // 4294967296 and is refused. This also keeps the 32-bit seed sum in the loop below from
    // wrapping.
    if (first + count - 1 > lastSeed)
        return command_line::usageFailure(app, "--first-seed " + firstSeed + " and --seeds " +
                                                   seeds + " go past seed " +
                                                   std::to_string(lastSeed));
    options.frames = *command_line::decimal(frames);
    options.screenEvery = static_cast<int>(*command_line::decimal(screenEvery));
    options.traceFrames = static_cast<int>(*command_line::decimal(traceFrames));
    options.limits.trip = platform::Micros(*command_line::microseconds(tripLimit));
    options.outDir = outDir;
    int parallel = static_cast<int>(*command_line::decimal(jobs));
    // With 0, 3 seeds run 3 at a time and 20 seeds run 8 at a time. A number given by the user is
    // not capped.
    if (parallel == 0) parallel = static_cast<int>(std::min<std::int64_t>(count, 8));

    // Keyed by process id because wait returns children as they finish, so results are printed in
    // that order and not by seed.
    std::map<pid_t, Child> running;
    soak::SoakResult total;
    int failures = 0;
    // Waits for one child to end, prints its result and adds it to the totals. Erasing its entry
    // is what frees a slot for the loop that starts the seeds.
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
        // Failed seeds count here as well, so the totals cover whatever their results report.
        total.framesRun += r.framesRun;
        total.trips += r.trips;
        total.longestTripFrames = std::max(total.longestTripFrames, r.longestTripFrames);
        total.longestTrip = std::max(total.longestTrip, r.longestTrip);
        total.longestStopFrames = std::max(total.longestStopFrames, r.longestStopFrames);
        total.cycles += r.cycles;
        // A seed without a full cycle has no shortest time to offer and must not pull the minimum
        // down. In the total, zero stands for none yet, so the first seed with cycles sets it.
        if (r.cycles > 0) {
            if (total.shortestCycle.count() == 0 || r.shortestCycle < total.shortestCycle)
                total.shortestCycle = r.shortestCycle;
            total.longestCycle = std::max(total.longestCycle, r.longestCycle);
        }
        total.longestFrame = std::max(total.longestFrame, r.longestFrame);
    };

    // Empties the buffers before the first fork, so that no child inherits output and prints it
    // again.
    std::fflush(nullptr);
    for (std::int64_t i = 0; i < count; ++i) {
        // parallel is at least 1 here, so this never waits while no child is running.
        while (static_cast<int>(running.size()) >= parallel)
            reap();
        soak::SoakOptions seedOptions = options;
        seedOptions.seed = first + static_cast<std::uint32_t>(i);
        int fds[2];
        if (pipe(fds) != 0) {
            std::perror("crossing-soak: pipe");
            return cannotRun;
        }
        const pid_t pid = fork();
        if (pid < 0) {
            std::perror("crossing-soak: fork");
            return cannotRun;
        }
        // runChild does not return, so the child never goes on into the parent's loop and forks no
        // children of its own.
        if (pid == 0) {
            close(fds[0]);
            runChild(seedOptions, fds[1]);
        }
        // The parent must give up its write end: while it stayed open, reading from a child that
        // died early would never reach the end of the pipe. Closing it before the next fork also
        // keeps it out of later children.
        close(fds[1]);
        running[pid] = Child{seedOptions.seed, fds[0]};
    }
    // All seeds are started by now; the totals are complete only when the last children have been
    // collected.
    while (!running.empty())
        reap();

    std::printf(
        "%s: %lld seeds from %u, %lld frames in all, %ld trips, longest trip %lld frames "
        "(%.1f s simulated), longest stop %lld frames, %ld signal cycles of %.3f to %.3f s, "
        "longest frame %.2f ms; %d failed\n",
        failures == 0 ? "PASS" : "FAIL", static_cast<long long>(count), first,
        static_cast<long long>(total.framesRun), total.trips,
        static_cast<long long>(total.longestTripFrames), seconds(total.longestTrip),
        static_cast<long long>(total.longestStopFrames), total.cycles, seconds(total.shortestCycle),
        seconds(total.longestCycle), static_cast<double>(total.longestFrame.count()) / 1e3,
        failures);
    // 1 means that at least one seed failed, which keeps it apart from cannotRun.
    return failures == 0 ? 0 : 1;
}
