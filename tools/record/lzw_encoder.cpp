#include "lzw_encoder.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace recording {

namespace {

// Runs shorter than this are stepped through pixel by pixel.
constexpr std::size_t shortRun = 8;

// How many of the pixels from `from` on equal *from, eight at a time.
std::size_t runLength(const std::uint8_t* from, const std::uint8_t* end) {
    const std::uint64_t pattern = *from * 0x0101010101010101ull;
    const std::uint8_t* p = from + 1;
    while (end - p >= 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, p, sizeof word);
        const std::uint64_t differs = word ^ pattern;
        if (differs != 0) {
            // The first differing pixel is the lowest differing byte in memory order.
            const int byte = std::endian::native == std::endian::little
                                 ? std::countr_zero(differs) / 8
                                 : std::countl_zero(differs) / 8;
            return static_cast<std::size_t>(p - from) + static_cast<std::size_t>(byte);
        }
        p += 8;
    }
    while (p < end && *p == *from)
        ++p;
    return static_cast<std::size_t>(p - from);
}

} // namespace

LzwEncoder::LzwEncoder()
    : children_(static_cast<std::size_t>(codeLimit) * colours),
      runs_(static_cast<std::size_t>(colours) * (codeLimit + 1)) {
    start();
}

void LzwEncoder::start() {
    data_.clear();
    bits_ = 0;
    bitCount_ = 0;
    current_ = none;
    currentRun_ = 0;
    reset();
    emit(clearCode);
}

// The dictionary as after a clear code: the roots alone.
void LzwEncoder::reset() {
    std::fill_n(children_.begin(), colours * colours, std::uint16_t{0});
    for (int pixel = 0; pixel < colours; ++pixel) {
        const auto p = static_cast<std::uint8_t>(pixel);
        run(p, 1) = p;
        runLengths_[p] = 1;
    }
    nextCode_ = endCode + 1;
    codeBits_ = minCodeSize + 1;
}

void LzwEncoder::emit(int code) {
    bits_ |= static_cast<std::uint64_t>(code) << bitCount_;
    bitCount_ += codeBits_;
    while (bitCount_ >= 8) {
        data_.push_back(static_cast<std::uint8_t>(bits_ & 0xff));
        bits_ >>= 8;
        bitCount_ -= 8;
    }
    // The decoder, a code behind, widens when it takes the code just written.
    if (nextCode_ >= (1 << codeBits_)) ++codeBits_;
}

// The current string followed by `pixel` gets the next code.
void LzwEncoder::extend(std::uint8_t pixel) {
    child(current_, pixel) = static_cast<std::uint16_t>(nextCode_);
    std::fill_n(children_.begin() + static_cast<std::ptrdiff_t>(nextCode_) * colours, colours,
                std::uint16_t{0});
    // A run one longer than any known: currentRun_ is then runLengths_[pixel].
    if (currentRun_ != 0 && pixel == runOf_)
        run(pixel, ++runLengths_[pixel]) = static_cast<std::uint16_t>(nextCode_);
    ++nextCode_;
}

void LzwEncoder::step(std::uint8_t pixel) {
    if (current_ == none) {
        current_ = pixel;
        currentRun_ = 1;
        runOf_ = pixel;
        return;
    }
    const std::uint16_t longer = child(current_, pixel);
    if (longer != 0) {
        current_ = longer;
        currentRun_ = currentRun_ != 0 && pixel == runOf_ ? currentRun_ + 1 : 0;
        return;
    }
    restartAt(pixel);
}

// The string matched so far is written out; it followed by `pixel` gets the next code (or the
// dictionary, full, is cleared), and a new string starts at `pixel`.
void LzwEncoder::restartAt(std::uint8_t pixel) {
    emit(current_);
    if (nextCode_ >= codeLimit - 1) {
        emit(clearCode);
        reset();
    } else {
        extend(pixel);
    }
    current_ = pixel;
    currentRun_ = 1;
    runOf_ = pixel;
}

void LzwEncoder::add(std::span<const std::uint8_t> pixels) {
    const std::uint8_t* p = pixels.data();
    const std::uint8_t* const end = p + pixels.size();
    while (p < end) {
        const std::size_t n = runLength(p, end);
        if (n >= shortRun) {
            addRun(*p, n);
        } else {
            const auto pixel = static_cast<std::uint8_t>(*p & (colours - 1));
            for (std::size_t i = 0; i < n; ++i)
                step(pixel);
        }
        p += n;
    }
}

void LzwEncoder::addRun(std::uint8_t value, std::size_t count) {
    const auto pixel = static_cast<std::uint8_t>(value & (colours - 1));
    while (count > 0) {
        if (current_ == none || currentRun_ == 0 || runOf_ != pixel) {
            step(pixel); // until the string matched is this pixel repeated
            --count;
            continue;
        }
        // The dictionary holds the run up to runLengths_[pixel]: as far as that, the string
        // only grows; the pixel after it ends the string and makes the next longer run.
        const int known = runLengths_[pixel];
        const auto ahead = static_cast<std::size_t>(known - currentRun_);
        if (count <= ahead) {
            currentRun_ += static_cast<int>(count);
            current_ = run(pixel, currentRun_);
            return;
        }
        count -= ahead + 1;
        current_ = run(pixel, known);
        currentRun_ = known;
        restartAt(pixel);
    }
}

std::span<const std::uint8_t> LzwEncoder::finish() {
    if (current_ != none) emit(current_);
    emit(endCode);
    if (bitCount_ > 0) data_.push_back(static_cast<std::uint8_t>(bits_ & 0xff));
    bits_ = 0;
    bitCount_ = 0;
    current_ = none;
    return data_;
}

} // namespace recording
