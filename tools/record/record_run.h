#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

// What one recording run makes.
struct RecordOptions {
    std::uint32_t seed = 1; // the virtual clock's start, in seconds
    std::int64_t frames = 3000;
    std::optional<std::filesystem::path> png;
    std::optional<std::filesystem::path> gif;
    int gifEvery = 2;
    std::optional<std::filesystem::path> trace;
    std::optional<std::filesystem::path> summary;
    std::optional<std::filesystem::path> trips;
    std::optional<std::filesystem::path> signals;
    std::optional<std::filesystem::path> queues;
    bool printHash = false;
};

enum class Progress { hidden, shown };

// Runs the program headless on the virtual clock for options.frames frames and writes the
// requested files; each appears only when complete. Throws recording::FileError.
void record(const RecordOptions& options, Progress progress);
