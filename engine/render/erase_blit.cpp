#include "engine/render/erase_blit.h"

#include <algorithm>

namespace engine {

namespace {

// x * a / 255, rounded as pixman rounds.
inline uint32_t times(uint32_t x, uint32_t a) {
    const uint32_t t = x * a + 0x80;
    return (t + (t >> 8)) >> 8;
}

void erase(cairo_surface_t* dst, cairo_surface_t* mask, int x, int y, uint8_t opacity, PixelBox box) {
    unsigned char* ddata = cairo_image_surface_get_data(dst);
    const unsigned char* mdata = cairo_image_surface_get_data(mask);
    const int dstride = cairo_image_surface_get_stride(dst), mstride = cairo_image_surface_get_stride(mask);
    for (int row = box.y0; row < box.y1; ++row) {
        auto* out = reinterpret_cast<uint32_t*>(ddata + size_t(row) * dstride);
        const unsigned char* in = mdata + size_t(row - y) * mstride;
        for (int col = box.x0; col < box.x1; ++col) {
            const uint32_t a = opacity == 255 ? in[col - x] : times(in[col - x], opacity);
            if (a == 0) continue;  // most of a stamp's box is clear
            if (a == 255) {
                out[col] = 0;
                continue;
            }
            const uint32_t keep = 255 - a, p = out[col];
            out[col] = times(p >> 24, keep) << 24 | times(p >> 16 & 0xff, keep) << 16 | times(p >> 8 & 0xff, keep) << 8 |
                       times(p & 0xff, keep);
        }
    }
}

}  // namespace

bool eraseByMask(cairo_surface_t* dst, cairo_surface_t* mask, int x, int y, uint8_t opacity,
                 const std::vector<PixelBox>* clips) {
    if (cairo_image_surface_get_format(dst) != CAIRO_FORMAT_ARGB32 ||
        cairo_image_surface_get_format(mask) != CAIRO_FORMAT_A8)
        return false;
    const int dw = cairo_image_surface_get_width(dst), dh = cairo_image_surface_get_height(dst);
    const int mw = cairo_image_surface_get_width(mask), mh = cairo_image_surface_get_height(mask);
    const PixelBox box = PixelBox{x, y, x + mw, y + mh}.intersect({0, 0, dw, dh});
    if (box.empty() || opacity == 0) return true;
    cairo_surface_flush(dst);
    cairo_surface_flush(mask);
    if (!clips) erase(dst, mask, x, y, opacity, box);
    else
        for (const PixelBox& c : *clips) erase(dst, mask, x, y, opacity, box.intersect(c));
    cairo_surface_mark_dirty(dst);
    return true;
}

}  // namespace engine
