#pragma once

#include "platform/screen.h"

#include <cstdio>
#include <filesystem>

namespace recording {

// Writes the screen as a 640 x 480 indexed PNG, 4 bits a pixel, in the EGA palette.
// Throws std::runtime_error when the encoder fails; write errors on `out` are left on the
// stream (AtomicFile::commit reports them).
void writePng(std::FILE* out, const platform::Screen& screen);

// The same into a file that appears only when complete. Throws FileError.
void savePng(const std::filesystem::path& path, const platform::Screen& screen);

} // namespace recording
