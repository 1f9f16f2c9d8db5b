/*
 * Hands the image to the recording PNG writer, with its side as both width and height.
 */
#include "icon_png.h"

#include "record/png_writer.h"

namespace icon {

void savePng(const std::filesystem::path& path, const IndexedImage& image) {
    recording::savePng("--png", path.string(), image.pixels, image.side, image.side);
}

} // namespace icon
