#pragma once

#include "platform/clock.h"

#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace analysis {

// Times in a CSV file: the clock's microseconds as seconds or milliseconds (the value is the
// number of decimals a microsecond needs).
enum class TimeUnit { seconds = 6, milliseconds = 3 };

// One CSV row built in a fixed buffer, without allocating: a trace of a long run has millions
// of rows. Fields are numbers and short texts (no quoting).
class CsvRow {
public:
    CsvRow& number(std::int64_t value) {
        separate();
        end_ = std::to_chars(end_, last(), value).ptr;
        return *this;
    }
    CsvRow& text(std::string_view value) {
        separate();
        for (const char c : value)
            *end_++ = c;
        return *this;
    }
    // A time, exactly, with only the decimals it needs: 1.5 s is "1.5", 2 s is "2".
    CsvRow& time(platform::Micros t, TimeUnit unit) {
        return exact(t.count(), static_cast<int>(unit));
    }
    // An empty field for no time.
    CsvRow& time(const std::optional<platform::Micros>& t, TimeUnit unit) {
        return t ? time(*t, unit) : text("");
    }

    // The row and its newline; the row itself stays as it is.
    std::string_view line() {
        *end_ = '\n';
        return {buffer_.data(), length() + 1};
    }
    // Keeps the first `length` characters (the fields shared by several rows).
    std::size_t length() const { return static_cast<std::size_t>(end_ - buffer_.data()); }
    void truncate(std::size_t length) {
        end_ = buffer_.data() + length;
        first_ = length == 0;
    }

private:
    // value / 10^decimals, with only the decimals it needs.
    CsvRow& exact(std::int64_t value, int decimals) {
        separate();
        if (value < 0) *end_++ = '-';
        const std::int64_t magnitude = value < 0 ? -value : value;
        std::int64_t unit = 1;
        for (int d = 0; d < decimals; ++d)
            unit *= 10;
        end_ = std::to_chars(end_, last(), magnitude / unit).ptr;
        std::int64_t fraction = magnitude % unit;
        if (fraction == 0) return *this;
        int digits = decimals;
        while (fraction % 10 == 0) {
            fraction /= 10;
            --digits;
        }
        *end_++ = '.';
        for (int d = digits - 1; d >= 0; --d) {
            end_[d] = static_cast<char>('0' + fraction % 10);
            fraction /= 10;
        }
        end_ += digits;
        return *this;
    }

    void separate() {
        if (!first_) *end_++ = ',';
        first_ = false;
    }
    char* last() { return buffer_.data() + buffer_.size() - 1; } // room for the newline

    std::array<char, 512> buffer_{};
    char* end_ = buffer_.data();
    bool first_ = true;
};

} // namespace analysis
