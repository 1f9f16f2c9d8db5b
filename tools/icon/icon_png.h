#pragma once

#include "icon_image.h"

#include <filesystem>

namespace icon {

// Writes the image as an indexed PNG in the EGA palette, into a file that appears only when
// complete. Throws recording::FileError.
void savePng(const std::filesystem::path& path, const IndexedImage& image);

} // namespace icon
