#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace recording {

// GIF's LZW for sixteen-colour images (minimum code size 4), written as giflib writes it: a
// clear code first and again whenever the last of the 4096 codes is due, the longest string
// already known taken at every step, codes widened one code after the dictionary outgrows
// them. The data is therefore byte for byte what giflib's own encoder makes of the same pixels.
// Runs of one colour cost a step per code written, not per pixel: the dictionary's strings of
// that colour alone are known by length. Memory is fixed after construction, apart from the
// data of the image being written.
class LzwEncoder {
public:
    static constexpr int minCodeSize = 4;

    LzwEncoder();

    // Begins an image; the data of the one before is dropped.
    void start();
    // The image's next pixels, row after row: palette indices, only the low four bits count.
    void add(std::span<const std::uint8_t> pixels);
    void addRun(std::uint8_t pixel, std::size_t count);
    // Ends the image. Its data, the codes packed from the least significant bit up without
    // GIF's sub-block lengths, stays valid until start().
    std::span<const std::uint8_t> finish();

private:
    static constexpr int colours = 1 << minCodeSize;
    static constexpr int codeLimit = 4096;
    static constexpr int clearCode = colours;
    static constexpr int endCode = colours + 1;
    static constexpr int none = -1;

    void reset();
    void step(std::uint8_t pixel);
    void restartAt(std::uint8_t pixel);
    void extend(std::uint8_t pixel);
    void emit(int code);
    std::uint16_t& child(int code, std::uint8_t pixel) {
        return children_[static_cast<std::size_t>(code) * colours + pixel];
    }
    std::uint16_t& run(std::uint8_t pixel, int length) {
        return runs_[static_cast<std::size_t>(pixel) * (codeLimit + 1) +
                     static_cast<std::size_t>(length)];
    }

    // The dictionary: the code of each string followed by each pixel, 0 for none (no string
    // gets code 0 or any other root's code).
    std::vector<std::uint16_t> children_;
    // The code of each pixel repeated 1 to runLengths_[pixel] times: those are all in the
    // dictionary, since each such string is made from the one a pixel shorter.
    std::vector<std::uint16_t> runs_;
    std::array<int, colours> runLengths_{};

    int current_ = none;     // code of the string matched so far
    int currentRun_ = 0;     // its length if it is one pixel repeated, else 0
    std::uint8_t runOf_ = 0; // that pixel
    int nextCode_ = 0;
    int codeBits_ = 0;

    std::uint64_t bits_ = 0; // codes not yet whole bytes, from bit 0
    int bitCount_ = 0;
    std::vector<std::uint8_t> data_;
};

} // namespace recording
