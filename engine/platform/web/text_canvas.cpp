// Labels' letters in the page: laid out and drawn by the browser's 2D canvas with the web
// fonts the page loads (the desktop's own faces), whose shaping covers the Arabic captions.
#include <emscripten.h>

#include <cmath>
#include <vector>

#include "engine/render/text_raster.h"

namespace engine {

namespace {

// clang-format off
// The work is text_canvas.js's, loaded with the page's program.
EM_JS(void, cakeTextMeasure, (const char* text, const char* families, int bold, float size, float wrap, float* out), {
    Module.cakeText.measure(text, families, bold, size, wrap, out);
});
// Draws the block into an RGBA picture of w x h pixels at `rgba` (straight alpha), its box's
// top-left at (x, y) pixels, `scale` pixels a point.
EM_JS(void, cakeTextDraw, (const char* text, const char* families, int bold, float size, float wrap, int align,
                           double x, double y, double scale, int w, int h, const uint8_t* colours, int outline,
                           uint8_t* rgba), {
    Module.cakeText.draw(text, families, bold, size, wrap, align, x, y, scale, w, h, colours, outline, rgba);
});
// clang-format on

}  // namespace

TextExtent measureText(const TextBlock& block) {
    float out[2] = {};
    cakeTextMeasure(block.text.c_str(), block.families.c_str(), block.bold, block.size, block.wrapWidth, out);
    return {0, std::ceil(out[0]), std::ceil(out[1]), 0};
}

void drawText(cairo_t* cr, const TextBlock& block, double x, double y, Color4B fill, Color4B outline,
              int outlineWidth) {
    cairo_surface_t* target = cairo_get_target(cr);
    const int w = cairo_image_surface_get_width(target), h = cairo_image_surface_get_height(target);
    if (w <= 0 || h <= 0) return;
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    double dx = x, dy = y;
    cairo_user_to_device(cr, &dx, &dy);
    std::vector<uint8_t> rgba(size_t(w) * h * 4);
    const uint8_t colours[8] = {fill.r, fill.g, fill.b, fill.a, outline.r, outline.g, outline.b, outline.a};
    cakeTextDraw(block.text.c_str(), block.families.c_str(), block.bold, block.size, block.wrapWidth, int(block.align),
                 dx, dy, m.xx, w, h, colours, outlineWidth, rgba.data());
    // Straight RGBA -> premultiplied ARGB32, drawn over the target.
    cairo_surface_t* letters = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    unsigned char* data = cairo_image_surface_get_data(letters);
    const int stride = cairo_image_surface_get_stride(letters);
    for (int row = 0; row < h; ++row) {
        auto* out = reinterpret_cast<uint32_t*>(data + size_t(row) * stride);
        const uint8_t* in = &rgba[size_t(row) * w * 4];
        for (int col = 0; col < w; ++col, in += 4) {
            // Most of a label is clear or solid: only the letters' soft edges need the sums.
            const uint32_t a = in[3];
            if (a == 0) {
                out[col] = 0;
            } else if (a == 255) {
                out[col] = 0xff000000u | uint32_t(in[0]) << 16 | uint32_t(in[1]) << 8 | in[2];
            } else {
                const auto pre = [a](uint32_t c) { return (c * a + 127) / 255; };
                out[col] = a << 24 | pre(in[0]) << 16 | pre(in[1]) << 8 | pre(in[2]);
            }
        }
    }
    cairo_surface_mark_dirty(letters);
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_set_source_surface(cr, letters, 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_surface_destroy(letters);
}

void warmUpText() {}

}  // namespace engine
