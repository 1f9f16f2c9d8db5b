/*
 * Chooses round tick values for a range, writes them as text and draws them as a bottom or left
 * axis. A caller first gets its values from ticks(), then passes them with a Scale to an axis
 * function, which places each mark through the scale and labels it with tickLabel(). The step
 * travels with the values because it decides how many decimals the labels need. Both axis
 * functions save and restore the cairo state around their work.
 */
#include "axes.h"

#include "colours.h"
#include "text.h"

#include <cmath>
#include <cstdio>

namespace plots {

namespace {

constexpr double tickLength = 5;
constexpr TextStyle tickText{12, Weight::normal, ink};
constexpr TextStyle labelText{13, Weight::normal, ink};

// Lines of odd width on whole pixels land on pixel centres and stay sharp.
double crisp(double v) { return std::floor(v) + 0.5; }

void line(cairo_t* cr, double x1, double y1, double x2, double y2) {
    cairo_move_to(cr, x1, y1);
    cairo_line_to(cr, x2, y2);
    cairo_stroke(cr);
}

} // namespace

// An empty or reversed range gets the factor 0 instead of a division by zero.
Scale::Scale(double lo, double hi, double from, double to)
    : lo_(lo), hi_(hi), from_(from), factor_(hi > lo ? (to - from) / (hi - lo) : 0) {}

Ticks ticks(double lo, double hi, int count, double minStep) {
    Ticks t;
    // Written as a negation so that a NaN bound also ends here, with a single tick.
    if (!(hi > lo) || count < 1) {
        t.values.push_back(lo);
        return t;
    }
    const double raw = (hi - lo) / count;
    int exponent = static_cast<int>(std::floor(std::log10(raw)));
    const double residual = raw / std::pow(10, exponent);
    // The count is a target, not a limit. For -130 to 235 with 6 wanted, raw is about 60.8, the
    // residual 6.08 and the multiple 5, so the step is 50 and seven ticks run from -100 to 200.
    double multiple = residual < 1.5 ? 1 : residual < 3.5 ? 2 : residual < 7.5 ? 5 : 10;
    if (multiple * std::pow(10, exponent) < minStep) {
        multiple = minStep;
        exponent = 0;
    }
    // A value k x multiple x 10^exponent, divided rather than multiplied by the power for
    // small steps, so that 3 x 0.1 comes out as 0.3 and not 0.30000000000000004.
    auto value = [&](double k) {
        return exponent < 0 ? k * multiple / std::pow(10, -exponent)
                            : k * multiple * std::pow(10, exponent);
    };
    t.step = value(1);
    // Counting in whole k avoids summing up rounding errors, and the small margins keep a tick
    // that falls exactly on an end of the range.
    for (double k = std::ceil(lo / t.step - 1e-9); value(k) <= hi + t.step * 1e-9; ++k)
        t.values.push_back(k == 0 ? 0 : value(k));
    return t;
}

std::string tickLabel(double value, double step) {
    int decimals = 0;
    // Adds decimals until the step is whole at that precision, at most six: 0.25 gives 2.5, then
    // 25, so two.
    while (decimals < 6 && std::fabs(step * std::pow(10, decimals) -
                                     std::round(step * std::pow(10, decimals))) > 1e-6)
        ++decimals;
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    std::string s = text;
    // A small negative value can round to "-0.00"; its sign is dropped.
    if (s.find_first_not_of("-0.") == std::string::npos && s.front() == '-') s.erase(0, 1);
    return s;
}

void drawBottomAxis(cairo_t* cr, const Rect& plot, const Scale& x, const Ticks& t,
                    std::string_view label, Grid grid) {
    cairo_save(cr);
    cairo_set_line_width(cr, 1);
    for (const double v : t.values) {
        const double px = crisp(x(v));
        if (grid == Grid::lines) {
            setColour(cr, gridLine);
            line(cr, px, plot.y, px, plot.bottom());
        }
        setColour(cr, ink);
        line(cr, px, plot.bottom(), px, plot.bottom() + tickLength);
        drawText(cr, px, plot.bottom() + tickLength + 3, tickLabel(v, t.step), tickText,
                 Align::middle, Baseline::top);
    }
    setColour(cr, ink);
    line(cr, plot.x, crisp(plot.bottom()), plot.right(), crisp(plot.bottom()));
    drawText(cr, plot.x + plot.width / 2, plot.bottom() + tickLength + 22, label, labelText,
             Align::middle, Baseline::top);
    cairo_restore(cr);
}

void drawLeftAxis(cairo_t* cr, const Rect& plot, const Scale& y, const Ticks& t,
                  std::string_view label, Grid grid) {
    cairo_save(cr);
    cairo_set_line_width(cr, 1);
    double widest = 0;
    for (const double v : t.values) {
        const double py = crisp(y(v));
        if (grid == Grid::lines) {
            setColour(cr, gridLine);
            line(cr, plot.x, py, plot.right(), py);
        }
        setColour(cr, ink);
        line(cr, plot.x - tickLength, py, plot.x, py);
        const std::string text = tickLabel(v, t.step);
        // The axis title is placed left of the widest label, so it is drawn after the loop.
        widest = std::max(widest, textWidth(cr, text, tickText));
        drawText(cr, plot.x - tickLength - 3, py, text, tickText, Align::end, Baseline::middle);
    }
    setColour(cr, ink);
    line(cr, crisp(plot.x), plot.y, crisp(plot.x), plot.bottom());
    drawText(cr, plot.x - tickLength - 10 - widest, plot.y + plot.height / 2, label, labelText,
             Align::middle, Baseline::alphabetic, 90);
    cairo_restore(cr);
}

} // namespace plots
