#include "engine/render/erase_blit.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>  // in the page too: emscripten carries it over to WebAssembly's vectors
#endif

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

#if defined(__SSE2__)
// Four pixels at `out` erased by the four mask bytes at `in`, as one() does each: every
// channel times (255 - a) in 16-bit lanes, rounded the same way (an `a` of 0 keeps the pixel,
// 255 clears it).
inline void eraseFour(uint32_t* out, const unsigned char* in, uint8_t opacity) {
    const __m128i zero = _mm_setzero_si128(), half = _mm_set1_epi16(0x80);
    const auto times16 = [&](__m128i x, __m128i a) {
        const __m128i t = _mm_add_epi16(_mm_mullo_epi16(x, a), half);
        return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
    };
    uint32_t four;
    std::memcpy(&four, in, 4);
    __m128i a = _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(four)), zero);
    if (opacity != 255) a = times16(a, _mm_set1_epi16(opacity));
    const __m128i keep = _mm_sub_epi16(_mm_set1_epi16(255), a);
    const __m128i pairs = _mm_unpacklo_epi16(keep, keep);
    const __m128i keepLo = _mm_unpacklo_epi32(pairs, pairs), keepHi = _mm_unpackhi_epi32(pairs, pairs);
    const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out));
    const __m128i lo = times16(_mm_unpacklo_epi8(p, zero), keepLo), hi = times16(_mm_unpackhi_epi8(p, zero), keepHi);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(lo, hi));
}
#endif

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
#if defined(__SSE2__)
            eraseFour(out + col, in + (col - x), opacity);
            eraseFour(out + col + 4, in + (col - x) + 4, opacity);
#else
            for (int k = 0; k < 8; ++k) one(col + k);
#endif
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
