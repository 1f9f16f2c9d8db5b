#pragma once

#include "platform/screen.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

namespace video {

enum class Container { mp4, webm };

// The container a file name asks for by its extension (.mp4 or .webm, in any case).
std::optional<Container> containerOf(const std::filesystem::path& path);

inline constexpr int framesPerSecond = 60;

// Where a video's bytes go. `seek` moves the write position as lseek does (SEEK_SET, SEEK_CUR,
// SEEK_END) and returns the new one, or -1; it is empty for an output that cannot go back (a
// pipe, a device): MP4 is then written in fragments, WebM without its index.
struct ByteSink {
    std::function<bool(const std::uint8_t* data, std::size_t size)> write;
    std::function<std::int64_t(std::int64_t offset, int whence)> seek;
};

// Encodes screens into a video of 60 frames a second, each screen pixel a square of
// scale x scale pixels. The sixteen colours survive: WebM holds lossless VP9, MP4 H.264 at
// quantiser 1, one step short of lossless (a pixel comes back within a few levels of its
// colour, where any two colours are 85 apart), in 4:2:0 for even scales (each screen pixel then
// covers whole chroma samples) and 4:4:4 for odd ones. The same screens give the same bytes.
class Encoder {
public:
    // Writes the container's header to `out`, which must take bytes until finish(). Throws
    // std::runtime_error when the codec or the muxer fails or `out` refuses bytes.
    Encoder(ByteSink out, Container container, int scale);
    Encoder(const Encoder&) = delete;
    Encoder& operator=(const Encoder&) = delete;
    ~Encoder();

    // Appends the screen as the next `count` frames.
    void add(const platform::Screen& screen, int count);
    // Flushes the codec and writes the container's index. No frames may follow.
    void finish();

    long frames() const;
    int width() const;
    int height() const;

private:
    struct Codec;
    std::unique_ptr<Codec> codec_;
};

} // namespace video
