/*
 * Turns argument text into checked numbers and wraps CLI11's parsing so that each outcome becomes
 * an exit status or leave to go on. The number validators call decimal() or microseconds() and
 * compare the result with their range; the text a validator returns is the error. parse() looks
 * for missing values first, then lets CLI11 run, and sends both kinds of error through
 * usageFailure().
 */
#include "command_line.h"

#include <charconv>
#include <cstdio>

namespace command_line {

namespace {

// "4294967295", or "0.000001" for microseconds shown as seconds.
std::string secondsText(std::int64_t micros) {
    // Expects 0 or more, since a negative remainder would put a minus sign among the digits.
    // 500,000 gives "0" and "500000", and stripping the zeros leaves "0.5".
    std::string text = std::to_string(micros / 1'000'000);
    std::int64_t fraction = micros % 1'000'000;
    if (fraction == 0) return text;
    std::string digits = std::to_string(fraction);
    // The leading zeros carry the place value: 1 microsecond gives "1", padded to "000001".
    digits.insert(0, 6 - digits.size(), '0');
    while (digits.back() == '0')
        digits.pop_back();
    return text + "." + digits;
}

// CLI11 takes the next argument as an option's value even when it is another option
// ("--png --hash" would write a file named --hash): refuse that.
std::optional<std::string> missingValue(const CLI::App& app, int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--") break;
        if (!arg.starts_with("--")) continue;
        const std::size_t equals = arg.find('=');
        const std::string name(arg.substr(0, equals));
        const CLI::Option* option = app.get_option_no_throw(name);
        if (option == nullptr || option->get_items_expected_max() == 0) continue; // flags, unknowns
        if (equals != std::string_view::npos) {
            if (equals + 1 == arg.size()) return name + " needs a value";
            continue;
        }
        // Only two dashes count as another option, so a negative number such as -5 passes as a
        // value here.
        if (i + 1 == argc || std::string_view(argv[i + 1]).starts_with("--"))
            return name + " needs a value";
        ++i;
    }
    return std::nullopt;
}

} // namespace

std::optional<std::int64_t> decimal(std::string_view text) {
    std::int64_t value = 0;
    // from_chars stops at the first character that does not fit: "1e3" yields 1 with end at the e,
    // so the end must be compared as well as the error.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

CLI::Validator wholeNumber(std::int64_t min, std::int64_t max) {
    const std::string range = std::to_string(min) + " to " + std::to_string(max);
    return CLI::Validator(
        [=](std::string& text) -> std::string {
            const auto value = decimal(text);
            if (!value || *value < min || *value > max)
                return "'" + text + "' is not a whole number from " + range;
            return {};
        },
        "INT " + range);
}

std::optional<std::int64_t> microseconds(std::string_view text) {
    const std::size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    // The sign is refused here because "-0.5" has the whole part "-0", which decimal() reads as 0,
    // losing the minus.
    if (whole.empty() || whole.front() == '-') return std::nullopt;
    const auto seconds = decimal(whole);
    if (!seconds || *seconds > INT64_MAX / 1'000'000) return std::nullopt;
    std::int64_t fraction = 0;
    if (point != std::string_view::npos) {
        const std::string_view digits = text.substr(point + 1);
        if (digits.empty() || digits.size() > 6) return std::nullopt;
        for (const char c : digits) {
            if (c < '0' || c > '9') return std::nullopt;
            fraction = fraction * 10 + (c - '0');
        }
        // Scales to six places: "5" becomes 500,000.
        for (std::size_t i = digits.size(); i < 6; ++i)
            fraction *= 10;
    }
    // The bound above covers the product only; at 9223372036854 seconds just 775,807 microseconds
    // more fit. Subtracting from INT64_MAX keeps the test itself from overflowing.
    if (*seconds * 1'000'000 > INT64_MAX - fraction) return std::nullopt;
    return *seconds * 1'000'000 + fraction;
}

CLI::Validator seconds(std::int64_t minMicros, std::int64_t maxMicros) {
    const std::string range = secondsText(minMicros) + " to " + secondsText(maxMicros);
    return CLI::Validator(
        [=](std::string& text) -> std::string {
            const auto value = microseconds(text);
            if (!value || *value < minMicros || *value > maxMicros)
                return "'" + text + "' is not a number of seconds (at most six decimals) from " +
                       range;
            return {};
        },
        "SECONDS " + range);
}

CLI::Validator fileName() {
    return CLI::Validator(
        [](const std::string& text) -> std::string {
            return text.empty() ? "empty file name" : "";
        },
        "");
}

std::optional<int> parse(CLI::App& app, int argc, char** argv) {
    try {
        // Thrown inside the try so that it ends in the ParseError handler like CLI11's own errors.
        // The help and version exceptions derive from ParseError too, so their handlers must stay
        // ahead of that one.
        if (const auto missing = missingValue(app, argc, argv))
            throw CLI::ArgumentMismatch(*missing);
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::fputs(app.help().c_str(), stdout);
        return 0;
    } catch (const CLI::CallForVersion& e) {
        std::printf("%s\n", e.what());
        return 0;
    } catch (const CLI::ParseError& e) {
        return usageFailure(app, e.what());
    }
    return std::nullopt;
}

int usageFailure(const CLI::App& app, const std::string& message) {
    std::fprintf(stderr, "%s: %s\n%s", app.get_name().c_str(), message.c_str(), app.help().c_str());
    return usageError;
}

} // namespace command_line
