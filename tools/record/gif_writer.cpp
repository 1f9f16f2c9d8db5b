#include "gif_writer.h"

#include "lzw_encoder.h"

#include "platform/palette.h"

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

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

// The columns of a row that differ between two screens, first to last; empty when none.
struct Span {
    int left = width, right = -1;
    bool empty() const { return right < left; }
};

const std::uint8_t* rowOf(const platform::Screen& screen, int y) {
    return screen.pixels.data() + static_cast<std::ptrdiff_t>(y) * width;
}

// Where row `next` differs from row `shown` within the given blocks of columns, and the
// colours (bit per palette index) it changes to there.
Span changedSpan(const std::uint8_t* next, const std::uint8_t* shown,
                 platform::DrawnArea::Blocks blocks, std::uint16_t& colours) {
    constexpr int blockWidth = platform::DrawnArea::blockWidth;
    Span span;
    unsigned left = blocks;
    while (left != 0) { // each stretch of adjacent blocks
        const int first = std::countr_zero(left);
        const int end = first + std::countr_one(left >> first);
        left &= ~0u << end;
        const int from = first * blockWidth, to = end * blockWidth;
        if (std::memcmp(next + from, shown + from, static_cast<std::size_t>(to - from)) == 0)
            continue;
        for (int x = from; x < to; x += 8) { // blockWidth is a multiple of 8
            std::uint64_t a = 0, b = 0;
            std::memcpy(&a, next + x, sizeof a);
            std::memcpy(&b, shown + x, sizeof b);
            if (a == b) continue;
            for (int i = x; i < x + 8; ++i) {
                if (next[i] == shown[i]) continue;
                colours = static_cast<std::uint16_t>(colours | 1u << (next[i] & 15));
                span.left = std::min(span.left, i);
                span.right = i;
            }
        }
    }
    return span;
}

// out[i] = next[i], or `transparent` where it equals shown[i]; eight pixels at a time, since
// this runs over every changed span.
void maskUnchanged(const std::uint8_t* next, const std::uint8_t* shown, std::uint8_t transparent,
                   std::span<std::uint8_t> out) {
    constexpr std::uint64_t low7 = 0x7f7f7f7f7f7f7f7full, high = 0x8080808080808080ull;
    const std::uint64_t fill = transparent * 0x0101010101010101ull;
    std::size_t i = 0;
    for (; i + 8 <= out.size(); i += 8) {
        std::uint64_t a = 0, b = 0;
        std::memcpy(&a, next + i, sizeof a);
        std::memcpy(&b, shown + i, sizeof b);
        const std::uint64_t x = a ^ b;
        // The high bit of each byte that is 0 in x, spread over the byte.
        const std::uint64_t same = ~(((x & low7) + low7) | x) & high;
        const std::uint64_t mask = (same >> 7) * 0xff;
        const std::uint64_t v = (a & ~mask) | (fill & mask);
        std::memcpy(out.data() + i, &v, sizeof v);
    }
    for (; i < out.size(); ++i)
        out[i] = next[i] == shown[i] ? transparent : next[i];
}

} // namespace

struct GifWriter::Encoder {
    explicit Encoder(Output& o) : out(o) {}
    Output& out;
    GifFileType* gif = nullptr;
    LzwEncoder lzw;
    // The frame compressed and not yet written: its rectangle and transparent index, its
    // data in lzw.
    Box box;
    int transparent = NO_TRANSPARENT_COLOR;
    std::span<const std::uint8_t> data;
    std::array<Span, height> changed{}; // per row, against the frame before
    std::array<std::uint8_t, width> line{};
    std::vector<std::uint8_t> image; // the written frame's bytes, kept for their capacity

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
    : encoder_(std::make_unique<Encoder>(out)), shown_(std::make_unique<platform::Screen>()) {
    int error = 0;
    encoder_->gif = EGifOpen(&out, writeToOutput, &error);
    if (encoder_->gif == nullptr) encoder_->check(GIF_ERROR, error);

    std::array<GifColorType, platform::egaPalette.size()> colours{};
    static_assert(colours.size() == 1 << LzwEncoder::minCodeSize);
    static_assert(platform::DrawnArea::blockWidth % 8 == 0);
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
    platform::DrawnArea everywhere;
    everywhere.addAll();
    addFrame(screen, at, everywhere);
}

void GifWriter::addFrame(const platform::Screen& screen, platform::Micros at,
                         const platform::DrawnArea& changedWithin) {
    if (encoder_->gif == nullptr) throw std::logic_error("GifWriter: frame after finish()");
    if (hasPending_) {
        const long delay = centisAt(at) - writtenCentis_;
        writePending(static_cast<int>(std::clamp<long>(delay, 0, maxDelayCentis)));
        writtenCentis_ += delay;
    } else {
        writtenCentis_ = centisAt(at);
    }
    compress(screen, changedWithin);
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

// The frame as it will be written, against what is shown; then it is what is shown.
void GifWriter::compress(const platform::Screen& next, const platform::DrawnArea& changedWithin) {
    Encoder& e = *encoder_;
    LzwEncoder& lzw = e.lzw;
    lzw.start();
    if (framesAdded_ == 0) {
        e.box = {0, 0, width - 1, height - 1};
        e.transparent = NO_TRANSPARENT_COLOR;
        lzw.add(next.pixels);
        e.data = lzw.finish();
        *shown_ = next;
        return;
    }

    Box box;
    std::uint16_t colours = 0; // of the changed pixels
    for (int band = 0; band < platform::DrawnArea::bands; ++band) {
        const platform::DrawnArea::Blocks blocks = changedWithin.band(band);
        for (int y = band * platform::DrawnArea::blockHeight;
             y < (band + 1) * platform::DrawnArea::blockHeight; ++y) {
            const Span span = blocks == 0
                                  ? Span{}
                                  : changedSpan(rowOf(next, y), rowOf(*shown_, y), blocks, colours);
            e.changed[static_cast<std::size_t>(y)] = span;
            if (span.empty()) continue;
            box.left = std::min(box.left, span.left);
            box.right = std::max(box.right, span.right);
            box.top = std::min(box.top, y);
            box.bottom = y;
        }
    }
    // Unchanged pixels inside the box become a colour that no changed pixel has, marked
    // transparent: long runs of one code compress far better than the scene behind them.
    const int transparent =
        colours == 0xffff ? NO_TRANSPARENT_COLOR : std::countr_one(static_cast<unsigned>(colours));
    if (box.empty()) box = {0, 0, 0, 0}; // nothing changed: one transparent pixel

    // Row by row through the box: outside a row's changed span everything is transparent.
    const auto t = static_cast<std::uint8_t>(transparent);
    const auto boxWidth = static_cast<std::size_t>(box.right - box.left + 1);
    for (int y = box.top; y <= box.bottom; ++y) {
        const std::uint8_t* in = rowOf(next, y);
        const Span span = e.changed[static_cast<std::size_t>(y)];
        if (transparent == NO_TRANSPARENT_COLOR) {
            lzw.add(std::span(in + box.left, boxWidth));
        } else if (span.empty()) {
            lzw.addRun(t, boxWidth);
        } else {
            lzw.addRun(t, static_cast<std::size_t>(span.left - box.left));
            const std::uint8_t* was = rowOf(*shown_, y);
            const auto n = static_cast<std::size_t>(span.right - span.left + 1);
            maskUnchanged(in + span.left, was + span.left, t, std::span(e.line.data(), n));
            lzw.add(std::span(e.line.data(), n));
            lzw.addRun(t, static_cast<std::size_t>(box.right - span.right));
        }
    }
    e.data = lzw.finish();
    e.box = box;
    e.transparent = transparent;

    for (int y = box.top; y <= box.bottom; ++y) {
        const Span span = e.changed[static_cast<std::size_t>(y)];
        if (span.empty()) continue;
        std::memcpy(shown_->pixels.data() + static_cast<std::ptrdiff_t>(y) * width + span.left,
                    rowOf(next, y) + span.left,
                    static_cast<std::size_t>(span.right - span.left + 1));
    }
}

void GifWriter::writePending(int delayCentis) {
    Encoder& e = *encoder_;
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSE_DO_NOT;
    control.UserInputFlag = false;
    control.DelayTime = delayCentis;
    control.TransparentColor = e.transparent;
    std::array<GifByteType, 4> extension{};
    EGifGCBToExtension(&control, extension.data());
    e.check(EGifPutExtension(e.gif, GRAPHICS_EXT_FUNC_CODE, extension.size(), extension.data()));
    // The image itself is written here, not by giflib, whose image set-up would clear the hash
    // table of an encoder that is not used: the descriptor (no local colours, not interlaced),
    // the minimum code size, the data in sub-blocks of at most 255 bytes after their lengths,
    // and an empty sub-block.
    std::vector<std::uint8_t>& out = e.image;
    out.clear();
    out.push_back(0x2c);
    for (const int v :
         {e.box.left, e.box.top, e.box.right - e.box.left + 1, e.box.bottom - e.box.top + 1}) {
        out.push_back(static_cast<std::uint8_t>(v & 0xff));
        out.push_back(static_cast<std::uint8_t>(v >> 8));
    }
    out.push_back(0);
    out.push_back(LzwEncoder::minCodeSize);
    for (std::size_t at = 0; at < e.data.size(); at += 255) {
        const std::size_t n = std::min<std::size_t>(255, e.data.size() - at);
        out.push_back(static_cast<std::uint8_t>(n));
        out.insert(out.end(), e.data.begin() + static_cast<std::ptrdiff_t>(at),
                   e.data.begin() + static_cast<std::ptrdiff_t>(at + n));
    }
    out.push_back(0);
    e.out.write(std::span<const std::uint8_t>(out));
    lastDelayCentis_ = delayCentis;
}

} // namespace recording
