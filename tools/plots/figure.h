#pragma once

#include <cairo.h>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace plots {

enum class Format { png, svg };

// Where a picture's bytes go; false when they could not be written.
using ByteSink = std::function<bool(const unsigned char* data, std::size_t size)>;

// The format a file name asks for by its extension (.png or .svg, in any case).
std::optional<Format> formatOf(const std::filesystem::path& path);

// A picture of width x height pixels being drawn, on a white page: on an image surface for
// PNG, on an SVG surface that writes into memory for SVG, so both come from the same drawing
// calls. Neither carries a date or anything else that varies between runs.
class Figure {
public:
    Figure(Format format, int width, int height);
    Figure(const Figure&) = delete;
    Figure& operator=(const Figure&) = delete;
    ~Figure();

    // The drawing context; owned by the figure.
    cairo_t* cr() const { return cr_; }
    Format format() const { return format_; }
    int width() const { return width_; }
    int height() const { return height_; }

    // Writes the picture: an 8-bit RGB PNG, or an SVG 1.1 document in pixel units; an SVG
    // figure is finished by it and takes no more drawing. Throws std::runtime_error when cairo
    // fails or the sink refuses the bytes.
    void write(const ByteSink& out);

private:
    Format format_;
    int width_;
    int height_;
    std::string svg_; // the SVG document as cairo writes it
    cairo_surface_t* surface_ = nullptr;
    cairo_t* cr_ = nullptr;
};

} // namespace plots
