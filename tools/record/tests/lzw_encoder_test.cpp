// The LZW encoder against giflib: the same data as giflib's own encoder writes for the same
// pixels, and giflib's decoder gives the pixels back.

#include "record/lzw_encoder.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

struct Image {
    std::string name;
    int width = 0, height = 0;
    Bytes pixels;
};

// Seeded, so that every run tests the same images.
class Lcg {
public:
    explicit Lcg(std::uint32_t seed) : state_(seed) {}
    std::uint32_t next(std::uint32_t below) {
        state_ = state_ * 1664525u + 1013904223u;
        return (state_ >> 8) % below;
    }

private:
    std::uint32_t state_;
};

// Runs of one colour from 1 to 3000 pixels between bursts of noise, over enough pixels that
// the dictionary fills several times, also in the middle of runs; some runs repeat the colour
// before them.
Image runsAndNoise() {
    Image image{"runs_and_noise", 640, 480, {}};
    Lcg random(16);
    const auto size = static_cast<std::size_t>(image.width * image.height);
    std::uint8_t colour = 0;
    while (image.pixels.size() < size) {
        for (std::uint32_t i = random.next(60); i > 0; --i)
            image.pixels.push_back(static_cast<std::uint8_t>(random.next(16)));
        if (random.next(4) != 0) colour = static_cast<std::uint8_t>(random.next(16));
        image.pixels.insert(image.pixels.end(), 1 + random.next(3000), colour);
    }
    image.pixels.resize(size);
    return image;
}

std::vector<Image> images() {
    std::vector<Image> all;
    Image noise{"noise", 300, 200, {}}; // no runs: clear codes every few thousand pixels
    Lcg random(7);
    for (int i = 0; i < noise.width * noise.height; ++i)
        noise.pixels.push_back(static_cast<std::uint8_t>(random.next(16)));
    all.push_back(noise);
    all.push_back(runsAndNoise());
    all.push_back({"one_pixel", 1, 1, {9}});
    // One colour throughout: the longest runs the dictionary can hold.
    all.push_back({"one_colour", 640, 480, Bytes(640 * 480, 5)});
    // Only the low four bits are pixels; giflib masks the rest off too.
    Image high{"high_bits", 16, 16, {}};
    for (int i = 0; i < 256; ++i)
        high.pixels.push_back(static_cast<std::uint8_t>(i * 37));
    all.push_back(high);
    return all;
}

int writeToBytes(GifFileType* gif, const GifByteType* bytes, int length) {
    auto* out = static_cast<Bytes*>(gif->UserData);
    out->insert(out->end(), bytes, bytes + length);
    return length;
}

struct Reader {
    const Bytes* bytes;
    std::size_t at = 0;
};

int readFromBytes(GifFileType* gif, GifByteType* into, int length) {
    auto* in = static_cast<Reader*>(gif->UserData);
    const std::size_t n = std::min(static_cast<std::size_t>(length), in->bytes->size() - in->at);
    std::memcpy(into, in->bytes->data() + in->at, n);
    in->at += n;
    return static_cast<int>(n);
}

ColorMapObject* greys() {
    std::array<GifColorType, 16> colours{};
    for (std::size_t i = 0; i < colours.size(); ++i) {
        const auto v = static_cast<GifByteType>(i * 17);
        colours[i] = {v, v, v};
    }
    return GifMakeMapObject(16, colours.data());
}

// A whole GIF file of the image as giflib's encoder writes it.
Bytes giflibFile(const Image& image) {
    Bytes file;
    int error = 0;
    GifFileType* gif = EGifOpen(&file, writeToBytes, &error);
    EXPECT_NE(gif, nullptr);
    ColorMapObject* map = greys();
    EXPECT_EQ(EGifPutScreenDesc(gif, image.width, image.height, 8, 0, map), GIF_OK);
    GifFreeMapObject(map);
    EXPECT_EQ(EGifPutImageDesc(gif, 0, 0, image.width, image.height, false, nullptr), GIF_OK);
    Bytes line;
    for (int y = 0; y < image.height; ++y) {
        const auto row = image.pixels.begin() + y * image.width;
        line.assign(row, row + image.width); // giflib masks the line in place
        EXPECT_EQ(EGifPutLine(gif, line.data(), image.width), GIF_OK);
    }
    EXPECT_EQ(EGifCloseFile(gif, &error), GIF_OK);
    return file;
}

// The same file around data of our own: header, screen and colours from giflib's, then the
// image descriptor, code size, the data in sub-blocks and the trailer.
Bytes fileAround(const Image& image, const Bytes& data) {
    Bytes file = giflibFile({image.name, image.width, image.height,
                             Bytes(static_cast<std::size_t>(image.width * image.height), 0)});
    file.resize(13 + 3 * 16);
    const auto w = static_cast<std::uint8_t>(image.width),
               h = static_cast<std::uint8_t>(image.height);
    const Bytes descriptor{0x2c,
                           0,
                           0,
                           0,
                           0,
                           w,
                           static_cast<std::uint8_t>(image.width >> 8),
                           h,
                           static_cast<std::uint8_t>(image.height >> 8),
                           0,
                           recording::LzwEncoder::minCodeSize};
    file.insert(file.end(), descriptor.begin(), descriptor.end());
    for (std::size_t at = 0; at < data.size(); at += 255) {
        const std::size_t n = std::min<std::size_t>(255, data.size() - at);
        file.push_back(static_cast<std::uint8_t>(n));
        file.insert(file.end(), data.begin() + static_cast<std::ptrdiff_t>(at),
                    data.begin() + static_cast<std::ptrdiff_t>(at + n));
    }
    file.push_back(0);
    file.push_back(0x3b);
    return file;
}

// The first image's LZW data without its sub-block lengths, read with giflib's decoder.
Bytes lzwData(const Bytes& file) {
    Reader reader{&file};
    int error = 0;
    GifFileType* gif = DGifOpen(&reader, readFromBytes, &error);
    EXPECT_NE(gif, nullptr);
    GifRecordType type{};
    EXPECT_EQ(DGifGetRecordType(gif, &type), GIF_OK);
    EXPECT_EQ(type, IMAGE_DESC_RECORD_TYPE);
    EXPECT_EQ(DGifGetImageDesc(gif), GIF_OK);
    int codeSize = 0;
    GifByteType* block = nullptr;
    EXPECT_EQ(DGifGetCode(gif, &codeSize, &block), GIF_OK);
    EXPECT_EQ(codeSize, recording::LzwEncoder::minCodeSize);
    Bytes data;
    while (block != nullptr) {
        data.insert(data.end(), block + 1, block + 1 + block[0]);
        EXPECT_EQ(DGifGetCodeNext(gif, &block), GIF_OK);
    }
    DGifCloseFile(gif, &error);
    return data;
}

Bytes decodedPixels(const Bytes& file) {
    Reader reader{&file};
    int error = 0;
    GifFileType* gif = DGifOpen(&reader, readFromBytes, &error);
    EXPECT_NE(gif, nullptr);
    EXPECT_EQ(DGifSlurp(gif), GIF_OK) << GifErrorString(gif->Error);
    Bytes pixels;
    if (gif->ImageCount == 1) {
        const SavedImage& image = gif->SavedImages[0];
        pixels.assign(image.RasterBits,
                      image.RasterBits + image.ImageDesc.Width * image.ImageDesc.Height);
    }
    DGifCloseFile(gif, &error);
    return pixels;
}

TEST(LzwEncoder, WritesGiflibsDataAndGiflibDecodesIt) {
    recording::LzwEncoder encoder; // one for all images: each start() begins afresh
    for (const Image& image : images()) {
        encoder.start();
        // Rows as the GIF writer gives them, runs of 8 and more through addRun as well.
        for (int y = 0; y < image.height; ++y) {
            const auto row = image.pixels.begin() + y * image.width;
            if (y % 2 == 0) {
                encoder.add(std::span(&*row, static_cast<std::size_t>(image.width)));
                continue;
            }
            for (auto from = row; from != row + image.width;) {
                const auto to = std::find_if(from, row + image.width,
                                             [&](std::uint8_t p) { return p != *from; });
                encoder.addRun(*from, static_cast<std::size_t>(to - from));
                from = to;
            }
        }
        const auto span = encoder.finish();
        const Bytes data(span.begin(), span.end());

        EXPECT_EQ(data, lzwData(giflibFile(image))) << image.name;
        Bytes masked = image.pixels;
        for (std::uint8_t& p : masked)
            p &= 15;
        EXPECT_EQ(decodedPixels(fileAround(image, data)), masked) << image.name;
    }
}

} // namespace
