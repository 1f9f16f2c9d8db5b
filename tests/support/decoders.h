#pragma once

// Reading back the files the tools write: PNG and GIF decoded to palette indices with libpng
// and giflib, CSV split into cells, any file as text.

#include "platform/palette.h"
#include "platform/screen.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

// The whole file; empty when it cannot be read.
std::string readText(const std::filesystem::path& path);

// A decoded PNG: its header, its palette and one palette index per pixel.
struct Png {
    unsigned width = 0, height = 0;
    int bitDepth = 0, colourType = 0; // as libpng names them (PNG_COLOR_TYPE_PALETTE ...)
    std::vector<platform::Rgb> palette;
    platform::Screen screen; // valid when 640 x 480
};

// Nothing when the file is missing or not a PNG.
std::optional<Png> decodePng(const std::filesystem::path& path);

// Any PNG as 8-bit RGB (a picture drawn by the tools rather than a screen).
struct RgbImage {
    unsigned width = 0, height = 0;
    std::vector<platform::Rgb> pixels; // row by row from the top left
    platform::Rgb at(unsigned x, unsigned y) const { return pixels[y * width + x]; }
};

// Nothing when the file is missing or not a PNG.
std::optional<RgbImage> decodeRgbPng(const std::filesystem::path& path);

// A GIF decoded frame by frame as a viewer shows it.
struct Gif {
    int width = 0, height = 0;
    std::vector<platform::Rgb> palette;
    bool loops = false;
    std::vector<int> delays;              // hundredths of a second
    std::vector<platform::Screen> frames; // all of them, or only the last
};

enum class Frames { all, last };

// Nothing when the file is missing or not a GIF.
std::optional<Gif> decodeGif(const std::filesystem::path& path, Frames keep);

// The sixteen colours of platform::egaPalette, in its order.
bool isEgaPalette(const std::vector<platform::Rgb>& palette);

// Lines split at every comma; no quoting.
std::vector<std::vector<std::string>> csvRows(const std::string& text);

} // namespace testing_support
