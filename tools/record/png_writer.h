#pragma once

#include "output.h"

#include "platform/screen.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace recording {

// An indexed PNG of `width` x `height` palette indices (row by row) in the EGA palette,
// 4 bits a pixel. Throws std::runtime_error when the encoder fails.
std::vector<std::uint8_t> encodePng(std::span<const std::uint8_t> indices, int width, int height);

// Writes the screen as a 640 x 480 PNG as above. Throws FileError when a write fails,
// std::runtime_error when the encoder does.
void writePng(Output& out, const platform::Screen& screen);

// An image as above into a file of its own that appears only when complete; `option` names
// it in messages. Throws FileError.
void savePng(const std::string& option, const std::string& path,
             std::span<const std::uint8_t> indices, int width, int height);
void savePng(const std::string& path, const platform::Screen& screen);

} // namespace recording
