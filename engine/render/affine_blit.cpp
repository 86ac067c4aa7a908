#include "engine/render/affine_blit.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <emmintrin.h>

namespace engine {

namespace {

// The bilinear sample of texels (t0, t1) over (b0, b1), weights 0..128, as 16-bit channels.
inline __m128i sample(uint64_t top, uint64_t bottom, int wx, int wy) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i t = _mm_unpacklo_epi8(_mm_cvtsi64_si128(int64_t(top)), zero);
    const __m128i b = _mm_unpacklo_epi8(_mm_cvtsi64_si128(int64_t(bottom)), zero);
    __m128i v = _mm_add_epi16(_mm_mullo_epi16(t, _mm_set1_epi16(short(128 - wy))),
                              _mm_mullo_epi16(b, _mm_set1_epi16(short(wy))));
    v = _mm_srli_epi16(v, 7);
    const __m128i right = _mm_unpackhi_epi64(v, v);
    __m128i h = _mm_add_epi16(_mm_mullo_epi16(v, _mm_set1_epi16(short(128 - wx))),
                              _mm_mullo_epi16(right, _mm_set1_epi16(short(wx))));
    return _mm_srli_epi16(h, 7);
}

// Channels times f / 255, rounded (f broadcast in 16-bit lanes).
inline __m128i scale(__m128i c, __m128i f) {
    const __m128i t = _mm_add_epi16(_mm_mullo_epi16(c, f), _mm_set1_epi16(0x80));
    return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
}

// The X interval (pixel centres) where c + k * X lies strictly inside (lo, hi); false if none.
bool inside(double c, double k, double lo, double hi, double& from, double& to) {
    if (std::fabs(k) < 1e-12) {
        if (c <= lo || c >= hi) return false;
        return true;  // every X
    }
    double a = (lo - c) / k, b = (hi - c) / k;
    if (a > b) std::swap(a, b);
    from = std::max(from, a);
    to = std::min(to, b);
    return from < to;
}

}  // namespace

bool blitAffine(cairo_surface_t* dst, cairo_surface_t* src, const AffineTransform& m, uint8_t opacity,
                cairo_operator_t op, Color3B tint, const PixelBox* clip) {
    if (op != CAIRO_OPERATOR_OVER && op != CAIRO_OPERATOR_ADD) return false;
    if (cairo_image_surface_get_format(dst) != CAIRO_FORMAT_ARGB32 ||
        cairo_image_surface_get_format(src) != CAIRO_FORMAT_ARGB32)
        return false;
    const int sw = cairo_image_surface_get_width(src), sh = cairo_image_surface_get_height(src);
    const int dw = cairo_image_surface_get_width(dst), dh = cairo_image_surface_get_height(dst);
    // Fixed-point stepping below holds for pictures up to this size.
    if (sw <= 0 || sh <= 0 || sw > 16384 || sh > 16384 || dw <= 0 || dh <= 0) return false;
    const double det = double(m.a) * m.d - double(m.b) * m.c;
    if (!std::isfinite(det) || std::fabs(det) < 1e-12) return false;
    // Target pixel centre -> picture coordinates.
    const double ia = m.d / det, ib = -m.b / det, ic = -m.c / det, id = m.a / det;
    const double itx = -(ia * m.tx + ic * m.ty), ity = -(ib * m.tx + id * m.ty);

    // Rows the picture can touch.
    double by0 = INFINITY, by1 = -INFINITY;
    for (const double x : {-1.0, sw + 1.0})
        for (const double y : {-1.0, sh + 1.0}) {
            const double dy = m.b * x + m.d * y + m.ty;
            by0 = std::min(by0, dy);
            by1 = std::max(by1, dy);
        }
    const PixelBox bounds = clip ? clip->intersect({0, 0, dw, dh}) : PixelBox{0, 0, dw, dh};
    const int row0 = std::max(bounds.y0, int(std::floor(by0))), row1 = std::min(bounds.y1, int(std::ceil(by1)));
    if (row0 >= row1) return true;

    cairo_surface_flush(src);
    cairo_surface_flush(dst);
    const unsigned char* sdata = cairo_image_surface_get_data(src);
    const int sstride = cairo_image_surface_get_stride(src);
    unsigned char* ddata = cairo_image_surface_get_data(dst);
    const int dstride = cairo_image_surface_get_stride(dst);
    auto texel = [&](int x, int y) -> uint32_t {
        if (unsigned(x) >= unsigned(sw) || unsigned(y) >= unsigned(sh)) return 0;
        return reinterpret_cast<const uint32_t*>(sdata + size_t(y) * sstride)[x];
    };
    const int32_t du = int32_t(std::lround(ia * 65536)), dv = int32_t(std::lround(ib * 65536));
    const bool add = op == CAIRO_OPERATOR_ADD;
    const __m128i fade = _mm_set1_epi16(short(opacity));
    // Channels in memory order B, G, R, A; premultiplied colour times a factor <= 1 stays premultiplied.
    const bool white = tint == Color3B{};
    const __m128i colour = _mm_setr_epi16(tint.b, tint.g, tint.r, 255, tint.b, tint.g, tint.r, 255);

    for (int y = row0; y < row1; ++y) {
        const double yc = y + 0.5;
        // Samples reach the picture while u is in (-0.5, sw + 0.5) and v in (-0.5, sh + 0.5).
        double from = -1e9, to = 1e9;
        if (!inside(ic * yc + itx, ia, -0.5, sw + 0.5, from, to)) continue;
        if (!inside(id * yc + ity, ib, -0.5, sh + 0.5, from, to)) continue;
        int x0 = std::max(0, int(std::floor(from - 0.5)));
        int x1 = std::min(dw, int(std::ceil(to - 0.5)) + 1);
        if (x0 >= x1) continue;
        const double xc = x0 + 0.5;
        // 16.16 fixed point, shifted by half a texel so the integer part is the top-left sample.
        int32_t u = int32_t(std::lround((ia * xc + ic * yc + itx) * 65536)) - 0x8000;
        int32_t v = int32_t(std::lround((ib * xc + id * yc + ity) * 65536)) - 0x8000;
        // A clipped row steps from the same start, so its pixels are the unclipped ones.
        const int skip = std::max(0, bounds.x0 - x0);
        u = int32_t(uint32_t(u) + uint32_t(skip) * uint32_t(du));
        v = int32_t(uint32_t(v) + uint32_t(skip) * uint32_t(dv));
        x0 += skip, x1 = std::min(x1, bounds.x1);
        if (x0 >= x1) continue;
        auto* out = reinterpret_cast<uint32_t*>(ddata + size_t(y) * dstride);
        for (int x = x0; x < x1; ++x, u += du, v += dv) {
            const int tx = u >> 16, ty = v >> 16;
            const int wx = int((uint32_t(u) >> 9) & 0x7f), wy = int((uint32_t(v) >> 9) & 0x7f);
            uint64_t top, bottom;
            if (unsigned(tx) < unsigned(sw - 1) && unsigned(ty) < unsigned(sh - 1)) {
                const unsigned char* r0 = sdata + size_t(ty) * sstride + size_t(tx) * 4;
                std::memcpy(&top, r0, 8);
                std::memcpy(&bottom, r0 + sstride, 8);
            } else {
                top = texel(tx, ty) | uint64_t(texel(tx + 1, ty)) << 32;
                bottom = texel(tx, ty + 1) | uint64_t(texel(tx + 1, ty + 1)) << 32;
            }
            if ((top | bottom) == 0) continue;
            uint32_t s;
            __m128i c;
            if (top == bottom && uint32_t(top) == uint32_t(top >> 32) && opacity == 255 && white) {
                // Four equal texels, common in flat cartoon colours: nothing to blend.
                s = uint32_t(top);
                c = _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(s)), _mm_setzero_si128());
            } else {
                c = sample(top, bottom, wx, wy);
                if (!white) c = scale(c, colour);
                if (opacity != 255) c = scale(c, fade);
                s = uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(c, c)));
                if (s == 0) continue;
            }
            const uint32_t sa = s >> 24;
            if (add) {
                const __m128i d = _mm_cvtsi32_si128(int(out[x]));
                out[x] = uint32_t(_mm_cvtsi128_si32(_mm_adds_epu8(d, _mm_cvtsi32_si128(int(s)))));
            } else if (sa == 255) {
                out[x] = s;
            } else {
                const __m128i d = _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(out[x])), _mm_setzero_si128());
                const __m128i sum = _mm_add_epi16(c, scale(d, _mm_set1_epi16(short(255 - sa))));
                out[x] = uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(sum, sum)));
            }
        }
    }
    cairo_surface_mark_dirty(dst);
    return true;
}

}  // namespace engine
