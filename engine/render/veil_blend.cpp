#include "engine/render/veil_blend.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>  // in the page too: emscripten carries it over to WebAssembly's vectors
#endif

namespace engine {

namespace {

// Each byte of `p` times `a` / 255 (rounded as pixman rounds), plus the same byte of `v`,
// saturated: two channels at a time in 16-bit lanes of a word, which cannot carry into each
// other (255 * 255 + 0x80 + 0xff < 0x10000).
inline uint32_t overOne(uint32_t p, uint32_t a, uint32_t v) {
    const auto two = [a](uint32_t lanes) {
        const uint32_t t = lanes * a + 0x00800080u;
        return ((t + (t >> 8 & 0x00ff00ffu)) >> 8) & 0x00ff00ffu;
    };
    const uint32_t lo = two(p & 0x00ff00ffu) + (v & 0x00ff00ffu);
    const uint32_t hi = two(p >> 8 & 0x00ff00ffu) + (v >> 8 & 0x00ff00ffu);
    // A lane over 255 (only from pixels that are not premultiplied) saturates, as pixman's add.
    const auto clamp = [](uint32_t lanes) {
        const uint32_t over = lanes & 0x01000100u;
        return (lanes | (over - (over >> 8))) & 0x00ff00ffu;
    };
    return clamp(hi) << 8 | clamp(lo);
}

void blendRow(uint32_t* out, const uint32_t* in, int n, uint32_t veil) {
    const uint32_t keep = 255 - (veil >> 24);
    int x = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128(), half = _mm_set1_epi16(0x80), k = _mm_set1_epi16(int16_t(keep));
    const __m128i v = _mm_set1_epi32(int32_t(veil));
    const auto times = [&](__m128i c) {
        const __m128i t = _mm_add_epi16(_mm_mullo_epi16(c, k), half);
        return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
    };
    for (; x + 4 <= n; x += 4) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x));
        const __m128i kept = _mm_packus_epi16(times(_mm_unpacklo_epi8(p, zero)), times(_mm_unpackhi_epi8(p, zero)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_adds_epu8(kept, v));
    }
#endif
    for (; x < n; ++x) out[x] = overOne(in[x], keep, veil);
}

}  // namespace

void overPixelRow(uint32_t* row, int n, uint32_t pixel) {
    if (pixel == 0 || n <= 0) return;
    if (pixel >> 24 == 255) {
        std::fill_n(row, n, pixel);
        return;
    }
    blendRow(row, row, n, pixel);
}

uint32_t veilPixel(Color3B color, double alpha) {
    // As cairo makes its solid colours: each channel times alpha as 16 bits, rounded, then the
    // top 8 of them.
    alpha = std::clamp(alpha, 0.0, 1.0);
    const auto channel = [](double v) { return uint32_t(uint16_t(v * 65535.0 + 0.5)) >> 8; };
    return channel(alpha) << 24 | channel(color.r / 255.0 * alpha) << 16 | channel(color.g / 255.0 * alpha) << 8 |
           channel(color.b / 255.0 * alpha);
}

bool blendVeil(cairo_surface_t* dst, cairo_surface_t* under, uint32_t veil, const std::vector<PixelBox>& boxes) {
    if (cairo_image_surface_get_format(dst) != CAIRO_FORMAT_ARGB32 ||
        cairo_image_surface_get_format(under) != CAIRO_FORMAT_ARGB32)
        return false;
    const int w = cairo_image_surface_get_width(dst), h = cairo_image_surface_get_height(dst);
    if (cairo_image_surface_get_width(under) != w || cairo_image_surface_get_height(under) != h) return false;
    cairo_surface_flush(dst);
    cairo_surface_flush(under);
    unsigned char* out = cairo_image_surface_get_data(dst);
    const unsigned char* in = cairo_image_surface_get_data(under);
    const int dstride = cairo_image_surface_get_stride(dst), ustride = cairo_image_surface_get_stride(under);
    for (const PixelBox& box : boxes) {
        const PixelBox b = box.intersect({0, 0, w, h});
        if (b.empty()) continue;
        for (int y = b.y0; y < b.y1; ++y)
            blendRow(reinterpret_cast<uint32_t*>(out + size_t(y) * dstride) + b.x0,
                     reinterpret_cast<const uint32_t*>(in + size_t(y) * ustride) + b.x0, b.x1 - b.x0, veil);
    }
    cairo_surface_mark_dirty(dst);
    return true;
}

}  // namespace engine
