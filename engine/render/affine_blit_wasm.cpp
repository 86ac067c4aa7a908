// blitAffine's wide path in the page: turned rows pass over a picture's plain cells as the AVX2
// path does, and turned and scaled rows are filtered four pixels a step with the 128-bit vector
// way's arithmetic (WebAssembly SIMD), so every pixel is the one the other ways give.
#include "engine/render/affine_blit_rows.h"

#if defined(__wasm_simd128__)
#include "engine/render/affine_blit_cells.h"
#include "engine/render/affine_blit_sse.h"

namespace engine::blit {

// Cell by cell, each a row of its texels at a time: made at a picture's first turned blit,
// inside a frame, so its rows are compared eight texels at once where they lie inside.
void PlainCells::build(const Source& s) {
    cw_ = (s.w >> 3) + 1, ch_ = (s.h >> 3) + 1;
    cells_.assign(size_t(cw_) * ch_, Cell{});
    std::vector<uint8_t> plain(cells_.size());
    const auto row = [&](int y) { return reinterpret_cast<const uint32_t*>(s.data + size_t(y) * s.stride); };
    const auto texel = [&](int x, int y) {
        return unsigned(x) < unsigned(s.w) && unsigned(y) < unsigned(s.h) ? row(y)[x] : 0u;
    };
    // Texels [x0 - 1, x0 + 7] of row y all `colour`.
    const auto rowIs = [&](int x0, int y, uint32_t colour) {
        if (x0 >= 1 && x0 + 8 <= s.w && y >= 0 && y < s.h) {
            const uint32_t* r = row(y) + x0;
            const __m128i c = _mm_set1_epi32(int(colour));
            const __m128i same = _mm_and_si128(_mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(r)), c),
                                               _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(r + 4)), c));
            return r[-1] == colour && _mm_movemask_epi8(same) == 0xffff;
        }
        for (int x = x0 - 1; x <= x0 + 7; ++x)
            if (texel(x, y) != colour) return false;
        return true;
    };
    for (int cy = 0; cy < ch_; ++cy)
        for (int cx = 0; cx < cw_; ++cx) {
            const uint32_t colour = texel(8 * cx - 1, 8 * cy - 1);
            bool one = true;
            for (int y = 8 * cy - 1; one && y <= 8 * cy + 7; ++y) one = rowIs(8 * cx, y, colour);
            cell(cx, cy).colour = colour;
            plain[size_t(cy) * cw_ + cx] = one;
        }
    countRuns(plain);
}

namespace {

// blitTaps four pixels a step, taking plain cells whole: at the row's start, and after a step
// whose texels are all one colour, the samples ahead may lie in them.
template <bool kAdd, Mod kMod>
void blitTapsCells(const Source& s, uint32_t* out, int x0, int x1, uint32_t u, uint32_t v, uint32_t du, uint32_t dv,
                   const Lanes& f) {
    bool look = s.cells;
    for (int x = x0; x < x1;) {
        if (look) {
            look = false;
            uint32_t colour = 0;
            const int n = s.cells->run(u, v, int32_t(du), int32_t(dv), x1 - x, colour);
            if (n > 0) {
                if (colour) fillPlain<kAdd, kMod>(out + x, n, colour, f);
                x += n, u += uint32_t(n) * du, v += uint32_t(n) * dv;
                look = true;
                continue;
            }
        }
        const Tap t0 = tap(s, u, v), t1 = tap(s, u + du, v + dv);
        const Tap t2 = tap(s, u + 2 * du, v + 2 * dv), t3 = tap(s, u + 3 * du, v + 3 * dv);
        const int n = std::min(4, x1 - x);
        x += 4, u += 4 * du, v += 4 * dv;
        const uint64_t any = t0.top | t0.bottom | t1.top | t1.bottom | t2.top | t2.bottom | t3.top | t3.bottom;
        if (any == 0) {  // transparent texels, common around sprites
            look = s.cells;
            continue;
        }
        // Sixteen equal texels, common inside flat cartoon colours: nothing to filter.
        const uint64_t first = t0.top;
        const bool flat = uint32_t(first) == uint32_t(first >> 32) && t0.bottom == first && t1.top == first &&
                          t1.bottom == first && t2.top == first && t2.bottom == first && t3.top == first &&
                          t3.bottom == first;
        __m128i lo, hi;
        if (flat) {
            lo = hi = _mm_unpacklo_epi8(_mm_set1_epi32(int(uint32_t(first))), _mm_setzero_si128());
            look = s.cells;
        } else {
            lo = filter2(t0, t1), hi = filter2(t2, t3);
        }
        lo = modulate<kMod>(lo, f), hi = modulate<kMod>(hi, f);
        uint32_t* at = out + (x - 4);
        if (n == 4) {
            put4<kAdd>(at, lo, hi);
        } else {  // the row's last one to three pixels through a scratch copy
            alignas(16) uint32_t scratch[4] = {};
            std::memcpy(scratch, at, size_t(n) * 4);
            put4<kAdd>(scratch, lo, hi);
            std::memcpy(at, scratch, size_t(n) * 4);
        }
    }
}

// blitUpright four pixels a step, with its arithmetic: scaled pictures (a sharp screen's every
// picture) are most of what a frame resamples.
template <bool kAdd, Mod kMod>
void blitUprightWide(const Source& s, uint32_t* out, int x0, int x1, uint32_t u, uint32_t v, uint32_t du,
                     const Lanes& f) {
    const int ty = int32_t(v) >> 16;
    if (ty < 0 || ty >= s.h - 1) return blitTaps<kAdd, kMod>(s, out, x0, x1, u, v, du, 0, f);  // an edge row
    const unsigned char* r0 = s.data + size_t(ty) * s.stride;
    const unsigned char* r1 = r0 + s.stride;
    const __m128i zero = _mm_setzero_si128(), wy = _mm_set1_epi16(short((v >> 9) & 0x7f));
    const auto pair = [](const unsigned char* row, int a, int b) {
        return _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + size_t(a) * 4)),
                                  _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + size_t(b) * 4)));
    };
    // Two pixels from their texel pairs `t` (top) and `b` (bottom), as blitUpright filters them.
    const auto filter = [&](__m128i t, __m128i b, uint32_t ua, uint32_t ub) {
        const __m128i tl = _mm_unpacklo_epi8(t, zero), th = _mm_unpackhi_epi8(t, zero);
        const __m128i vl =
            _mm_add_epi16(tl, _mm_srai_epi16(_mm_mullo_epi16(_mm_sub_epi16(_mm_unpacklo_epi8(b, zero), tl), wy), 7));
        const __m128i vh =
            _mm_add_epi16(th, _mm_srai_epi16(_mm_mullo_epi16(_mm_sub_epi16(_mm_unpackhi_epi8(b, zero), th), wy), 7));
        const __m128i left = _mm_unpacklo_epi64(vl, vh), right = _mm_unpackhi_epi64(vl, vh);
        const short wa = short((ua >> 9) & 0x7f), wb = short((ub >> 9) & 0x7f);
        const __m128i wx = _mm_set_epi16(wb, wb, wb, wb, wa, wa, wa, wa);
        return _mm_add_epi16(left, _mm_srai_epi16(_mm_mullo_epi16(_mm_sub_epi16(right, left), wx), 7));
    };
    int x = x0;
    for (; x + 4 <= x1; x += 4, u += 4 * du) {
        const uint32_t u1 = u + du, u2 = u1 + du, u3 = u2 + du;
        const int t0 = int32_t(u) >> 16, t1 = int32_t(u1) >> 16, t2 = int32_t(u2) >> 16, t3 = int32_t(u3) >> 16;
        const unsigned last = unsigned(s.w - 1);
        if (unsigned(t0) >= last || unsigned(t1) >= last || unsigned(t2) >= last || unsigned(t3) >= last) {
            blitTaps<kAdd, kMod>(s, out, x, x + 4, u, v, du, 0, f);  // at the picture's side
            continue;
        }
        const __m128i ta = pair(r0, t0, t1), tb = pair(r0, t2, t3), ba = pair(r1, t0, t1), bb = pair(r1, t2, t3);
        const __m128i any = _mm_or_si128(_mm_or_si128(ta, tb), _mm_or_si128(ba, bb));
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(any, zero)) == 0xffff) continue;  // transparent
        const __m128i first = _mm_shuffle_epi32(ta, 0);
        const __m128i same = _mm_and_si128(_mm_and_si128(_mm_cmpeq_epi32(ta, first), _mm_cmpeq_epi32(tb, first)),
                                           _mm_and_si128(_mm_cmpeq_epi32(ba, first), _mm_cmpeq_epi32(bb, first)));
        __m128i lo, hi;
        if (_mm_movemask_epi8(same) == 0xffff) {
            lo = hi = _mm_unpacklo_epi8(first, zero);  // sixteen equal texels: nothing to filter
        } else {
            lo = filter(ta, ba, u, u1), hi = filter(tb, bb, u2, u3);
        }
        put4<kAdd>(out + x, modulate<kMod>(lo, f), modulate<kMod>(hi, f));
    }
    if (x < x1) blitUpright<kAdd, kMod>(s, out, x, x1, u, v, du, f);
}

struct Wide {
    template <bool kAdd, Mod kMod>
    static void row(const Source& s, uint32_t* out, int x0, int x1, uint32_t u, uint32_t v, uint32_t du, uint32_t dv,
                    const Factors& f) {
        // A step of a whole texel may fall on whole columns, which blitRow takes four at a time,
        // as it does magnified rows.
        if (dv == 0 && du != 0x10000 && !magnifies(du)) return blitUprightWide<kAdd, kMod>(s, out, x0, x1, u, v, du, lanes(f));
        blitRow<kAdd, kMod>(s, out, x0, x1, u, v, du, dv, lanes(f), blitTapsCells<kAdd, kMod>);
    }
};

}  // namespace

RowFunction wideRow(bool add, bool tinted, bool faded) { return rowOf<Wide>(add, tinted, faded); }

}  // namespace engine::blit
#endif
