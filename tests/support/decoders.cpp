/*
 * Reads image files and CSV text back into plain values that tests can compare. PNGs take two
 * routes: decodePng keeps the stored palette indexes, while decodeRgbPng has libpng convert to
 * RGB. decodeGif builds each frame on one running canvas, so a frame holds the full picture at
 * that moment. The three image decoders return nullopt when the file cannot be opened or decoded.
 */
#include "support/decoders.h"

#include <gif_lib.h>
#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>

namespace testing_support {

namespace {

// libpng's classic reader, for the chunks themselves: the simplified one may rewrite the
// palette. Its errors longjmp back here, so nothing with a destructor lives in this frame.
bool decodePngInto(std::FILE* f, Png& png) {
    png_structp reader = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(reader);
    // The direct call returns 0 and skips this block; a libpng error jumps back with a nonzero
    // value, and both structs are released here. The caller then drops the partly filled Png.
    if (setjmp(png_jmpbuf(reader))) {
        png_destroy_read_struct(&reader, &info, nullptr);
        return false;
    }
    png_init_io(reader, f);
    png_read_info(reader, info);
    png.width = png_get_image_width(reader, info);
    png.height = png_get_image_height(reader, info);
    png.bitDepth = png_get_bit_depth(reader, info);
    png.colourType = png_get_color_type(reader, info);
    png_set_packing(reader); // one byte a pixel
    // Has to follow png_set_packing, so that the row size queried below is the unpacked one: 640
    // pixels at 4 bits count as 640 bytes, not 320.
    png_read_update_info(reader, info);
    png_colorp entries = nullptr;
    int count = 0;
    // An image without a palette leaves png.palette empty.
    if (png_get_PLTE(reader, info, &entries, &count) != 0)
        for (int i = 0; i < count; ++i)
            png.palette.push_back({entries[i].red, entries[i].green, entries[i].blue});
    // Rows are written straight into the screen, so they are read only when they fit it exactly at
    // one byte a pixel. Otherwise the result is still true, with the header fields and palette
    // filled in but no pixels read.
    if (png.width == platform::screenWidth && png.height == platform::screenHeight &&
        png_get_rowbytes(reader, info) == platform::screenWidth) {
        for (int y = 0; y < platform::screenHeight; ++y)
            png_read_row(reader, png.screen.row(y).data(), nullptr);
        png_read_end(reader, nullptr);
    }
    png_destroy_read_struct(&reader, &info, nullptr);
    return true;
}

} // namespace

// A file that cannot be opened gives an empty string, not an error.
std::string readText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::optional<Png> decodePng(const std::filesystem::path& path) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!f) return std::nullopt;
    // Created here, outside the frame that calls setjmp, so its destructor runs normally whichever
    // way decoding ends.
    auto png = std::make_unique<Png>();
    if (!decodePngInto(f.get(), *png)) return std::nullopt;
    return std::move(*png);
}

std::optional<RgbImage> decodeRgbPng(const std::filesystem::path& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return std::nullopt;
    image.format = PNG_FORMAT_RGB;
    RgbImage out;
    out.width = image.width;
    out.height = image.height;
    out.pixels.resize(static_cast<std::size_t>(image.width) * image.height);
    // A row stride of 0 means tightly packed rows, so the three bytes of pixel (x, y) start at 3 *
    // (y * width + x).
    const int ok = png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr);
    png_image_free(&image);
    if (ok == 0) return std::nullopt;
    return out;
}

std::optional<Gif> decodeGif(const std::filesystem::path& path, Frames keep) {
    int error = 0;
    GifFileType* raw = DGifOpenFileName(path.c_str(), &error);
    if (raw == nullptr) return std::nullopt;
    // Closes the file on every return below, including a failed DGifSlurp.
    std::unique_ptr<GifFileType, void (*)(GifFileType*)> gif(
        raw, [](GifFileType* g) { DGifCloseFile(g, nullptr); });
    if (DGifSlurp(gif.get()) != GIF_OK) return std::nullopt;
    Gif out;
    out.width = gif->SWidth;
    out.height = gif->SHeight;
    if (gif->SColorMap != nullptr)
        for (int i = 0; i < gif->SColorMap->ColorCount; ++i) {
            const GifColorType c = gif->SColorMap->Colors[i];
            out.palette.push_back({c.Red, c.Green, c.Blue});
        }
    // giflib files the extensions before an image with that image.
    if (gif->ImageCount > 0) {
        const SavedImage& first = gif->SavedImages[0];
        // The loop marker spans two consecutive blocks, the name and then its data, so the scan
        // stops one short of the end; with fewer than two blocks it does not run.
        for (int i = 0; i + 1 < first.ExtensionBlockCount; ++i) {
            const ExtensionBlock& b = first.ExtensionBlocks[i];
            const ExtensionBlock& loop = first.ExtensionBlocks[i + 1];
            if (b.Function == APPLICATION_EXT_FUNC_CODE && b.ByteCount == 11 &&
                std::string(reinterpret_cast<const char*>(b.Bytes), 11) == "NETSCAPE2.0" &&
                loop.ByteCount == 3 && loop.Bytes[0] == 1 && loop.Bytes[1] == 0 &&
                loop.Bytes[2] == 0)
                out.loops = true; // sub-block 1, repeat count 0: for ever
        }
    }
    // Declared outside the loop because frames build on each other: pixels that are transparent or
    // outside a frame's rectangle keep what earlier frames drew.
    platform::Screen canvas;
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& image = gif->SavedImages[i];
        GraphicsControlBlock control{};
        // Default for a frame without a graphics control block, which then counts as fully opaque
        // with a delay of 0.
        control.TransparentColor = NO_TRANSPARENT_COLOR;
        DGifSavedExtensionToGCB(gif.get(), i, &control);
        const GifImageDesc& d = image.ImageDesc;
        for (int y = 0; y < d.Height; ++y)
            for (int x = 0; x < d.Width; ++x) {
                // Raster rows are as wide as the frame's own rectangle, not the canvas: with
                // d.Width 3, pixel (1, 2) is at index 7.
                const int p = image.RasterBits[y * d.Width + x];
                if (p != control.TransparentColor &&
                    platform::Screen::contains(d.Left + x, d.Top + y))
                    canvas.at(d.Left + x, d.Top + y) = static_cast<std::uint8_t>(p);
            }
        out.delays.push_back(control.DelayTime);
        // Delays are kept for every frame, so unless all frames are requested, delays can be
        // longer than frames, which then holds just the final canvas.
        if (keep == Frames::all || i + 1 == gif->ImageCount) out.frames.push_back(canvas);
    }
    return out;
}

bool isEgaPalette(const std::vector<platform::Rgb>& palette) {
    // Checked first, since the loop indexes both palettes by the same i.
    if (palette.size() != platform::egaPalette.size()) return false;
    for (std::size_t i = 0; i < palette.size(); ++i) {
        const platform::Rgb a = palette[i], b = platform::egaPalette[i];
        if (a.r != b.r || a.g != b.g || a.b != b.b) return false;
    }
    return true;
}

std::vector<std::vector<std::string>> csvRows(const std::string& text) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::vector<std::string> cells;
        std::istringstream fields(line);
        std::string cell;
        // Splits on every comma, with no quoting: "a,,b" gives three cells, the middle one empty,
        // "a," gives one, and an empty line gives a row without cells.
        while (std::getline(fields, cell, ','))
            cells.push_back(cell);
        rows.push_back(cells);
    }
    return rows;
}

} // namespace testing_support
