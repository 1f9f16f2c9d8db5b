#pragma once

#include <cairo.h>

#include <string>
#include <string_view>
#include <vector>

namespace plots {

struct Rect {
    double x = 0, y = 0, width = 0, height = 0;
    double right() const { return x + width; }
    double bottom() const { return y + height; }
};

// A linear map from data values [lo, hi] to page coordinates [from, to].
class Scale {
public:
    Scale(double lo, double hi, double from, double to);
    double operator()(double value) const { return from_ + (value - lo_) * factor_; }
    double lo() const { return lo_; }
    double hi() const { return hi_; }

private:
    double lo_, hi_, from_, factor_;
};

// Tick values in [lo, hi]: the multiples of a step of 1, 2 or 5 times a power of ten that
// gives about `count` of them, or of `minStep` (a whole number: 1 for counts of cars) where
// that step would be smaller.
struct Ticks {
    std::vector<double> values;
    double step = 1;
};
Ticks ticks(double lo, double hi, int count, double minStep = 0);

// A tick value with as many decimals as the step needs ("0", "2.5", "120").
std::string tickLabel(double value, double step);

enum class Grid { none, lines };

// Ticks, tick labels, the axis line and the axis label (name and unit, "time (s)") along the
// bottom or the left of `plot`; with Grid::lines also light lines across the plot.
void drawBottomAxis(cairo_t* cr, const Rect& plot, const Scale& x, const Ticks& t,
                    std::string_view label, Grid grid);
void drawLeftAxis(cairo_t* cr, const Rect& plot, const Scale& y, const Ticks& t,
                  std::string_view label, Grid grid);

} // namespace plots
