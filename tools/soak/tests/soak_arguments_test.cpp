// crossing-soak's command line, run as the program: the recorder's number rules and status 2
// for a usage error.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct SoakRun {
    int status = -1;
    std::string out, err;
};

// A file that is missing or empty gives an empty string, not an error.
std::string readText(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs the program through the shell, which splits args into words, so one string may hold several
// options. The process id keeps test processes that run at the same time out of each other's
// directory, and the output is read back before the directory is removed.
SoakRun soak(const std::string& args) {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("crossing-soak-arguments-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string command = "'" CROSSING_SOAK_PROGRAM "' --out '" + dir.string() + "' " + args +
                                " >'" + (dir / "out").string() + "' 2>'" + (dir / "err").string() +
                                "' </dev/null";
    const int raw = std::system(command.c_str());
    // A status of -1 means the shell did not exit normally, so it matches no expected status.
    SoakRun r{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, readText(dir / "out"), readText(dir / "err")};
    std::filesystem::remove_all(dir);
    return r;
}

TEST(SoakArguments, BadValuesAreUsageErrors) {
    struct Case {
        const char* args;
        const char* error;
    };
    const std::vector<Case> cases = {
        {"--trip-limit 1e13", "'1e13' is not a number of seconds"},
        {"--trip-limit nan", "'nan' is not a number of seconds"},
        {"--trip-limit 0", "'0' is not a number of seconds"},
        {"--seeds abc", "'abc' is not a whole number from 1 to 4294967296"},
        {"--frames -1", "'-1' is not a whole number"},
        {"--first-seed 4294967295 --seeds 2",
         "--first-seed 4294967295 and --seeds 2 go past seed 4294967295"},
        {"--jobs", "--jobs needs a value"},
    };
    for (const Case& c : cases) {
        const SoakRun r = soak(c.args);
        EXPECT_EQ(r.status, 2) << c.args;
        EXPECT_EQ(r.out, "") << c.args;
        // The message must come on the first line, with the program's name at its very start:
        // rfind from position 0 matches nowhere else.
        const std::string first = r.err.substr(0, r.err.find('\n'));
        EXPECT_EQ(first.rfind("crossing-soak: ", 0), 0u) << r.err;
        EXPECT_NE(first.find(c.error), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("\nUsage: crossing-soak [OPTIONS]"), std::string::npos) << r.err;
    }
}

// 010 has to mean 10 frames, not octal 8. 4294967295 is the largest 32-bit seed, so a run of one
// seed ends exactly there, while the two seeds in the case above go past it.
TEST(SoakArguments, DecimalNumbersAndTheLastSeed) {
    const SoakRun r = soak("--first-seed 4294967295 --seeds 1 --frames 010 --trip-limit 0.5");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("ok   seed 4294967295: 10 frames"), std::string::npos) << r.out;
}

} // namespace
