#include "engine/render/erase_blit.h"

#include <algorithm>
#include <cstring>

namespace engine {

namespace {

// x * a / 255, rounded as pixman rounds.
inline uint32_t times(uint32_t x, uint32_t a) {
    const uint32_t t = x * a + 0x80;
    return (t + (t >> 8)) >> 8;
}

// times() on each of the four bytes of `p`, two at a time in 16-bit lanes of a 32-bit word:
// no lane can carry into the next (255 * 255 + 0x80 + 0xff < 0x10000).
inline uint32_t timesEach(uint32_t p, uint32_t a) {
    const auto two = [a](uint32_t lanes) {
        const uint32_t t = lanes * a + 0x00800080u;
        return ((t + (t >> 8 & 0x00ff00ffu)) >> 8) & 0x00ff00ffu;
    };
    return two(p >> 8 & 0x00ff00ffu) << 8 | two(p & 0x00ff00ffu);
}

void erase(cairo_surface_t* dst, cairo_surface_t* mask, int x, int y, uint8_t opacity, PixelBox box) {
    unsigned char* ddata = cairo_image_surface_get_data(dst);
    const unsigned char* mdata = cairo_image_surface_get_data(mask);
    const int dstride = cairo_image_surface_get_stride(dst), mstride = cairo_image_surface_get_stride(mask);
    for (int row = box.y0; row < box.y1; ++row) {
        auto* out = reinterpret_cast<uint32_t*>(ddata + size_t(row) * dstride);
        const unsigned char* in = mdata + size_t(row - y) * mstride;
        const auto one = [&](int col) {
            const uint32_t a = opacity == 255 ? in[col - x] : times(in[col - x], opacity);
            if (a == 0) return;  // most of a stamp's box is clear
            if (a == 255) {
                out[col] = 0;
                return;
            }
            out[col] = timesEach(out[col], 255 - a);
        };
        int col = box.x0;
        // Eight mask bytes at a time: a stroke's box is mostly all clear or all solid, and a big
        // brush on a sharp screen has many such runs.
        for (; col + 8 <= box.x1; col += 8) {
            uint64_t eight;
            std::memcpy(&eight, in + (col - x), 8);
            if (eight == 0) continue;
            if (eight == ~uint64_t(0) && opacity == 255) {
                std::memset(out + col, 0, 8 * sizeof(uint32_t));
                continue;
            }
            for (int k = 0; k < 8; ++k) one(col + k);
        }
        for (; col < box.x1; ++col) one(col);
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
