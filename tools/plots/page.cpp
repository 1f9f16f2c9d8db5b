/*
 * Formats the caption of a run and draws the title and caption at the top left of a figure.
 */
#include "page.h"

#include "text.h"

#include <cstdio>

namespace plots {

namespace {

// 130000 as "130,000".
std::string grouped(std::int64_t n) {
    const std::string digits = std::to_string(n < 0 ? -n : n);
    std::string out = n < 0 ? "-" : "";
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in where a multiple of three digits remains: in "130000" that is before
        // index 3.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

} // namespace

std::string captionText(const RunCaption& run) {
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.1f", run.simulatedSeconds);
    return "seed " + std::to_string(run.seed) + " · " + grouped(run.frames) + " frames · " +
           seconds + " s simulated";
}

double drawHeading(const Figure& figure, std::string_view title, std::string_view caption) {
    cairo_t* cr = figure.cr();
    drawText(cr, pageMargin, pageMargin, title, {20, Weight::bold, ink}, Align::start,
             Baseline::top);
    drawText(cr, pageMargin, pageMargin + 28, caption, {13, Weight::normal, mutedInk}, Align::start,
             Baseline::top);
    // With a margin of 24 the caption's top is at 52 and the returned y is 74.
    return pageMargin + 50;
}

} // namespace plots
