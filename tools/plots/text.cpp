/*
 * Measures and draws single lines of text. Both functions select the font inside a save and
 * restore pair, so the caller's font, colour and transform stay as they were.
 */
#include "text.h"

#include <numbers>
#include <string>

namespace plots {

namespace {

void selectFont(cairo_t* cr, const TextStyle& style) {
    cairo_select_font_face(cr, fontFamily, CAIRO_FONT_SLANT_NORMAL,
                           style.weight == Weight::bold ? CAIRO_FONT_WEIGHT_BOLD
                                                        : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, style.size);
}

} // namespace

double textWidth(cairo_t* cr, std::string_view text, const TextStyle& style) {
    cairo_save(cr);
    selectFont(cr, style);
    // cairo needs a terminated string, which a string_view does not promise.
    const std::string s(text);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, s.c_str(), &extents);
    cairo_restore(cr);
    return extents.x_advance;
}

void drawText(cairo_t* cr, double x, double y, std::string_view text, const TextStyle& style,
              Align align, Baseline baseline, double degrees) {
    cairo_save(cr);
    selectFont(cr, style);
    const std::string s(text);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, s.c_str(), &extents);
    cairo_font_extents_t font;
    cairo_font_extents(cr, &font);
    double dx = 0;
    if (align == Align::middle) dx = -extents.x_advance / 2;
    if (align == Align::end) dx = -extents.x_advance;
    // From the font's ascent and descent rather than the text's own ink, so that labels of
    // one row share a baseline whatever letters they have.
    double dy = 0;
    if (baseline == Baseline::top) dy = font.ascent;
    // With an ascent of 12 and a descent of 4 the baseline lies 4 below the anchor, which centres
    // the font's height on it.
    if (baseline == Baseline::middle) dy = (font.ascent - font.descent) / 2;
    cairo_translate(cr, x, y);
    // cairo's y axis points down, so its positive angles turn clockwise; the minus makes them
    // counterclockwise.
    cairo_rotate(cr, -degrees * std::numbers::pi / 180);
    cairo_move_to(cr, dx, dy);
    setColour(cr, style.colour);
    cairo_show_text(cr, s.c_str());
    // cairo_restore leaves the path alone, so the current point left by the text is cleared here.
    cairo_new_path(cr);
    cairo_restore(cr);
}

} // namespace plots
