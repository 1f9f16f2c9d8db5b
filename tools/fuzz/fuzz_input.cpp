/*
 * Reads the bytes front to back and builds at most maxOps drawing calls from them. decode() takes
 * one byte to choose the call, then as many as its arguments need, from a single Reader that keeps
 * the position. The order of the reads is therefore the input format, and changing it changes what
 * saved inputs mean.
 */
#include "fuzz_input.h"

#include <algorithm>
#include <array>
#include <climits>

namespace fuzz {

namespace {

class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> data) : data_(data) {}
    bool done() const { return at_ >= data_.size(); }
    std::uint8_t byte() { return at_ < data_.size() ? data_[at_++] : 0; }
    std::uint32_t bytes(int n) {
        // The first byte ends up highest: 0x01, 0x02 give 0x0102 = 258. More than 4 bytes would
        // shift the first ones out.
        std::uint32_t v = 0;
        for (int i = 0; i < n; ++i)
            v = v << 8 | byte();
        return v;
    }

    // Mostly values near the screen, often the edges and the ends of int, sometimes any int.
    int value() {
        constexpr std::array<std::int64_t, 16> edges{
            0,     639,    640,     479,     480,     -1,         320,     240,
            32767, -32768, INT_MAX, INT_MIN, 1 << 20, -(1 << 20), 1 << 30, -(1 << 30)};
        const std::uint8_t selector = byte();
        // Of 256 selectors, 160 come here, 64 go to the edges and 32 to a full int. The cast makes
        // 0xFFFF -1.
        if (selector < 160) return static_cast<std::int16_t>(bytes(2));
        if (selector < 224) {
            // Summed in 64 bits, so INT_MAX + 127 does not overflow before the clamp.
            const std::int64_t v =
                edges[selector % edges.size()] + static_cast<std::int8_t>(byte());
            return static_cast<int>(std::clamp<std::int64_t>(v, INT_MIN, INT_MAX));
        }
        return static_cast<int>(bytes(4));
    }

private:
    std::span<const std::uint8_t> data_;
    std::size_t at_ = 0;
};

} // namespace

std::vector<Op> decode(std::span<const std::uint8_t> data) {
    Reader in(data);
    std::vector<Op> ops;
    while (!in.done() && ops.size() < maxOps) {
        Op op;
        // Nine is the number of Call enumerators; one added at the end without raising it would
        // never be decoded.
        op.call = static_cast<Call>(in.byte() % 9);
        switch (op.call) {
        case Call::setcolor: op.a = in.value(); break;
        case Call::setlinestyle:
            // Style and thickness mostly valid; the pattern is any 16 bits.
            op.a = static_cast<std::int8_t>(in.byte()) % 6;
            op.b = static_cast<int>(in.bytes(2));
            op.c = in.byte() % 2 == 0 ? 1 : (in.byte() % 4 == 0 ? in.value() : 3);
            break;
        case Call::setfillstyle:
            // The signed remainder runs from -13 to 13, so negative styles occur too.
            op.a = static_cast<std::int8_t>(in.byte()) % 14;
            op.b = in.value();
            break;
        case Call::line:
        case Call::fillellipse:
        case Call::bar:
            op.a = in.value();
            op.b = in.value();
            op.c = in.value();
            op.d = in.value();
            break;
        case Call::putpixel:
            op.a = in.value();
            op.b = in.value();
            op.c = in.value();
            break;
        case Call::fillpoly:
        case Call::refill: {
            const std::size_t count = in.byte() % (maxPoints + 1);
            // numpoints: usually the count, sometimes anything.
            op.a = in.byte() % 8 == 0 ? in.value() : static_cast<int>(count);
            op.b = in.value(); // refill: fill colour
            op.c = in.value(); // refill: outline colour
            // The points follow count even where op.a says otherwise.
            for (std::size_t i = 0; i < 2 * count; ++i)
                op.points.push_back(in.value());
            break;
        }
        }
        ops.push_back(std::move(op));
    }
    return ops;
}

} // namespace fuzz
