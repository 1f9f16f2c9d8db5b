#include "canvas_display.h"

#include "platform/palette.h"

#include <emscripten.h>

#include <array>
#include <cstdint>
#include <vector>

// canvas_library.js
extern "C" {
int crossing_canvas_open();
void crossing_canvas_present(const std::uint32_t* pixels, int width, int height);
void crossing_canvas_close();
int crossing_key_waiting();
int crossing_key_take();
}

namespace platform {

namespace {

constexpr int idleWaitMs = 10;

// Canvas pixels are R, G, B, A bytes: little-endian 0xAABBGGRR.
constexpr std::array<std::uint32_t, 16> canvasPalette = [] {
    std::array<std::uint32_t, 16> table{};
    for (std::size_t i = 0; i < table.size(); ++i) {
        const Rgb c = egaPalette[i];
        table[i] = 0xFF000000u | (std::uint32_t{c.b} << 16) | (std::uint32_t{c.g} << 8) | c.r;
    }
    return table;
}();

// Shows screens on the page's canvas through its own buffer of canvas pixels (1.2 MB).
class CanvasPainter {
public:
    CanvasPainter() : pixels_(static_cast<std::size_t>(screenWidth) * screenHeight) {}

    void paint(const Screen& screen) {
        for (std::size_t i = 0; i < screen.pixels.size(); ++i)
            pixels_[i] = canvasPalette[screen.pixels[i] & 15];
        crossing_canvas_present(pixels_.data(), screenWidth, screenHeight);
    }

private:
    std::vector<std::uint32_t> pixels_;
};

class CanvasDisplay final : public Display {
public:
    bool open() override { return crossing_canvas_open() != 0; }
    void close() override { crossing_canvas_close(); }
    void frameDone(const Screen& screen) override { painter_.paint(screen); }
    bool keyWaiting() override { return crossing_key_waiting() != 0; }
    int takeKey() override {
        int key = crossing_key_take();
        while (key < 0) {
            emscripten_sleep(idleWaitMs); // the page's key events arrive while we sleep
            key = crossing_key_take();
        }
        return key;
    }

private:
    CanvasPainter painter_;
};

} // namespace

std::unique_ptr<Display> makeCanvasDisplay() { return std::make_unique<CanvasDisplay>(); }

void paintOnCanvas(const Screen& screen) {
    if (crossing_canvas_open() != 0) CanvasPainter().paint(screen);
}

} // namespace platform
