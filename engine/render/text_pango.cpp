// Labels' letters on the desktop: laid out and drawn by pango through cairo, with fontconfig.
#include <pango/pangocairo.h>

#include "engine/core/background.h"
#include "engine/render/text_raster.h"

namespace engine {

namespace {

PangoLayout* makeLayout(cairo_t* cr, const TextBlock& b) {
    PangoLayout* layout = pango_cairo_create_layout(cr);
    cairo_font_options_t* fo = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(fo, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(fo, CAIRO_HINT_STYLE_NONE);
    pango_cairo_context_set_font_options(pango_layout_get_context(layout), fo);
    cairo_font_options_destroy(fo);
    pango_layout_context_changed(layout);

    PangoFontDescription* fd = pango_font_description_new();
    pango_font_description_set_family(fd, b.families.c_str());
    pango_font_description_set_absolute_size(fd, double(b.size) * PANGO_SCALE);
    if (b.bold) pango_font_description_set_weight(fd, PANGO_WEIGHT_BOLD);
    pango_layout_set_font_description(layout, fd);
    pango_font_description_free(fd);

    if (b.wrapWidth > 0) {
        pango_layout_set_width(layout, int(b.wrapWidth * PANGO_SCALE));
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    }
    // Alignment follows the screen, not the script: a left-aligned Arabic line stays on the left
    // (its letters still run right to left).
    pango_layout_set_auto_dir(layout, FALSE);
    pango_layout_set_alignment(layout, b.align == TextHAlignment::CENTER ? PANGO_ALIGN_CENTER
                                       : b.align == TextHAlignment::RIGHT ? PANGO_ALIGN_RIGHT
                                                                    : PANGO_ALIGN_LEFT);
    // Invalid UTF-8 would make pango complain; the text is shown as far as it is valid.
    const char* end = nullptr;
    g_utf8_validate(b.text.data(), gssize(b.text.size()), &end);
    pango_layout_set_text(layout, b.text.data(), int(end - b.text.data()));
    return layout;
}

}  // namespace

TextExtent measureText(const TextBlock& block) {
    cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* cr = cairo_create(scratch);
    PangoLayout* layout = makeLayout(cr, block);
    PangoRectangle ink, logical;
    pango_layout_get_pixel_extents(layout, &ink, &logical);
    const TextExtent e{float(logical.x), float(logical.width), float(logical.height),
                       pango_layout_get_unknown_glyphs_count(layout)};
    g_object_unref(layout);
    cairo_destroy(cr);
    cairo_surface_destroy(scratch);
    return e;
}

void drawText(cairo_t* cr, const TextBlock& block, double x, double y, Color4B fill, Color4B outline,
              int outlineWidth) {
    PangoLayout* layout = makeLayout(cr, block);
    cairo_move_to(cr, x, y);
    if (outlineWidth > 0) {
        pango_cairo_layout_path(cr, layout);
        cairo_set_source_rgba(cr, outline.r / 255.0, outline.g / 255.0, outline.b / 255.0, outline.a / 255.0);
        cairo_set_line_width(cr, 2.0 * outlineWidth);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke(cr);
        cairo_move_to(cr, x, y);
    }
    cairo_set_source_rgba(cr, fill.r / 255.0, fill.g / 255.0, fill.b / 255.0, fill.a / 255.0);
    pango_cairo_show_layout(cr, layout);
    g_object_unref(layout);
}

void warmUpText() {
    static std::shared_ptr<BackgroundJob> job;
    if (job) return;
    job = makeBackgroundJob([] {
        // Laying out one line in the game's faces loads the font catalogue and sorts the
        // fallbacks, work that lives on process-wide and that every later layout reuses.
        for (const char* face : {"Arial Rounded MT Bold", "Arial"})
            measureText({"Aa", Label::familiesFor(face), false, 20, 0, TextHAlignment::LEFT});
    });
    runInBackground(job);
}

}  // namespace engine
