/*
 * Shapes are drawn in two steps: the outline functions only add to the context's current path, and
 * paint or paintGradient then fills it and uses it up. That path and the source colour are the
 * state the functions share, so several outlines can be collected before one paint. Text goes
 * through a Pango layout turned into a path, which is measured first and then scaled to fit its
 * space. Text and shadow fill what they draw themselves and leave no path behind.
 */
#include "tools/assetgen/pictures_kit.h"

#include <pango/pangocairo.h>

#include <algorithm>

namespace assetgen::kit {

bool Job::has(const std::string& word) const { return std::find(words.begin(), words.end(), word) != words.end(); }

// Only words that begin with a digit count, so k steps down past those alone: with the words
// "eggbox" and "2", num(0, 1) gives 2 and num(1, 7) gives 7. A word with a minus sign is passed
// over.
int Job::num(int k, int fallback) const {
    for (const auto& w : words) {
        if (!w.empty() && std::isdigit(static_cast<unsigned char>(w[0]))) {
            if (k-- == 0) return std::atoi(w.c_str());
        }
    }
    return fallback;
}

void colour(cairo_t* cr, Rgb c, double a) { cairo_set_source_rgba(cr, c.r, c.g, c.b, a); }

void roundRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    // A radius over half the shorter side would make the corners overlap: 40 by 20 with r 30 is
    // drawn with r 10.
    r = std::min({r, w / 2, h / 2});
    cairo_new_sub_path(cr);
    // cairo_arc joins each corner to the one before by a straight line, which is how the four
    // sides arise.
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 1.5 * M_PI);
    cairo_close_path(cr);
}

void ellipse(cairo_t* cr, double cx, double cy, double rx, double ry) {
    // A scale of zero would put the cairo context into an error state that stops all later
    // drawing.
    if (rx <= 0 || ry <= 0) return;
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    // The path survives the restore but the scale does not, so a later stroke has the same width
    // all round.
    cairo_restore(cr);
}

void star(cairo_t* cr, double cx, double cy, double r1, double r2, int points) {
    cairo_new_sub_path(cr);
    for (int i = 0; i < points * 2; ++i) {
        // Corners start at the top and alternate between r1 and r2: 5 points make 10 corners, 36
        // degrees apart.
        double a = -M_PI / 2 + i * M_PI / points;
        double r = (i % 2) ? r2 : r1;
        cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
    }
    cairo_close_path(cr);
}

void heart(cairo_t* cr, double cx, double cy, double s) {
    cairo_new_sub_path(cr);
    cairo_move_to(cr, cx, cy + 0.9 * s);
    cairo_curve_to(cr, cx - 1.4 * s, cy - 0.1 * s, cx - 0.7 * s, cy - 1.1 * s, cx, cy - 0.45 * s);
    cairo_curve_to(cr, cx + 0.7 * s, cy - 1.1 * s, cx + 1.4 * s, cy - 0.1 * s, cx, cy + 0.9 * s);
    cairo_close_path(cr);
}

void paint(cairo_t* cr, Rgb c, double lw, double alpha) {
    colour(cr, c, alpha);
    if (lw > 0) {
        // The fill must keep the path for the stroke, half of whose width falls outside the shape.
        cairo_fill_preserve(cr);
        colour(cr, darker(c, 0.55), alpha);
        cairo_set_line_width(cr, lw);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke(cr);
    } else {
        cairo_fill(cr);
    }
}

void paintGradient(cairo_t* cr, double y0, double y1, Rgb a, Rgb b, double lw) {
    cairo_pattern_t* p = cairo_pattern_create_linear(0, y0, 0, y1);
    cairo_pattern_add_color_stop_rgb(p, 0, a.r, a.g, a.b);
    cairo_pattern_add_color_stop_rgb(p, 1, b.r, b.g, b.b);
    cairo_set_source(cr, p);
    if (lw > 0) {
        cairo_fill_preserve(cr);
        colour(cr, darker(b, 0.55));
        cairo_set_line_width(cr, lw);
        cairo_stroke(cr);
    } else {
        cairo_fill(cr);
    }
    // The context holds its own reference to the pattern, so this gives up only ours.
    cairo_pattern_destroy(p);
}

void glyphPath(cairo_t* cr, const std::string& s, double x, double y, double w, double h) {
    PangoFontDescription* face = pango_font_description_from_string("Quicksand, Comfortaa, DejaVu Sans Bold");
    pango_font_description_set_weight(face, PANGO_WEIGHT_BOLD);
    pango_font_description_set_absolute_size(face, 100 * PANGO_SCALE);
    PangoLayout* layout = pango_cairo_create_layout(cr);
    pango_layout_set_font_description(layout, face);
    pango_layout_set_text(layout, s.c_str(), -1);
    PangoRectangle ink, logical;
    pango_layout_get_pixel_extents(layout, &ink, &logical);
    // A string without ink, such as spaces, would divide by zero below; it adds nothing to the
    // path.
    if (ink.width > 0 && ink.height > 0) {
        // Ink of 50 by 80 in a box of 100 by 40 gives min(0.5, 2) = 0.5.
        const double k = std::min(h / ink.height, w / ink.width);
        cairo_save(cr);
        cairo_translate(cr, x + (w - ink.width * k) / 2 - ink.x * k, y + (h - ink.height * k) / 2 - ink.y * k);
        cairo_scale(cr, k, k);
        pango_cairo_layout_path(cr, layout);
        cairo_restore(cr);
    }
    g_object_unref(layout);
    pango_font_description_free(face);
}

void text(cairo_t* cr, const std::string& s, double cx, double cy, double size, Rgb c, double maxWidth, bool outline) {
    // One font description per thread; layouts share the thread's default font map.
    thread_local PangoFontDescription* face = [] {
        PangoFontDescription* d = pango_font_description_from_string("Quicksand, Comfortaa, DejaVu Sans Bold");
        pango_font_description_set_weight(d, PANGO_WEIGHT_BOLD);
        return d;
    }();
    PangoLayout* layout = pango_cairo_create_layout(cr);
    // The description is shared by all calls on the thread, so its size must be set anew each
    // time.
    pango_font_description_set_absolute_size(face, std::max(4.0, size) * PANGO_SCALE);
    pango_layout_set_font_description(layout, face);
    pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
    pango_layout_set_text(layout, s.c_str(), -1);
    int tw = 0, th = 0;
    pango_layout_get_pixel_size(layout, &tw, &th);
    double k = (tw > maxWidth && tw > 0) ? maxWidth / tw : 1.0;
    cairo_save(cr);
    cairo_translate(cr, cx - tw * k / 2, cy - th * k / 2);
    cairo_scale(cr, k, k);
    pango_cairo_layout_path(cr, layout);
    if (outline) {
        colour(cr, palette::white);
        cairo_set_line_width(cr, std::max(2.0, size / 6));
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        // The outline goes first and the fill then covers its inner half.
        cairo_stroke_preserve(cr);
    }
    colour(cr, c);
    cairo_fill(cr);
    cairo_restore(cr);
    g_object_unref(layout);
}

void shadow(cairo_t* cr, double cx, double cy, double rx, double ry, double alpha) {
    cairo_pattern_t* p = cairo_pattern_create_radial(0, 0, 0, 0, 0, 1);
    cairo_pattern_add_color_stop_rgba(p, 0, 0.2, 0.1, 0.1, alpha);
    cairo_pattern_add_color_stop_rgba(p, 1, 0.2, 0.1, 0.1, 0);
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    // The source is set after the scale, so the round gradient is stretched with the ellipse.
    cairo_set_source(cr, p);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_restore(cr);
    cairo_pattern_destroy(p);
}

}  // namespace assetgen::kit
