#pragma once

// Reading back the videos the recorder writes, with libavformat and libavcodec, as a player
// would: every frame decoded, chosen frames turned back into screens.

#include "platform/screen.h"

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace testing_support {

struct Video {
    std::string container;   // "mp4" / "webm" as libavformat names the format it found
    std::string codec;       // "h264", "vp9"
    std::string pixelFormat; // "yuv420p" ...
    int width = 0, height = 0;
    int rateNum = 0, rateDen = 0; // frames a second as a fraction
    long frames = 0;              // decoded
    int worstError = 0; // of the kept pixels: the largest channel difference from its colour
    std::vector<platform::Screen> kept; // the frames asked for, in frame order
};

// Decodes every frame of the video. Frames whose numbers are in `keep` (counting from 0;
// -1 for the last) are read back as screens at `scale` pixels a screen pixel: the middle of
// each square, converted from limited-range BT.601 and mapped to the nearest palette colour.
// Nothing when the file cannot be read or decoded.
std::optional<Video> decodeVideo(const std::filesystem::path& path, int scale,
                                 const std::set<long>& keep);

} // namespace testing_support
