#include "canvas_display.h"

#include "platform/palette.h"

#include <emscripten.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

// canvas_library.js
extern "C" {
int crossing_canvas_open();
void crossing_canvas_present(const std::uint32_t* pixels, int width, int height,
                             const std::int32_t* bands, int bandCount);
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

// Shows screens on the page's canvas through its own buffer of canvas pixels (1.2 MB). Only
// the rows that changed since the last frame are converted and sent, in bands.
class CanvasPainter {
public:
    CanvasPainter()
        : pixels_(static_cast<std::size_t>(screenWidth) * screenHeight),
          shown_(std::make_unique<Screen>()) {
        shown_->pixels.fill(0xFF); // no palette index: the first frame is sent whole
    }

    void paint(const Screen& screen) {
        int bandCount = 0;
        int lastChanged = -1;
        for (int y = 0; y < screenHeight; ++y) {
            const auto offset = static_cast<std::size_t>(y) * screenWidth;
            const std::uint8_t* from = screen.pixels.data() + offset;
            std::uint8_t* shown = shown_->pixels.data() + offset;
            if (std::memcmp(from, shown, screenWidth) == 0) continue;
            std::memcpy(shown, from, screenWidth);
            std::uint32_t* to = pixels_.data() + offset;
            for (int x = 0; x < screenWidth; ++x)
                to[x] = canvasPalette[from[x] & 15];
            // A few unchanged rows inside a band cost less than another band.
            if (lastChanged < 0 || y - lastChanged > bandGap) {
                bands_[2 * bandCount] = y;
                ++bandCount;
            }
            bands_[2 * bandCount - 1] = y + 1 - bands_[2 * bandCount - 2];
            lastChanged = y;
        }
        crossing_canvas_present(pixels_.data(), screenWidth, screenHeight, bands_.data(),
                                bandCount);
    }

private:
    static constexpr int bandGap = 8;

    std::vector<std::uint32_t> pixels_;
    std::unique_ptr<Screen> shown_;                      // the screen as last sent
    std::array<std::int32_t, 2 * screenHeight> bands_{}; // first row, row count; ...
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
