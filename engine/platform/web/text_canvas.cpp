// Labels' letters in the page: laid out and drawn by the browser's 2D canvas with the web
// fonts the page loads (the desktop's own faces), whose shaping covers the Arabic captions.
#include <emscripten.h>

#include <algorithm>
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

// Straight-alpha RGBA -> premultiplied ARGB32, rounded.
uint32_t premultiplied(const uint8_t* in) {
    const uint32_t a = in[3];
    if (a == 255) return 0xff000000u | uint32_t(in[0]) << 16 | uint32_t(in[1]) << 8 | in[2];
    const auto pre = [a](uint32_t c) { return (c * a + 127) / 255; };
    return a << 24 | pre(in[0]) << 16 | pre(in[1]) << 8 | pre(in[2]);
}

// `src` (premultiplied, alpha `a`) over `dst`, each channel of dst times (255 - a) rounded as
// cairo's image backend rounds it, and the sum saturated.
uint32_t over(uint32_t src, uint32_t a, uint32_t dst) {
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t t = ((dst >> shift) & 0xff) * (255 - a) + 0x80;
        const uint32_t c = (((t >> 8) + t) >> 8) + ((src >> shift) & 0xff);
        out |= std::min<uint32_t>(c, 255) << shift;
    }
    return out;
}

// The letters (straight RGBA, the target's size) painted over `cr`'s target by cairo.
void overClipped(cairo_t* cr, const uint8_t* rgba, int w, int h) {
    cairo_surface_t* letters = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    unsigned char* data = cairo_image_surface_get_data(letters);
    const int stride = cairo_image_surface_get_stride(letters);
    for (int row = 0; row < h; ++row) {
        auto* out = reinterpret_cast<uint32_t*>(data + size_t(row) * stride);
        for (int col = 0; col < w; ++col) out[col] = premultiplied(rgba + (size_t(row) * w + col) * 4);
    }
    cairo_surface_mark_dirty(letters);
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_set_source_surface(cr, letters, 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_surface_destroy(letters);
}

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
    // The letters laid over the target as cairo's "over" lays them (its rounding), straight into
    // its pixels: most of a label is clear or solid, and only the letters' soft edges need sums.
    double cx0 = 0, cy0 = 0, cx1 = 0, cy1 = 0;
    cairo_clip_extents(cr, &cx0, &cy0, &cx1, &cy1);
    cairo_user_to_device(cr, &cx0, &cy0);
    cairo_user_to_device(cr, &cx1, &cy1);
    if (cairo_image_surface_get_format(target) != CAIRO_FORMAT_ARGB32 || std::min(cx0, cx1) > 0 ||
        std::min(cy0, cy1) > 0 || std::max(cx0, cx1) < w || std::max(cy0, cy1) < h) {
        overClipped(cr, rgba.data(), w, h);  // cairo's own paint keeps to a clip and converts
        return;
    }
    cairo_surface_flush(target);
    unsigned char* data = cairo_image_surface_get_data(target);
    const int stride = cairo_image_surface_get_stride(target);
    for (int row = 0; row < h; ++row) {
        auto* out = reinterpret_cast<uint32_t*>(data + size_t(row) * stride);
        const uint8_t* in = &rgba[size_t(row) * w * 4];
        for (int col = 0; col < w; ++col, in += 4) {
            const uint32_t a = in[3];
            if (a == 0) continue;
            const uint32_t letter = premultiplied(in);
            out[col] = a == 255 ? letter : over(letter, a, out[col]);
        }
    }
    cairo_surface_mark_dirty(target);
}

void warmUpText() {}

}  // namespace engine
