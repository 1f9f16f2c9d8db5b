/*
 * Turns one sequence of cairo drawing calls into PNG or SVG bytes. The constructor picks the
 * surface for the format and paints it white, callers draw through the context, and write() hands
 * the result to a sink. PNG is encoded straight into the sink, while SVG collects in svg_ and goes
 * out in one call, once its surface is finished and its ids are renumbered. cairo keeps an error
 * in its context or surface instead of throwing, so failures become exceptions only where check()
 * looks at the status.
 */
#include "figure.h"

#include <cairo-svg.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>

namespace plots {

namespace {

void check(cairo_status_t status, const char* what) {
    if (status != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error(std::string("cairo ") + what + ": " +
                                 cairo_status_to_string(status));
}

// The closure is the caller's ByteSink. A false from it becomes a cairo write error, which write()
// gets back as the status of the PNG call and throws.
cairo_status_t writeTo(void* closure, const unsigned char* data, unsigned int length) {
    return (*static_cast<const ByteSink*>(closure))(data, length) ? CAIRO_STATUS_SUCCESS
                                                                  : CAIRO_STATUS_WRITE_ERROR;
}

cairo_status_t appendTo(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// cairo names groups after its surfaces' serial numbers, which count every surface the
// process has made: number them by first appearance instead, so that a picture's bytes do
// not depend on what was drawn before it.
std::string renumberSurfaces(const std::string& svg) {
    // With serials 12, 15 and 12 in the text, the output has surface1, surface2 and surface1, so
    // references still match their definitions.
    static constexpr std::string_view prefix = "surface";
    std::map<std::string, int, std::less<>> numbers;
    std::string out;
    out.reserve(svg.size());
    std::size_t at = 0;
    for (std::size_t found; (found = svg.find(prefix, at)) != std::string::npos;) {
        std::size_t end = found + prefix.size();
        while (end < svg.size() && std::isdigit(static_cast<unsigned char>(svg[end])))
            ++end;
        out.append(svg, at, end == found + prefix.size() ? end - at : found + prefix.size() - at);
        if (end > found + prefix.size()) {
            const std::string serial =
                svg.substr(found + prefix.size(), end - found - prefix.size());
            // The size is read before the insertion, so the first serial gets 1; a serial seen
            // before keeps its number.
            const auto [entry, added] =
                numbers.try_emplace(serial, static_cast<int>(numbers.size()) + 1);
            out += std::to_string(entry->second);
        }
        at = end;
    }
    out.append(svg, at);
    return out;
}

// cairo and fontconfig keep fonts and caches for the life of the process; give them back at
// its end, when no figure is left, so that leak checkers see what the program itself keeps.
void releaseCachesAtExit() {
    static std::once_flag once;
    std::call_once(once, [] {
        std::atexit([] {
            cairo_debug_reset_static_data();
            FcFini();
        });
    });
}

} // namespace

// The extension includes its dot and is empty for a bare "png", which therefore gives nullopt.
std::optional<Format> formatOf(const std::filesystem::path& path) {
    std::string extension = path.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension == ".png") return Format::png;
    if (extension == ".svg") return Format::svg;
    return std::nullopt;
}

Figure::Figure(Format format, int width, int height)
    : format_(format), width_(width), height_(height) {
    releaseCachesAtExit();
    if (format == Format::png) {
        surface_ = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    } else {
        // The surface keeps the address of svg_, so the figure has to stay where it was built.
        surface_ = cairo_svg_surface_create_for_stream(appendTo, &svg_, width, height);
        cairo_svg_surface_restrict_to_version(surface_, CAIRO_SVG_VERSION_1_1);
        cairo_svg_surface_set_document_unit(surface_, CAIRO_SVG_UNIT_PX);
    }
    cr_ = cairo_create(surface_);
    const cairo_status_t status = cairo_status(cr_);
    if (status != CAIRO_STATUS_SUCCESS) {
        // The destructor does not run when a constructor throws, so both objects are released here
        // first.
        cairo_destroy(cr_);
        cairo_surface_destroy(surface_);
        check(status, "surface");
    }
    cairo_set_source_rgb(cr_, 1, 1, 1);
    cairo_paint(cr_);
}

Figure::~Figure() {
    // Destroying an unfinished SVG surface can still append to svg_, which outlives this body.
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
}

void Figure::write(const ByteSink& out) {
    check(cairo_status(cr_), "drawing");
    if (format_ == Format::png) {
        cairo_surface_flush(surface_);
        check(cairo_surface_write_to_png_stream(surface_, writeTo, const_cast<ByteSink*>(&out)),
              "PNG");
        return;
    }
    // The document in svg_ is complete only after the surface is finished.
    cairo_surface_finish(surface_);
    check(cairo_surface_status(surface_), "SVG");
    const std::string renumbered = renumberSurfaces(svg_);
    if (!out(reinterpret_cast<const unsigned char*>(renumbered.data()), renumbered.size()))
        check(CAIRO_STATUS_WRITE_ERROR, "SVG");
}

} // namespace plots
