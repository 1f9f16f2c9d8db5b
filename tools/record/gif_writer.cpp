#include "gif_writer.h"

#include "platform/palette.h"

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>

namespace recording {

namespace {

constexpr int width = platform::screenWidth;
constexpr int height = platform::screenHeight;
constexpr int maxDelayCentis = 65535;

// Nothing may throw through giflib: a failed write makes it fail, and check() then reports
// the output's own reason rather than giflib's "write failed".
int writeToOutput(GifFileType* gif, const GifByteType* bytes, int length) {
    return static_cast<Output*>(gif->UserData)->put(bytes, static_cast<std::size_t>(length))
               ? length
               : 0;
}

// Hundredths of a second on the running total, rounded to nearest.
long centisAt(platform::Micros at) { return static_cast<long>((at.count() + 5000) / 10000); }

struct Box {
    int left = width, top = height, right = -1, bottom = -1; // right and bottom inclusive
    bool empty() const { return right < left; }
};

} // namespace

struct GifWriter::Encoder {
    explicit Encoder(Output& o) : out(o) {}
    Output& out;
    GifFileType* gif = nullptr;
    std::array<GifPixelType, width> line{}; // giflib masks the line it is given in place

    void check(int status) const { check(status, gif->Error); }
    void check(int status, int error) const {
        if (status != GIF_ERROR) return;
        out.check();
        throw std::runtime_error(std::string("GIF encoder: ") + GifErrorString(error));
    }
    ~Encoder() {
        if (gif != nullptr) EGifCloseFile(gif, nullptr);
    }
};

GifWriter::GifWriter(Output& out)
    : encoder_(std::make_unique<Encoder>(out)), shown_(std::make_unique<platform::Screen>()),
      pending_(std::make_unique<platform::Screen>()) {
    int error = 0;
    encoder_->gif = EGifOpen(&out, writeToOutput, &error);
    if (encoder_->gif == nullptr) encoder_->check(GIF_ERROR, error);

    std::array<GifColorType, platform::egaPalette.size()> colours{};
    for (std::size_t i = 0; i < colours.size(); ++i)
        colours[i] = {platform::egaPalette[i].r, platform::egaPalette[i].g,
                      platform::egaPalette[i].b};
    ColorMapObject* map = GifMakeMapObject(static_cast<int>(colours.size()), colours.data());
    if (map == nullptr) throw std::runtime_error("GIF encoder: out of memory");
    EGifSetGifVersion(encoder_->gif, true);
    const int status = EGifPutScreenDesc(encoder_->gif, width, height, 8, 0, map);
    GifFreeMapObject(map);
    encoder_->check(status);

    // Loop for ever.
    constexpr std::array<GifByteType, 11> application{'N', 'E', 'T', 'S', 'C', 'A',
                                                      'P', 'E', '2', '.', '0'};
    constexpr std::array<GifByteType, 3> loop{1, 0, 0};
    encoder_->check(EGifPutExtensionLeader(encoder_->gif, APPLICATION_EXT_FUNC_CODE));
    encoder_->check(EGifPutExtensionBlock(encoder_->gif, application.size(), application.data()));
    encoder_->check(EGifPutExtensionBlock(encoder_->gif, loop.size(), loop.data()));
    encoder_->check(EGifPutExtensionTrailer(encoder_->gif));
}

GifWriter::~GifWriter() = default;

void GifWriter::addFrame(const platform::Screen& screen, platform::Micros at) {
    if (encoder_->gif == nullptr) throw std::logic_error("GifWriter: frame after finish()");
    if (hasPending_) {
        const long delay = centisAt(at) - writtenCentis_;
        writePending(static_cast<int>(std::clamp<long>(delay, 0, maxDelayCentis)));
        writtenCentis_ += delay;
    } else {
        writtenCentis_ = centisAt(at);
    }
    *pending_ = screen;
    pendingAt_ = at;
    hasPending_ = true;
    ++framesAdded_;
}

void GifWriter::finish(platform::Micros end) {
    if (encoder_->gif == nullptr) throw std::logic_error("GifWriter: finish() twice");
    if (hasPending_) {
        const long delay = end > pendingAt_ ? centisAt(end) - writtenCentis_ : lastDelayCentis_;
        writePending(static_cast<int>(std::clamp<long>(delay, 0, maxDelayCentis)));
        hasPending_ = false;
    }
    GifFileType* gif = encoder_->gif;
    encoder_->gif = nullptr;
    int error = 0;
    encoder_->check(EGifCloseFile(gif, &error), error);
}

void GifWriter::writePending(int delayCentis) {
    GifFileType* gif = encoder_->gif;
    const platform::Screen& next = *pending_;
    const platform::Screen& shown = *shown_;
    const bool first = writtenFrames_ == 0;

    Box box;
    std::array<bool, 16> used{};
    if (first) {
        box = {0, 0, width - 1, height - 1};
    } else {
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const std::uint8_t p = next.at(x, y);
                if (p == shown.at(x, y)) continue;
                used[p & 15] = true;
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x);
                box.top = std::min(box.top, y);
                box.bottom = std::max(box.bottom, y);
            }
        }
    }
    // Unchanged pixels inside the box become a colour that no changed pixel has, marked
    // transparent: long runs of one code compress far better than the scene behind them.
    int transparent = NO_TRANSPARENT_COLOR;
    if (!first) {
        const auto unused = std::find(used.begin(), used.end(), false);
        if (unused != used.end()) transparent = static_cast<int>(unused - used.begin());
    }
    if (box.empty()) box = {0, 0, 0, 0}; // nothing changed: one transparent pixel

    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSE_DO_NOT;
    control.UserInputFlag = false;
    control.DelayTime = delayCentis;
    control.TransparentColor = transparent;
    std::array<GifByteType, 4> extension{};
    EGifGCBToExtension(&control, extension.data());
    encoder_->check(
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, extension.size(), extension.data()));

    const int boxWidth = box.right - box.left + 1;
    encoder_->check(EGifPutImageDesc(gif, box.left, box.top, boxWidth, box.bottom - box.top + 1,
                                     false, nullptr));
    for (int y = box.top; y <= box.bottom; ++y) {
        for (int x = box.left; x <= box.right; ++x) {
            const std::uint8_t p = next.at(x, y);
            encoder_->line[static_cast<std::size_t>(x - box.left)] =
                transparent != NO_TRANSPARENT_COLOR && p == shown.at(x, y)
                    ? static_cast<GifPixelType>(transparent)
                    : p;
        }
        encoder_->check(EGifPutLine(gif, encoder_->line.data(), boxWidth));
    }
    std::swap(shown_, pending_);
    lastDelayCentis_ = delayCentis;
    ++writtenFrames_;
}

} // namespace recording
