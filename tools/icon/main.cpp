// crossing-icon: the program's icon, drawn from its own scene. Runs the crossing headless on
// the virtual clock like crossing-record, takes the square around the crossing with its kerb
// corners and signal heads from the last frame, and shrinks it to the icon's size.

#include "icon_image.h"
#include "icon_png.h"

#include "platform/headless_rig.h"
#include "platform/platform.h"
#include "record/output.h"
#include "shell/shell.h"

#include "command_line/command_line.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace {

// The crossing is centred on the screen (kerbs at x 235 and 405, y 165 and 315); the four
// signal heads just outside its corners span x 210 to 432 and y 140 to 342.
constexpr int centreX = 320;
constexpr int centreY = 240;
constexpr int headsSpan = 224;
constexpr int largestSize = 480;

// The smallest square around the centre that holds the signal heads and shrinks to `size` by
// a whole factor, so that every icon pixel stands for the same number of screen pixels. At
// 48 px that is 240 px from (200, 120): blocks of 5 x 5, each lamp (3 x 3, every 5 px from
// x 210 and y 140) whole inside one.
int cropSide(int size) { return size * ((headsSpan + size - 1) / size); }

platform::Screen lastFrame(std::uint32_t seed, long frames) {
    platform::HeadlessRig rig = platform::installHeadless(static_cast<std::time_t>(seed));
    rig.display.pressKeyAfterFrames(frames);
    auto screen = std::make_unique<platform::Screen>();
    long frame = 0;
    platform::setFrameObserver([&] {
        if (frame++ == frames) *screen = platform::screen();
    });
    crossingMain();
    platform::setFrameObserver(nullptr);
    return *screen;
}

} // namespace

int main(int argc, char** argv) {
    CLI::App app("Draws the crossing's icon from its own scene: the square around the crossing\n"
                 "after a seeded headless run, shrunk with hard pixel edges.",
                 "crossing-icon");
    using command_line::wholeNumber;
    std::string seedText = "1", framesText = "1500", sizeText = "256", png;
    app.add_option("--seed", seedText, "Start of the virtual clock in seconds")
        ->type_name("N")
        ->check(wholeNumber(0, 4294967295))
        ->default_str(seedText);
    app.add_option("--frames", framesText, "Frames to run")
        ->type_name("N")
        ->check(wholeNumber(0, 1000000))
        ->default_str(framesText);
    app.add_option("--size", sizeText, "Icon side in pixels")
        ->type_name("PX")
        ->check(wholeNumber(16, largestSize))
        ->default_str(sizeText);
    app.add_option("--png", png, "The icon")
        ->type_name("FILE")
        ->check(command_line::fileName())
        ->required();
    if (const auto status = command_line::parse(app, argc, argv)) return *status;
    // The validators have checked every number.
    const auto seed = static_cast<std::uint32_t>(*command_line::decimal(seedText));
    const auto frames = static_cast<long>(*command_line::decimal(framesText));
    const auto size = static_cast<int>(*command_line::decimal(sizeText));

    const int side = cropSide(size);
    const icon::IndexedImage square =
        icon::crop(lastFrame(seed, frames), centreX - side / 2, centreY - side / 2, side);
    try {
        icon::savePng(png, icon::shrink(square, size));
    } catch (const recording::FileError& e) {
        std::fprintf(stderr, "crossing-icon: cannot write %s: %s\n", e.target().c_str(),
                     e.reason().c_str());
        return 1;
    }
    return 0;
}
