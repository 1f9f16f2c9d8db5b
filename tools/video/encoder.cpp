/*
 * Turns sixteen-colour screens into H.264 in MP4 or VP9 in WebM through libav. The constructor has
 * open() set up the muxer, its output callbacks, the codec and one reusable frame. add() then
 * converts a screen into that frame and sends it once per repeat, and drain() passes finished
 * packets to the muxer, whose bytes reach the ByteSink through writePacket(). finish() has to come
 * last, because it flushes the codec before writing the trailer. libav failures become exceptions
 * through check().
 */
#include "encoder.h"

#include "platform/palette.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
}

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>

namespace video {

namespace {

// Encoder threads: a fixed number, since both encoders' output depends on it.
constexpr int encoderThreads = 8;
// A key frame every ten seconds, for seeking.
constexpr int keyFrameInterval = 10 * framesPerSecond;

std::string avError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// libav reports errors as negative codes; zero and positive results count as success.
void check(int code, const std::string& what) {
    if (code < 0) throw std::runtime_error(what + ": " + avError(code));
}

struct Yuv {
    std::uint8_t y, u, v;
};

// Limited-range BT.601 Y'CbCr of each palette colour, as players convert it back.
std::array<Yuv, 16> paletteYuv() {
    std::array<Yuv, 16> table{};
    for (std::size_t i = 0; i < table.size(); ++i) {
        const double r = platform::egaPalette[i].r / 255.0;
        const double g = platform::egaPalette[i].g / 255.0;
        const double b = platform::egaPalette[i].b / 255.0;
        const double y = 0.299 * r + 0.587 * g + 0.114 * b;
        const auto code = [](double v) { return static_cast<std::uint8_t>(std::lround(v)); };
        // Luma spans 16 to 235 and chroma 16 to 240. The divisors 1.772 and 1.402 are 2 * (1 -
        // 0.114) and 2 * (1 - 0.299), which bring the colour differences into -0.5 to 0.5. Full
        // white gives 235, 128, 128 and black 16, 128, 128.
        table[i] = {code(16 + 219 * y), code(128 + 224 * (b - y) / 1.772),
                    code(128 + 224 * (r - y) / 1.402)};
    }
    return table;
}

// `opaque` is the Codec's `out`, as given to avio_alloc_context(). A refused write becomes an I/O
// error code, which libav keeps and check() later turns into an exception.
int writePacket(void* opaque, std::uint8_t* data, int size) {
    const auto& out = *static_cast<const ByteSink*>(opaque);
    return out.write(data, static_cast<std::size_t>(size)) ? size : AVERROR(EIO);
}

std::int64_t seekTo(void* opaque, std::int64_t offset, int whence) {
    const auto& out = *static_cast<const ByteSink*>(opaque);
    // libav asks for the total size here and expects the write position to stay put, so it is
    // saved and restored: at 100 in an output of 5000 bytes this returns 5000 and goes back to
    // 100.
    if (whence == AVSEEK_SIZE) {
        const std::int64_t here = out.seek(0, SEEK_CUR);
        const std::int64_t size = here < 0 ? -1 : out.seek(0, SEEK_END);
        if (size < 0 || out.seek(here, SEEK_SET) < 0) return AVERROR(EIO);
        return size;
    }
    // AVSEEK_FORCE is a libav flag added to `whence`; the sink knows only the SEEK_ values, so it
    // is masked out.
    const std::int64_t at = out.seek(offset, whence & ~AVSEEK_FORCE);
    return at < 0 ? AVERROR(EIO) : at;
}

} // namespace

std::optional<Container> containerOf(const std::filesystem::path& path) {
    std::string extension = path.extension().string();
    // The parameter is unsigned char because std::tolower is undefined for negative values other
    // than EOF. "clip.MP4" gives mp4; a name without an extension gives no container.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension == ".mp4") return Container::mp4;
    if (extension == ".webm") return Container::webm;
    return std::nullopt;
}

// Owns every libav object of one video. libav holds the address of `out`, so a Codec must not move
// once opened; Encoder keeps it on the heap. Pointers start null so that the destructor can clean
// up after an open() that threw halfway.
struct Encoder::Codec {
    ByteSink out;
    AVFormatContext* format = nullptr;
    AVIOContext* io = nullptr;
    AVCodecContext* context = nullptr;
    AVStream* stream = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    int scale = 1;
    int chromaScale = 1; // chroma samples per screen pixel, across and down
    std::array<Yuv, 16> yuv = paletteYuv();
    platform::Screen shown; // what `frame` holds
    // Until the first conversion `shown` says nothing about `frame`, so no row may be skipped.
    bool anyShown = false;
    bool finished = false;
    // Also the timestamp of the next frame.
    long frames = 0;

    ~Codec() {
        av_packet_free(&packet);
        av_frame_free(&frame);
        avcodec_free_context(&context);
        avformat_free_context(format);
        // The buffer is freed through the I/O context, not through the pointer first allocated,
        // because libav may have replaced it. Freeing the context does not free the buffer, so
        // this has to come first.
        if (io != nullptr) av_freep(&io->buffer);
        avio_context_free(&io);
    }

    void open(Container container);
    void convert(const platform::Screen& screen);
    void drain();
    void send(const AVFrame* next);
};

void Encoder::Codec::open(Container container) {
    // Errors reach the caller as exceptions; libav would print its own lines besides.
    av_log_set_level(AV_LOG_QUIET);
    const bool mp4 = container == Container::mp4;
    check(avformat_alloc_output_context2(&format, nullptr, mp4 ? "mp4" : "webm", nullptr), "muxer");
    // No version strings, creation times or random identifiers: the same screens give the
    // same bytes.
    format->flags |= AVFMT_FLAG_BITEXACT;

    constexpr int ioBufferSize = 1 << 16;
    // The buffer must come from libav's allocator, since libav may reallocate or free it.
    auto* buffer = static_cast<unsigned char*>(av_malloc(ioBufferSize));
    if (buffer == nullptr) throw std::runtime_error("out of memory");
    const bool seekable = static_cast<bool>(out.seek);
    io = avio_alloc_context(buffer, ioBufferSize, 1, &out, nullptr, writePacket,
                            seekable ? seekTo : nullptr);
    if (io == nullptr) {
        // With no I/O context the destructor cannot reach the buffer, so it is freed here.
        av_free(buffer);
        throw std::runtime_error("out of memory");
    }
    format->pb = io;

    const char* name = mp4 ? "libx264" : "libvpx-vp9";
    const AVCodec* codec = avcodec_find_encoder_by_name(name);
    if (codec == nullptr)
        throw std::runtime_error(std::string("no ") + name + " encoder in libavcodec");
    stream = avformat_new_stream(format, nullptr);
    context = avcodec_alloc_context3(codec);
    if (stream == nullptr || context == nullptr) throw std::runtime_error("out of memory");
    // Must agree with the widths expanderFor() picks and with pix_fmt below. Scale 4 gives 2
    // chroma samples per screen pixel each way in 4:2:0; scale 3 gives 3 in 4:4:4.
    chromaScale = scale % 2 == 0 ? scale / 2 : scale;
    context->width = platform::screenWidth * scale;
    context->height = platform::screenHeight * scale;
    context->pix_fmt = scale % 2 == 0 ? AV_PIX_FMT_YUV420P : AV_PIX_FMT_YUV444P;
    // One tick per frame, so a timestamp is simply the frame number.
    context->time_base = {1, framesPerSecond};
    context->framerate = {framesPerSecond, 1};
    context->gop_size = keyFrameInterval;
    context->thread_count = encoderThreads;
    // These tags must match paletteYuv(): limited range and the BT.601 matrix, which SMPTE 170M
    // shares. The primaries and transfer curve below are those of sRGB. With other tags players
    // would show shifted colours.
    context->color_range = AVCOL_RANGE_MPEG;
    context->colorspace = AVCOL_SPC_SMPTE170M;
    context->color_primaries = AVCOL_PRI_BT709;
    context->color_trc = AVCOL_TRC_IEC61966_2_1;
    context->flags |= AV_CODEC_FLAG_BITEXACT;
    // Some containers, MP4 among them, keep the codec's setup data in their header and not in the
    // packets. The encoder must know this before it is opened.
    if ((format->oformat->flags & AVFMT_GLOBALHEADER) != 0)
        context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;

    AVDictionary* options = nullptr;
    if (mp4) {
        av_dict_set(&options, "preset", "ultrafast", 0);
        // Quantiser 1 rather than 0 (lossless): twice as fast, smaller, in the High profile
        // that every player decodes (lossless needs High 4:4:4 Predictive), and every pixel
        // stays within a few levels of its colour. CABAC makes the file a tenth of the size
        // for about the same time.
        av_dict_set(&options, "qp", "1", 0);
        av_dict_set(&options, "x264-params", "cabac=1", 0);
    } else {
        av_dict_set(&options, "lossless", "1", 0);
        av_dict_set(&options, "deadline", "realtime", 0);
        av_dict_set(&options, "cpu-used", "8", 0);
        av_dict_set(&options, "row-mt", "1", 0);
        // The value is a base-2 logarithm: 2 asks for up to four tile columns, which threads can
        // encode in parallel.
        av_dict_set(&options, "tile-columns", "2", 0);
        // No frames held back for a look ahead: memory stays at a few screens.
        av_dict_set(&options, "lag-in-frames", "0", 0);
    }
    const int opened = avcodec_open2(context, codec, &options);
    // avcodec_open2() leaves unused options in the dictionary, so it is freed before check() can
    // throw.
    av_dict_free(&options);
    check(opened, std::string(name) + " encoder");
    // Must follow the opening of the codec, which produces the setup data copied here for the
    // header.
    check(avcodec_parameters_from_context(stream->codecpar, context), "stream");
    // Only a request: writing the header may choose another time base, which is why drain()
    // rescales each packet.
    stream->time_base = context->time_base;
    stream->avg_frame_rate = context->framerate;

    AVDictionary* muxing = nullptr;
    // Without going back to patch sizes in, MP4 is written in fragments.
    if (mp4 && !seekable) av_dict_set(&muxing, "movflags", "frag_keyframe+empty_moov", 0);
    const int header = avformat_write_header(format, &muxing);
    av_dict_free(&muxing);
    check(header, "container header");

    frame = av_frame_alloc();
    packet = av_packet_alloc();
    if (frame == nullptr || packet == nullptr) throw std::runtime_error("out of memory");
    frame->format = context->pix_fmt;
    frame->width = context->width;
    frame->height = context->height;
    frame->color_range = context->color_range;
    frame->colorspace = context->colorspace;
    frame->color_primaries = context->color_primaries;
    frame->color_trc = context->color_trc;
    // Format and size must be set before this call. libav picks the alignment, so a line may be
    // longer than the picture is wide, and convert() steps by linesize.
    check(av_frame_get_buffer(frame, 0), "frame");
}

namespace {

// One screen row as a row of each plane, every pixel `Scale` luma and `Chroma` chroma samples
// wide; compile-time widths let the compiler unroll and vectorise the copies.
template <int Scale, int Chroma>
void expandRow(const std::uint8_t* row, const std::array<Yuv, 16>& yuv, std::uint8_t* luma,
               std::uint8_t* cb, std::uint8_t* cr) {
    for (int x = 0; x < platform::screenWidth; ++x) {
        // The mask keeps the index within the sixteen entries.
        const Yuv c = yuv[row[x] & 15];
        for (int k = 0; k < Scale; ++k)
            luma[x * Scale + k] = c.y;
        for (int k = 0; k < Chroma; ++k) {
            cb[x * Chroma + k] = c.u;
            cr[x * Chroma + k] = c.v;
        }
    }
}

using RowExpander = void (*)(const std::uint8_t*, const std::array<Yuv, 16>&, std::uint8_t*,
                             std::uint8_t*, std::uint8_t*);

// Even scales halve the chroma (4:2:0), odd ones keep it (4:4:4).
template <int Scale> constexpr RowExpander expanderFor() {
    // Scale 6 gives expandRow<6, 3> and scale 5 gives expandRow<5, 5>.
    return expandRow < Scale, Scale % 2 == 0 ? Scale / 2 : Scale > ;
}

RowExpander expanderOf(int scale) {
    constexpr std::array<RowExpander, 8> expanders = {
        expanderFor<1>(), expanderFor<2>(), expanderFor<3>(), expanderFor<4>(),
        expanderFor<5>(), expanderFor<6>(), expanderFor<7>(), expanderFor<8>()};
    // Covers scales 1 to 8; at() throws std::out_of_range for a larger one, which happens when the
    // first screen is converted.
    return expanders.at(static_cast<std::size_t>(scale - 1));
}

} // namespace

// Only the rows that differ from the frame's present content are converted: between two
// samples most of the crossing stands still.
void Encoder::Codec::convert(const platform::Screen& screen) {
    // The encoder may still hold a reference to the frame's buffer. In that case libav gives the
    // frame a copy, old content included, so the rows skipped below remain valid.
    check(av_frame_make_writable(frame), "frame");
    const RowExpander expand = expanderOf(scale);
    const int lumaWidth = platform::screenWidth * scale;
    const int chromaWidth = platform::screenWidth * chromaScale;
    for (int y = 0; y < platform::screenHeight; ++y) {
        const std::uint8_t* row = screen.pixels.data() + y * platform::screenWidth;
        if (anyShown && std::equal(row, row + platform::screenWidth,
                                   shown.pixels.data() + y * platform::screenWidth))
            continue;
        std::uint8_t* luma =
            frame->data[0] + static_cast<std::ptrdiff_t>(y) * scale * frame->linesize[0];
        std::uint8_t* cb =
            frame->data[1] + static_cast<std::ptrdiff_t>(y) * chromaScale * frame->linesize[1];
        std::uint8_t* cr =
            frame->data[2] + static_cast<std::ptrdiff_t>(y) * chromaScale * frame->linesize[2];
        expand(row, yuv, luma, cb, cr);
        for (int k = 1; k < scale; ++k)
            std::memcpy(luma + k * frame->linesize[0], luma, static_cast<std::size_t>(lumaWidth));
        for (int k = 1; k < chromaScale; ++k) {
            std::memcpy(cb + k * frame->linesize[1], cb, static_cast<std::size_t>(chromaWidth));
            std::memcpy(cr + k * frame->linesize[2], cr, static_cast<std::size_t>(chromaWidth));
        }
    }
    // Updated only after the loop, which compares against the previous screen.
    shown = screen;
    anyShown = true;
}

void Encoder::Codec::drain() {
    for (;;) {
        const int received = avcodec_receive_packet(context, packet);
        // EAGAIN means the encoder wants another frame first, EOF that it has been flushed
        // completely.
        if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) return;
        check(received, "encoder");
        // Every frame lasts 1/60 s, the last one too, so the container's duration is the
        // video's.
        if (packet->duration == 0) packet->duration = 1;
        // Converts frame numbers to the muxer's units: frame 3 becomes 50 where the stream counts
        // milliseconds.
        av_packet_rescale_ts(packet, context->time_base, stream->time_base);
        packet->stream_index = stream->index;
        // The muxer takes over the packet's data and leaves the packet blank, ready for the next
        // round.
        check(av_interleaved_write_frame(format, packet), "writing");
    }
}

void Encoder::Codec::send(const AVFrame* next) {
    // A null frame starts the flush. Draining after every send keeps the encoder's output from
    // filling up, so it can accept the next frame.
    check(avcodec_send_frame(context, next), "encoder");
    drain();
}

Encoder::Encoder(ByteSink out, Container container, int scale) : codec_(std::make_unique<Codec>()) {
    if (scale < 1) throw std::runtime_error("video scale below 1");
    // Sink and scale must be in place before open(), which takes the address of `out`, tests
    // whether it can seek and derives the picture size from the scale.
    codec_->out = std::move(out);
    codec_->scale = scale;
    codec_->open(container);
}

// Defined here because destroying the unique_ptr needs the complete Codec type.
Encoder::~Encoder() = default;

void Encoder::add(const platform::Screen& screen, int count) {
    if (count <= 0) return;
    codec_->convert(screen);
    for (int i = 0; i < count; ++i) {
        // One conversion serves all repeats and only the timestamp changes: after 10 frames, a
        // count of 3 sends 10, 11 and 12.
        codec_->frame->pts = codec_->frames++;
        codec_->send(codec_->frame);
    }
}

void Encoder::finish() {
    if (codec_->finished) return;
    // Set before the work, so a second call does nothing even if the first one threw.
    codec_->finished = true;
    codec_->send(nullptr);
    check(av_write_trailer(codec_->format), "container index");
    avio_flush(codec_->io);
    // avio_flush() returns nothing; a failed write shows only in the context's error field.
    check(codec_->io->error, "writing");
}

long Encoder::frames() const { return codec_->frames; }
int Encoder::width() const { return codec_->context->width; }
int Encoder::height() const { return codec_->context->height; }

} // namespace video
