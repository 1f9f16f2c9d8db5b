#pragma once

// The fixture of the recorder's end-to-end tests: a fresh folder per test and the program run
// in a process of its own (the system's globals outlive one run).

#include "support/decoders.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

struct Result {
    int status = -1;
    std::string out;
    std::string err;
};

// A fresh folder per test, removed afterwards unless a test left a picture in it to look at.
class RecordTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "." + info->name();
        for (char& c : name)
            if (c == '/') c = '_';
        dir_ = std::filesystem::temp_directory_path() /
               ("crossing-record-tests-" + std::to_string(::getpid())) / name;
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override {
        if (keep_) return;
        std::filesystem::remove_all(dir_);
        std::error_code notEmpty;
        std::filesystem::remove(dir_.parent_path(), notEmpty);
    }

    std::filesystem::path file(const std::string& name) const { return dir_ / name; }
    const std::filesystem::path& dir() const { return dir_; }

    // Runs crossing-record with `args` (none of which may hold a single quote); standard
    // output is kept in `out` unless `redirect` sends it elsewhere (">/dev/full").
    Result run(const std::vector<std::string>& args, const std::string& redirect = "") const {
        std::string command = "'" CROSSING_RECORD_PROGRAM "'";
        for (const std::string& a : args)
            command += " '" + a + "'";
        const std::filesystem::path out = dir_ / ".stdout", err = dir_ / ".stderr";
        command += (redirect.empty() ? " >'" + out.string() + "'" : " " + redirect) + " 2>'" +
                   err.string() + "' </dev/null";
        const int raw = std::system(command.c_str());
        Result r;
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        r.out = readText(out);
        r.err = readText(err);
        std::filesystem::remove(out);
        std::filesystem::remove(err);
        return r;
    }

    // Every file in the test folder, for checking that nothing was left behind.
    std::vector<std::string> listing() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dir_))
            names.push_back(std::filesystem::relative(entry.path(), dir_).string());
        return names;
    }

    void keepFolder() { keep_ = true; }

private:
    std::filesystem::path dir_;
    bool keep_ = false;
};

} // namespace testing_support
