#pragma once

#include <CLI/CLI.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The command-line rules of the tools: numbers in plain decimal only (CLI11's own conversion
// would read 010 as octal 8, and take 1e3, nan and hex), a range said in the message, and
// one line naming the fault followed by the usage, status 2.
namespace command_line {

constexpr int usageError = 2;

// A whole number in decimal, optionally negative; nothing else (no sign +, no spaces).
std::optional<std::int64_t> decimal(std::string_view text);
CLI::Validator wholeNumber(std::int64_t min, std::int64_t max);

// Seconds in decimal with at most six decimals ("125", "0.5"), exactly in microseconds.
std::optional<std::int64_t> microseconds(std::string_view text);
CLI::Validator seconds(std::int64_t minMicros, std::int64_t maxMicros);

CLI::Validator fileName(); // any text but the empty one

// Parses the command line. --help and --version print to standard output and give status 0;
// a usage error (also an option whose value is missing, where CLI11 would take the next
// option as its value) is reported as by usageFailure(). Returns the status to end with, or
// nothing when the program goes on.
std::optional<int> parse(CLI::App& app, int argc, char** argv);

// "PROGRAM: message" and the usage on standard error; returns usageError.
int usageFailure(const CLI::App& app, const std::string& message);

} // namespace command_line
