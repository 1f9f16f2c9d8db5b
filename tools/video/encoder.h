#pragma once

#include "platform/screen.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>

namespace video {

enum class Container { mp4, webm };

// The container a file name asks for by its extension (.mp4 or .webm, in any case).
std::optional<Container> containerOf(const std::filesystem::path& path);

inline constexpr int framesPerSecond = 60;

// Encodes screens into a video of 60 frames a second, each screen pixel a square of
// scale x scale pixels. The sixteen colours survive: MP4 holds H.264 and WebM VP9, both
// lossless, in 4:2:0 for even scales (each screen pixel then covers whole chroma samples)
// and 4:4:4 for odd ones. The same screens give the same bytes.
class Encoder {
public:
    // Writes the container's header to `out`, which must stay open until finish(). Throws
    // std::runtime_error when the codec or the muxer fails.
    Encoder(std::FILE* out, Container container, int scale);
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
