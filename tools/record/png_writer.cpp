/*
 * Turns palette indices into a PNG held wholly in memory, then hands the bytes to an Output.
 * encodePng() does the encoding and knows nothing of files; writePng() passes its result to an
 * output that the caller opens and commits, while savePng() runs a whole add, open, write and
 * commit cycle of its own. An encoder failure leaves the first two as std::runtime_error and
 * savePng() as FileError.
 */
#include "png_writer.h"

#include "platform/palette.h"

#include <png.h>

#include <array>
#include <stdexcept>
#include <string>

namespace recording {

std::vector<std::uint8_t> encodePng(std::span<const std::uint8_t> indices, int width, int height) {
    // libpng takes the colormap as flat r, g, b bytes: entry 5 fills bytes 15, 16 and 17.
    std::array<png_byte, 3 * platform::egaPalette.size()> colormap{};
    for (std::size_t i = 0; i < platform::egaPalette.size(); ++i) {
        colormap[3 * i] = platform::egaPalette[i].r;
        colormap[3 * i + 1] = platform::egaPalette[i].g;
        colormap[3 * i + 2] = platform::egaPalette[i].b;
    }
    // libpng reads the pixels through a bare pointer, so a short span would be read past its end.
    // The casts come before the product, which therefore isn't computed in int.
    if (indices.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
        throw std::logic_error("encodePng: the indices do not fill the image");
    // The simplified API keeps libpng's longjmp error handling inside libpng; with 16
    // colormap entries it writes a 4-bit palette image. Encoded in memory (kilobytes), so
    // that writing it is the output's business and its errors the output's.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGB_COLORMAP;
    image.colormap_entries = static_cast<png_uint_32>(platform::egaPalette.size());
    png_alloc_size_t size = 0;
    std::vector<std::uint8_t> encoded;
    // This pass only measures; the next one fills the buffer and sets size again to the bytes
    // written. The stride equals the width: one byte a pixel, no padding between rows.
    int ok =
        png_image_write_get_memory_size(image, size, 0, indices.data(), width, colormap.data());
    if (ok != 0) {
        encoded.resize(size);
        ok = png_image_write_to_memory(&image, encoded.data(), &size, 0, indices.data(), width,
                                       colormap.data());
    }
    const std::string message = image.message;
    png_image_free(&image);
    if (ok == 0) throw std::runtime_error("PNG encoder: " + message);
    encoded.resize(size);
    return encoded;
}

void writePng(Output& out, const platform::Screen& screen) {
    out.write(encodePng(screen.pixels, platform::screenWidth, platform::screenHeight));
}

void savePng(const std::string& option, const std::string& path,
             std::span<const std::uint8_t> indices, int width, int height) {
    Outputs outputs;
    Output& out = outputs.add(option, path);
    outputs.open();
    // FileError is a runtime_error too, so it has to be caught first, or a refused write would be
    // wrapped a second time. Leaving by an exception skips commit(), and the destructor of outputs
    // removes the temporary.
    try {
        out.write(encodePng(indices, width, height));
    } catch (const FileError&) {
        throw;
    } catch (const std::runtime_error& e) {
        throw FileError(out.shownName(), e.what());
    }
    outputs.commit();
}

void savePng(const std::string& path, const platform::Screen& screen) {
    savePng("", path, screen.pixels, platform::screenWidth, platform::screenHeight);
}

} // namespace recording
