#include "page.h"

#include "text.h"

#include <cstdio>

namespace plots {

namespace {

std::string grouped(std::int64_t n) {
    std::string digits = std::to_string(n < 0 ? -n : n);
    for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3)
        digits.insert(static_cast<std::size_t>(i), ",");
    return n < 0 ? "-" + digits : digits;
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
    return pageMargin + 50;
}

} // namespace plots
