/*
 * Decodes a video with libavformat and libavcodec and turns chosen frames back into palette
 * screens. decodeVideo opens the input and a decoder, records the stream's facts, then feeds
 * packets one at a time and empties the decoder after each, so frames are numbered in the order
 * they come out. screenOf samples one point per screen pixel and picks the nearest palette colour,
 * raising one error figure shared by the kept frames. The libav objects sit in unique_ptrs, so an
 * early return releases them too.
 */
#include "support/video_decoder.h"

#include "platform/palette.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/pixdesc.h>
}

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>

namespace testing_support {

namespace {

// The libav release functions take the pointer's address and null it; here that touches only the
// deleter's own copy.
struct InputRelease {
    void operator()(AVFormatContext* f) const { avformat_close_input(&f); }
};
struct ContextRelease {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameRelease {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketRelease {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};

// The colour conversion can leave the byte range: luma 16 with cr 16 gives a red of about -179,
// which must become 0 rather than wrap.
std::uint8_t clamp8(double v) {
    return static_cast<std::uint8_t>(std::clamp<long>(std::lround(v), 0, 255));
}

// The screen shown by a decoded frame, and the largest channel difference of its pixels from
// their palette colours.
platform::Screen screenOf(const AVFrame& frame, int scale, int& worstError) {
    const AVPixFmtDescriptor* format =
        av_pix_fmt_desc_get(static_cast<AVPixelFormat>(frame.format));
    const int shiftX = format->log2_chroma_w, shiftY = format->log2_chroma_h;
    platform::Screen screen;
    for (int y = 0; y < platform::screenHeight; ++y)
        for (int x = 0; x < platform::screenWidth; ++x) {
            // At scale 2, screen pixel 3 covers video pixels 6 and 7 and is read at 7.
            const int px = x * scale + scale / 2, py = y * scale + scale / 2;
            // Reads one byte a sample from three separate planes, so the format must be 8-bit
            // planar YUV. Rows are stepped by linesize, which may be wider than the picture.
            const double luma = frame.data[0][py * frame.linesize[0] + px];
            const double cb = frame.data[1][(py >> shiftY) * frame.linesize[1] + (px >> shiftX)];
            const double cr = frame.data[2][(py >> shiftY) * frame.linesize[2] + (px >> shiftX)];
            // Stretches limited range to full: luma 235 gives 219 * 255 / 219 = 255, and chroma
            // 240 gives 127.5.
            const double yy = (luma - 16) * 255 / 219;
            const double pb = (cb - 128) * 255 / 224, pr = (cr - 128) * 255 / 224;
            const std::uint8_t r = clamp8(yy + 1.402 * pr);
            const std::uint8_t g = clamp8(yy - 0.344136 * pb - 0.714136 * pr);
            const std::uint8_t b = clamp8(yy + 1.772 * pb);
            int best = 0;
            long bestDistance = std::numeric_limits<long>::max();
            int bestSpread = 0;
            for (int i = 0; i < 16; ++i) {
                const platform::Rgb c = platform::egaPalette[static_cast<std::size_t>(i)];
                const int dr = r - c.r, dg = g - c.g, db = b - c.b;
                const long d = long{dr} * dr + long{dg} * dg + long{db} * db;
                // Strictly less, so the lower index wins a tie; the spread kept is that of the
                // chosen colour.
                if (d < bestDistance) {
                    bestDistance = d;
                    best = i;
                    bestSpread = std::max({std::abs(dr), std::abs(dg), std::abs(db)});
                }
            }
            worstError = std::max(worstError, bestSpread);
            screen.at(x, y) = static_cast<std::uint8_t>(best);
        }
    return screen;
}

} // namespace

std::optional<Video> decodeVideo(const std::filesystem::path& path, int scale,
                                 const std::set<long>& keep) {
    AVFormatContext* raw = nullptr;
    if (avformat_open_input(&raw, path.c_str(), nullptr, nullptr) < 0) return std::nullopt;
    const std::unique_ptr<AVFormatContext, InputRelease> input(raw);
    if (avformat_find_stream_info(input.get(), nullptr) < 0) return std::nullopt;
    const AVCodec* codec = nullptr;
    const int index = av_find_best_stream(input.get(), AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (index < 0 || codec == nullptr) return std::nullopt;
    const AVStream* stream = input->streams[index];
    const std::unique_ptr<AVCodecContext, ContextRelease> context(avcodec_alloc_context3(codec));
    if (avcodec_parameters_to_context(context.get(), stream->codecpar) < 0 ||
        avcodec_open2(context.get(), codec, nullptr) < 0)
        return std::nullopt;

    Video video;
    video.container = input->iformat->name;
    video.codec = codec->name;
    video.width = stream->codecpar->width;
    video.height = stream->codecpar->height;
    video.rateNum = stream->avg_frame_rate.num;
    video.rateDen = stream->avg_frame_rate.den;
    if (const char* name =
            av_get_pix_fmt_name(static_cast<AVPixelFormat>(stream->codecpar->format)))
        video.pixelFormat = name;
    // The stream's facts are still returned, with frames at 0 and nothing kept, because screenOf's
    // sampling points fit only this exact size.
    if (video.width != platform::screenWidth * scale ||
        video.height != platform::screenHeight * scale)
        return video; // no screens to read back

    const std::unique_ptr<AVFrame, FrameRelease> frame(av_frame_alloc());
    const std::unique_ptr<AVFrame, FrameRelease> last(av_frame_alloc());
    const std::unique_ptr<AVPacket, PacketRelease> packet(av_packet_alloc());
    // Takes out every frame that is ready. EAGAIN (more input wanted) and EOF (drained) both count
    // as success. The number is tested before it is incremented, so the first frame is 0.
    const auto receive = [&]() -> bool {
        for (;;) {
            const int got = avcodec_receive_frame(context.get(), frame.get());
            if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return true;
            if (got < 0) return false;
            if (keep.contains(video.frames))
                video.kept.push_back(screenOf(*frame, scale, video.worstError));
            // av_frame_move_ref overwrites its target without freeing it, so the old picture is
            // released first.
            av_frame_unref(last.get());
            av_frame_move_ref(last.get(), frame.get());
            ++video.frames;
        }
    };
    while (av_read_frame(input.get(), packet.get()) >= 0) {
        const bool ours = packet->stream_index == index;
        // Packets of other streams are skipped but count as sent, so they do not end the decoding.
        const bool sent = !ours || avcodec_send_packet(context.get(), packet.get()) >= 0;
        av_packet_unref(packet.get());
        if (!sent || !receive()) return std::nullopt;
    }
    // A null packet starts the flush: frames the decoder held back come out now, and would
    // otherwise be lost.
    if (avcodec_send_packet(context.get(), nullptr) < 0 || !receive()) return std::nullopt;
    // If the last frame's own number is in `keep` too, it is kept twice.
    if (keep.contains(-1) && video.frames > 0)
        video.kept.push_back(screenOf(*last, scale, video.worstError));
    return video;
}

} // namespace testing_support
