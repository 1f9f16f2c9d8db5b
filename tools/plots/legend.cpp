/*
 * Draws legend entries as a swatch followed by its label, flowing left to right and wrapping into
 * rows. drawLegend measures each label with the same style it draws it in, so the wrapping matches
 * what appears on the page.
 */
#include "legend.h"

#include "text.h"

namespace plots {

namespace {

constexpr TextStyle entryText{12, Weight::normal, ink};
constexpr double swatchWidth = 26;
constexpr double swatchHeight = 12;
constexpr double rowHeight = 20;
constexpr double gap = 18;

} // namespace

void drawSwatch(cairo_t* cr, const Swatch& swatch, double x, double y, double w, double h) {
    cairo_save(cr);
    if (swatch.kind == Swatch::Kind::box) {
        setColour(cr, swatch.colour);
        // A split box of height 12 gets 6 pixels of each colour.
        cairo_rectangle(cr, x, y, w, swatch.lower ? h / 2 : h);
        cairo_fill(cr);
        if (swatch.lower) {
            setColour(cr, *swatch.lower);
            cairo_rectangle(cr, x, y + h / 2, w, h / 2);
            cairo_fill(cr);
        }
        setColour(cr, rgb(0x000000, 0.35));
        cairo_set_line_width(cr, 1);
        // The half-pixel inset puts the one-pixel outline on whole pixels, inside the box.
        cairo_rectangle(cr, x + 0.5, y + 0.5, w - 1, h - 1);
        cairo_stroke(cr);
    } else {
        setColour(cr, swatch.background);
        cairo_rectangle(cr, x, y, w, h);
        cairo_fill(cr);
        setColour(cr, swatch.colour);
        cairo_set_line_width(cr, swatch.lineWidth);
        // An empty pattern passes a count of 0, which turns dashing off.
        cairo_set_dash(cr, swatch.dash.data(), static_cast<int>(swatch.dash.size()), 0);
        cairo_move_to(cr, x + 2, y + h / 2);
        cairo_line_to(cr, x + w - 2, y + h / 2);
        cairo_stroke(cr);
    }
    cairo_restore(cr);
}

double drawLegend(cairo_t* cr, double x, double y, double maxWidth,
                  std::span<const LegendEntry> entries) {
    double cx = x;
    double cy = y;
    for (const LegendEntry& entry : entries) {
        const double width = swatchWidth + 6 + textWidth(cr, entry.label, entryText);
        // An entry wider than maxWidth stays on its row if it is the first there, so no row is
        // left empty.
        if (cx > x && cx + width > x + maxWidth) {
            cx = x;
            cy += rowHeight;
        }
        drawSwatch(cr, entry.swatch, cx, cy + (rowHeight - swatchHeight) / 2, swatchWidth,
                   swatchHeight);
        drawText(cr, cx + swatchWidth + 6, cy + rowHeight / 2, entry.label, entryText, Align::start,
                 Baseline::middle);
        cx += width + gap;
    }
    // Two rows give 20 + 20 = 40.
    return entries.empty() ? 0 : cy - y + rowHeight;
}

} // namespace plots
