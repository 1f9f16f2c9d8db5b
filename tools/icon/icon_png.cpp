#include "icon_png.h"

#include "platform/palette.h"
#include "record/atomic_file.h"

#include <png.h>

#include <array>
#include <string>

namespace icon {

void savePng(const std::filesystem::path& path, const IndexedImage& image) {
    std::array<png_byte, 3 * platform::egaPalette.size()> colormap{};
    for (std::size_t i = 0; i < platform::egaPalette.size(); ++i) {
        colormap[3 * i] = platform::egaPalette[i].r;
        colormap[3 * i + 1] = platform::egaPalette[i].g;
        colormap[3 * i + 2] = platform::egaPalette[i].b;
    }
    recording::AtomicFile file(path);
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.side);
    png.height = static_cast<png_uint_32>(image.side);
    png.format = PNG_FORMAT_RGB_COLORMAP;
    png.colormap_entries = static_cast<png_uint_32>(platform::egaPalette.size());
    const int ok = png_image_write_to_stdio(&png, file.stream(), 0, image.pixels.data(), image.side,
                                            colormap.data());
    const std::string message = png.message;
    png_image_free(&png);
    if (ok == 0) throw recording::FileError(path, "PNG encoder: " + message);
    file.commit();
}

} // namespace icon
