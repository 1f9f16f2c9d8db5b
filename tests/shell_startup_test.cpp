#include "shell/shell.h"

#include "platform/graphics.h"
#include "platform/headless_rig.h"
#include "platform/platform.h"
#include "platform/random.h"
#include "signals/signals.h"
#include "support/car_fixture.h"
#include "support/headless_fixture.h"
#include "support/lamps.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace {

using testing_support::queuedCars;

// State at the boundary before the first frame of a run that a waiting key ends at once.
struct FirstBoundary {
    std::vector<biili> cars;
    bool lampsPhase1 = false;
    std::string lampsWhy;
    bool thinSolidLine = false;
};

FirstBoundary startUp(std::time_t seconds) {
    auto rig = platform::installHeadless(seconds);
    resetSystemState();
    FirstBoundary seen;
    platform::setFrameObserver([&] {
        const auto& screen = platform::screen();
        auto one = testing_support::axisShows(screen, 1, 2, -1, -1);
        auto two = testing_support::axisShows(screen, 2, -1, -1, 2);
        seen.lampsPhase1 = one && two;
        seen.lampsWhy = std::string(one.message()) + std::string(two.message());
        seen.cars.assign(loopView().cars.begin(), loopView().cars.end());
        // The outline style start-up leaves: thin and solid (drawn in an empty corner).
        setcolor(WHITE);
        line(0, 100, 20, 100);
        bool ok = true;
        for (int x = 0; x <= 20; ++x)
            ok = ok && getpixel(x, 100) == WHITE && getpixel(x, 99) == BLACK &&
                 getpixel(x, 101) == BLACK;
        seen.thinSolidLine = ok;
    });
    rig.display.pressKey();
    EXPECT_EQ(crossingMain(), 0);
    return seen;
}

TEST(StartUp, SignalsInPhaseOneAndThirtyCarsAdmittedAndWaiting) {
    const FirstBoundary seen = startUp(5000);
    EXPECT_EQ(time1, 5000);
    EXPECT_EQ(west_to_north, 2);
    EXPECT_EQ(south_to_east, 2);
    for (const int group : {west_to_east, west_to_south, south_to_west, south_to_north})
        EXPECT_EQ(group, -1);
    EXPECT_TRUE(seen.lampsPhase1) << seen.lampsWhy;
    EXPECT_TRUE(seen.thinSolidLine);
    EXPECT_EQ(queuedCars(), 30);
    ASSERT_EQ(seen.cars.size(), static_cast<std::size_t>(maxCars));
    for (const biili& car : seen.cars) {
        EXPECT_GE(car.eta, 10);
        EXPECT_LE(car.eta, 2009);
        EXPECT_GE(car.vari, 1);
        EXPECT_LE(car.vari, 13);
        EXPECT_NE(car.dir1, car.dir2);
    }
}

// The generator is seeded with the low 16 bits of the clock reading: readings that differ
// only above them give the same cars, and the first car's draws are the generator's first.
TEST(StartUp, SeededFromTheLow16BitsOfTheClock) {
    constexpr std::time_t reading = 0x6553F1A7;
    const auto a = startUp(reading);
    const auto b = startUp(reading + 0x70000);
    const auto c = startUp(reading + 1);
    ASSERT_EQ(a.cars.size(), b.cars.size());
    const auto same = [](const std::vector<biili>& x, const std::vector<biili>& y) {
        for (std::size_t i = 0; i < x.size(); ++i)
            if (std::memcmp(&x[i], &y[i], sizeof(biili)) != 0) return false;
        return !x.empty();
    };
    EXPECT_TRUE(same(a.cars, b.cars));
    EXPECT_FALSE(same(a.cars, c.cars));

    platform::Lcg generator;
    generator.seed(reading & 0xFFFF);
    const int dir1 = generator.next() * 4 / 32768 + 1;
    generator.next(); // dir2, which a left-turn lane rewrites
    const int vari = generator.next() * 13 / 32768 + 1;
    const int eta = generator.next() * 2000 / 32768 + 10;
    EXPECT_EQ(a.cars[0].dir1, dir1);
    EXPECT_EQ(a.cars[0].vari, vari);
    EXPECT_EQ(a.cars[0].eta, eta);
}

// The real program where no display can be opened.
struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
    std::string leftInInput;
};

enum class Input { devNull, pipe };

Outcome runWithoutDisplay(Input input, std::string_view bytes) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string_view v(*e);
        // Without XDG_RUNTIME_DIR, as on a bare console or in CI, libwayland would complain.
        if (v.starts_with("DISPLAY=") || v.starts_with("WAYLAND_DISPLAY=") ||
            v.starts_with("SDL_VIDEODRIVER=") || v.starts_with("XDG_RUNTIME_DIR="))
            continue;
        env.emplace_back(v);
    }
    std::vector<char*> envp;
    for (auto& s : env)
        envp.push_back(s.data());
    envp.push_back(nullptr);
    std::string program = CROSSING_PROGRAM;
    std::array<char*, 2> argv{program.data(), nullptr};

    std::array<int, 2> out{}, in{-1, -1};
    if (pipe(out.data()) != 0) return {};
    if (input == Input::pipe && pipe(in.data()) != 0) return {};
    const int devNull = open("/dev/null", O_RDONLY);
    std::FILE* err = std::tmpfile();
    if (err == nullptr) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(input == Input::pipe ? in[0] : devNull, STDIN_FILENO);
        dup2(out[1], STDOUT_FILENO);
        dup2(fileno(err), STDERR_FILENO);
        for (int fd : {out[0], out[1], in[0], in[1], devNull})
            if (fd >= 0) close(fd);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    close(devNull);
    close(out[1]);
    if (input == Input::pipe) {
        // The write end stays open: the program must not wait for more than one byte.
        if (write(in[1], bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
            ADD_FAILURE();
    }
    Outcome result;
    // A guard against a program that hangs, not a measurement.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    std::array<char, 256> buffer{};
    for (;;) {
        pollfd p{out[0], POLLIN, 0};
        if (poll(&p, 1, 100) > 0) {
            const ssize_t n = read(out[0], buffer.data(), buffer.size());
            if (n <= 0) break;
            result.out.append(buffer.data(), static_cast<std::size_t>(n));
        } else if (std::chrono::steady_clock::now() > giveUp) {
            kill(pid, SIGKILL);
            ADD_FAILURE() << "the program did not end";
            break;
        }
    }
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::rewind(err);
    for (int c = 0; (c = std::fgetc(err)) != EOF;)
        result.err.push_back(static_cast<char>(c));
    std::fclose(err);
    if (input == Input::pipe) {
        close(in[1]);
        ssize_t n = 0;
        while ((n = read(in[0], buffer.data(), buffer.size())) > 0)
            result.leftInInput.append(buffer.data(), static_cast<std::size_t>(n));
        close(in[0]);
    }
    return result;
}

constexpr std::string_view failureText =
    "Graffat ei toimi...\nGraphics hardware not detected\nPaina jotain!";

// The original's texts on standard output, exactly; on standard error one line of ours in
// English, saying what to set, and nothing from the libraries beneath.
TEST(StartUpFailure, ProgramWithoutDisplayEndsAtEndOfInput) {
    const Outcome o = runWithoutDisplay(Input::devNull, "");
    EXPECT_EQ(o.out, failureText);
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.err.rfind("crossing: no display could be opened (", 0), 0u) << o.err;
    EXPECT_NE(o.err.find("set DISPLAY (X11) or WAYLAND_DISPLAY (Wayland)\n"), std::string::npos)
        << o.err;
    EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
}

TEST(StartUpFailure, ProgramWithoutDisplayTakesOneKey) {
    const Outcome o = runWithoutDisplay(Input::pipe, "xy");
    EXPECT_EQ(o.out, failureText);
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.leftInInput, "y") << "one key taken";
}

} // namespace
