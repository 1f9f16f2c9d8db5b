#include "png_writer.h"

#include "atomic_file.h"
#include "platform/palette.h"

#include <png.h>

#include <array>
#include <stdexcept>
#include <string>

namespace recording {

void writePng(std::FILE* out, const platform::Screen& screen) {
    std::array<png_byte, 3 * platform::egaPalette.size()> colormap{};
    for (std::size_t i = 0; i < platform::egaPalette.size(); ++i) {
        colormap[3 * i] = platform::egaPalette[i].r;
        colormap[3 * i + 1] = platform::egaPalette[i].g;
        colormap[3 * i + 2] = platform::egaPalette[i].b;
    }
    // The simplified API keeps libpng's longjmp error handling inside libpng; with 16
    // colormap entries it writes a 4-bit palette image.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = platform::screenWidth;
    image.height = platform::screenHeight;
    image.format = PNG_FORMAT_RGB_COLORMAP;
    image.colormap_entries = static_cast<png_uint_32>(platform::egaPalette.size());
    const int ok = png_image_write_to_stdio(&image, out, 0, screen.pixels.data(),
                                            platform::screenWidth, colormap.data());
    const std::string message = image.message;
    png_image_free(&image);
    if (ok == 0) throw std::runtime_error("PNG encoder: " + message);
}

void savePng(const std::filesystem::path& path, const platform::Screen& screen) {
    AtomicFile file(path);
    try {
        writePng(file.stream(), screen);
    } catch (const std::runtime_error& e) {
        throw FileError(path, e.what());
    }
    file.commit();
}

} // namespace recording
