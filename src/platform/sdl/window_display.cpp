#include "window_display.h"

#include "x11_connection.h"

#include "platform/palette.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <span>
#include <string>
#include <string_view>

namespace platform {

namespace {

using SteadyClock = std::chrono::steady_clock;

struct WindowDeleter {
    void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
};

// The real video drivers worth trying here (never SDL's invisible fallback). Wayland only where
// a compositor can be found: without XDG_RUNTIME_DIR (or an absolute WAYLAND_DISPLAY) libwayland
// can connect to nothing and only prints an error of its own.
const char* videoDrivers() {
    const char* runtimeDir = std::getenv("XDG_RUNTIME_DIR");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const bool compositorReachable =
        (runtimeDir != nullptr && *runtimeDir != '\0') || (wayland != nullptr && *wayland == '/');
    return compositorReachable ? "x11,wayland" : "x11";
}

// SDL's video subsystem for the lifetime of the object.
class VideoSubsystem {
public:
    VideoSubsystem() {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, videoDrivers());
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        ok_ = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
        if (!ok_)
            std::fprintf(stderr,
                         "crossing: no display could be opened (%s); run it on a desktop, or "
                         "set DISPLAY (X11) or WAYLAND_DISPLAY (Wayland)\n",
                         SDL_GetError());
    }
    ~VideoSubsystem() {
        if (ok_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    VideoSubsystem(const VideoSubsystem&) = delete;
    VideoSubsystem& operator=(const VideoSubsystem&) = delete;
    bool ok() const { return ok_; }

private:
    bool ok_ = false;
};

constexpr int escapeKey = 27;
// The longest side asked of SDL: its window surface is one buffer of width x height pixels,
// and one of 33000 x 33000 (4.4 GB) is beyond what it can address.
constexpr int largestSide = 8192;

class WindowDisplay final : public Display {
public:
    bool open() override;
    void close() override {
        window_.reset();
        video_.reset();
    }
    void frameDone(const Screen& screen) override;
    bool keyWaiting() override {
        pump();
        return !keys_.empty();
    }
    int takeKey() override;

private:
    void pump();
    void handle(const SDL_Event& event);
    void present(const Screen& screen);
    void presentShrunk(const Screen& screen, SDL_Surface* surface,
                       const std::array<Uint32, 16>& mapped);

    std::unique_ptr<VideoSubsystem> video_;
    std::unique_ptr<SDL_Window, WindowDeleter> window_;
    std::deque<int> keys_;
    SteadyClock::duration refreshPeriod_{};
    SteadyClock::time_point nextPresent_{};
    bool surfaceStale_ = true; // size changed or exposed: clear the borders and redraw
    std::unique_ptr<Screen> shown_ = std::make_unique<Screen>(); // as last presented
    std::array<SDL_Rect, screenHeight / 2 + 1> changed_{};       // runs of changed rows
};

bool WindowDisplay::open() {
    video_ = std::make_unique<VideoSubsystem>();
    if (!video_->ok()) {
        video_.reset();
        return false;
    }
    // The largest whole factor the desktop's usable area (without panels and docks) holds.
    SDL_Rect usable{0, 0, screenWidth, screenHeight};
    SDL_GetDisplayUsableBounds(0, &usable);
    const int scale = std::max(1, std::min(usable.w / screenWidth, usable.h / screenHeight));
    window_.reset(SDL_CreateWindow("crossing", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   screenWidth * scale, screenHeight * scale,
                                   SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI));
    if (!window_) {
        std::fprintf(stderr, "crossing: cannot open a window: %s\n", SDL_GetError());
        video_.reset();
        return false;
    }
    SDL_SetWindowMaximumSize(window_.get(), largestSide, largestSide);
    if (std::string_view(SDL_GetCurrentVideoDriver()) == "x11") endProcessOnLostX11Connection();
    SDL_DisplayMode mode{};
    const int hz =
        SDL_GetCurrentDisplayMode(0, &mode) == 0 && mode.refresh_rate > 0 ? mode.refresh_rate : 60;
    refreshPeriod_ =
        std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(1.0 / hz));
    nextPresent_ = SteadyClock::now();
    surfaceStale_ = true;
    keys_.clear();
    return true;
}

void WindowDisplay::handle(const SDL_Event& event) {
    switch (event.type) {
    case SDL_KEYDOWN:
        if (event.key.repeat == 0) keys_.push_back(event.key.keysym.sym & 0xFF);
        break;
    case SDL_QUIT: // window closed, SIGINT, SIGTERM
        keys_.push_back(escapeKey);
        break;
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
            event.window.event == SDL_WINDOWEVENT_EXPOSED)
            surfaceStale_ = true;
        break;
    default: break;
    }
}

void WindowDisplay::pump() {
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0)
        handle(event);
}

int WindowDisplay::takeKey() {
    while (keys_.empty()) {
        SDL_Event event;
        if (SDL_WaitEvent(&event) == 0) return escapeKey;
        handle(event);
    }
    const int key = keys_.front();
    keys_.pop_front();
    return key;
}

void WindowDisplay::frameDone(const Screen& screen) {
    pump();
    const auto now = SteadyClock::now();
    if (now < nextPresent_ && !surfaceStale_) return;
    // A running deadline: frames shorter than the refresh period share presents evenly.
    nextPresent_ += refreshPeriod_;
    if (nextPresent_ < now) nextPresent_ = now + refreshPeriod_;
    present(screen);
}

// One screen row as `scale` rows of `scale`-wide pixels at `first`, in the surface's format.
void drawRow(std::span<const std::uint8_t, screenWidth> in, const std::array<Uint32, 16>& mapped,
             int scale, int bpp, int pitch, Uint8* first) {
    if (bpp == 4 && scale == 1) {
        auto* out = reinterpret_cast<Uint32*>(first);
        for (int x = 0; x < screenWidth; ++x)
            out[x] = mapped[in[static_cast<std::size_t>(x)] & 15];
    } else if (bpp == 4) {
        auto* out = reinterpret_cast<Uint32*>(first);
        for (const std::uint8_t p : in) {
            const Uint32 v = mapped[p & 15];
            for (int k = 0; k < scale; ++k)
                *out++ = v;
        }
    } else {
        Uint8* out = first;
        for (const std::uint8_t p : in) {
            const Uint32 v = mapped[p & 15];
            for (int k = 0; k < scale; ++k, out += bpp)
                std::memcpy(out, &v, static_cast<std::size_t>(bpp));
        }
    }
    const auto bytes = static_cast<std::size_t>(screenWidth * scale * bpp);
    for (int k = 1; k < scale; ++k)
        std::memcpy(first + static_cast<std::ptrdiff_t>(k) * pitch, first, bytes);
}

void WindowDisplay::present(const Screen& screen) {
    // A window made larger than SDL can back (without a window manager nothing stops that) is
    // brought back before SDL is asked for its surface; the next present draws it.
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(window_.get(), &width, &height);
    if (width > largestSide || height > largestSide) {
        SDL_SetWindowSize(window_.get(), std::min(width, largestSide),
                          std::min(height, largestSide));
        surfaceStale_ = true;
        return;
    }
    SDL_Surface* surface = SDL_GetWindowSurface(window_.get());
    if (surface == nullptr) return;
    const int bpp = surface->format->BytesPerPixel;
    const int scale = std::min(surface->w / screenWidth, surface->h / screenHeight);
    const int left = (surface->w - screenWidth * scale) / 2;
    const int top = (surface->h - screenHeight * scale) / 2;

    std::array<Uint32, 16> mapped{};
    for (std::size_t i = 0; i < mapped.size(); ++i) {
        const Rgb c = egaPalette[i];
        mapped[i] = SDL_MapRGB(surface->format, c.r, c.g, c.b);
    }
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
    if (scale < 1) {
        presentShrunk(screen, surface, mapped);
        return;
    }
    const bool everything = surfaceStale_;
    if (everything) SDL_FillRect(surface, nullptr, mapped[0]);

    // Only the rows that changed since the last present are converted and sent: between two
    // frames only the cars that moved change.
    auto* base = static_cast<Uint8*>(surface->pixels);
    int rects = 0;
    for (int y = 0; y < screenHeight;) {
        if (!everything && std::equal(screen.pixels.begin() + y * screenWidth,
                                      screen.pixels.begin() + (y + 1) * screenWidth,
                                      shown_->pixels.begin() + y * screenWidth)) {
            ++y;
            continue;
        }
        const int firstRow = y;
        for (; y < screenHeight; ++y) {
            const auto row = screen.pixels.begin() + y * screenWidth;
            if (!everything &&
                std::equal(row, row + screenWidth, shown_->pixels.begin() + y * screenWidth))
                break;
            drawRow(std::span<const std::uint8_t, screenWidth>(&*row, screenWidth), mapped, scale,
                    bpp, surface->pitch,
                    base + static_cast<std::ptrdiff_t>(top + y * scale) * surface->pitch +
                        left * bpp);
        }
        changed_[static_cast<std::size_t>(rects++)] =
            SDL_Rect{left, top + firstRow * scale, screenWidth * scale, (y - firstRow) * scale};
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    *shown_ = screen;
    if (everything) {
        SDL_UpdateWindowSurface(window_.get());
        surfaceStale_ = false;
    } else if (rects > 0) {
        SDL_UpdateWindowSurfaceRects(window_.get(), changed_.data(), rects);
    }
}

// A window smaller than the screen: the screen shrunk to the largest 4:3 picture that fits,
// centred, each pixel the screen pixel under its centre. Drawn whole at every present: such a
// window has few pixels.
void WindowDisplay::presentShrunk(const Screen& screen, SDL_Surface* surface,
                                  const std::array<Uint32, 16>& mapped) {
    SDL_FillRect(surface, nullptr, mapped[0]);
    const int width = std::min(surface->w, surface->h * screenWidth / screenHeight);
    const int height = width * screenHeight / screenWidth;
    const int left = (surface->w - width) / 2;
    const int top = (surface->h - height) / 2;
    const int bpp = surface->format->BytesPerPixel;
    auto* base = static_cast<Uint8*>(surface->pixels);
    for (int y = 0; y < height; ++y) {
        const int sourceY = (2 * y + 1) * screenHeight / (2 * height);
        Uint8* out = base + static_cast<std::ptrdiff_t>(top + y) * surface->pitch + left * bpp;
        for (int x = 0; x < width; ++x, out += bpp) {
            const int sourceX = (2 * x + 1) * screenWidth / (2 * width);
            const Uint32 v = mapped[screen.at(sourceX, sourceY) & 15];
            std::memcpy(out, &v, static_cast<std::size_t>(bpp));
        }
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    *shown_ = screen;
    SDL_UpdateWindowSurface(window_.get());
    surfaceStale_ = false; // a resize back to a whole factor makes it stale again
}

} // namespace

std::unique_ptr<Display> makeWindowDisplay() { return std::make_unique<WindowDisplay>(); }

} // namespace platform
