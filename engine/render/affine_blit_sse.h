// blitAffine's rows in 128-bit vectors: SSE2 on x86, and WebAssembly SIMD through emscripten's
// SSE2 header (-msimd128 -msse2). Internal to the blit; the wide path builds on these.
#pragma once

#include <emmintrin.h>

#include <vector>

#include "engine/render/affine_blit_rows.h"

namespace engine::blit {

// Bilinear samples of two pixels as 16-bit channels, `a` in the low half and `b` in the high.
// a + ((b - a) * w >> 7) is exactly (a * (128 - w) + b * w) >> 7, the filter cairo uses.
inline __m128i filter2(const Tap& a, const Tap& b) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i ta = _mm_unpacklo_epi8(_mm_cvtsi64_si128(int64_t(a.top)), zero);
    const __m128i ba = _mm_unpacklo_epi8(_mm_cvtsi64_si128(int64_t(a.bottom)), zero);
    const __m128i tb = _mm_unpacklo_epi8(_mm_cvtsi64_si128(int64_t(b.top)), zero);
    const __m128i bb = _mm_unpacklo_epi8(_mm_cvtsi64_si128(int64_t(b.bottom)), zero);
    const __m128i va =
        _mm_add_epi16(ta, _mm_srai_epi16(_mm_mullo_epi16(_mm_sub_epi16(ba, ta), _mm_set1_epi16(short(a.wy))), 7));
    const __m128i vb =
        _mm_add_epi16(tb, _mm_srai_epi16(_mm_mullo_epi16(_mm_sub_epi16(bb, tb), _mm_set1_epi16(short(b.wy))), 7));
    const __m128i left = _mm_unpacklo_epi64(va, vb), right = _mm_unpackhi_epi64(va, vb);
    const __m128i wx = _mm_set_epi16(short(b.wx), short(b.wx), short(b.wx), short(b.wx), short(a.wx), short(a.wx),
                                     short(a.wx), short(a.wx));
    return _mm_add_epi16(left, _mm_srai_epi16(_mm_mullo_epi16(_mm_sub_epi16(right, left), wx), 7));
}

// Channels times f / 255, rounded (f per 16-bit lane).
inline __m128i scale(__m128i c, __m128i f) {
    // (t * 257) >> 16 is (t + (t >> 8)) >> 8 for every 16-bit t.
    const __m128i t = _mm_add_epi16(_mm_mullo_epi16(c, f), _mm_set1_epi16(0x80));
    return _mm_mulhi_epu16(t, _mm_set1_epi16(0x0101));
}

// The factors in 16-bit lanes (B, G, R, A in memory order, twice).
struct Lanes {
    __m128i tint, fade;
};

inline Lanes lanes(const Factors& f) {
    const Color3B t = f.tint;
    return {_mm_setr_epi16(t.b, t.g, t.r, 255, t.b, t.g, t.r, 255), _mm_set1_epi16(short(f.fade))};
}

template <Mod kMod>
inline __m128i modulate(__m128i c, const Lanes& f) {
    if constexpr (kMod == Mod::tintAndFade) c = scale(c, f.tint);
    if constexpr (kMod != Mod::none) c = scale(c, f.fade);
    return c;
}

// Puts two filtered pixels `c` (16-bit channels) onto the two target pixels at `out` (or the
// first only, with `one`). No branch on the colour: edges of soft sprites would mispredict.
template <bool kAdd>
inline void put2(uint32_t* out, __m128i c, bool one) {
    __m128i d = one ? _mm_cvtsi32_si128(int(*out)) : _mm_loadl_epi64(reinterpret_cast<const __m128i*>(out));
    __m128i r;
    if constexpr (kAdd) {
        r = _mm_adds_epu8(d, _mm_packus_epi16(c, c));
    } else {
        d = _mm_unpacklo_epi8(d, _mm_setzero_si128());
        const __m128i sa = _mm_shufflehi_epi16(_mm_shufflelo_epi16(c, 0xff), 0xff);
        const __m128i sum = _mm_add_epi16(c, scale(d, _mm_sub_epi16(_mm_set1_epi16(255), sa)));
        r = _mm_packus_epi16(sum, sum);
    }
    if (one) *out = uint32_t(_mm_cvtsi128_si32(r));
    else _mm_storel_epi64(reinterpret_cast<__m128i*>(out), r);
}

// Puts four filtered pixels (16-bit channels, `lo` the first two) onto the target at `out`.
template <bool kAdd>
inline void put4(uint32_t* out, __m128i lo, __m128i hi) {
    const __m128i s = _mm_packus_epi16(lo, hi);
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(s, _mm_setzero_si128())) == 0xffff) return;
    auto* at = reinterpret_cast<__m128i*>(out);
    if constexpr (kAdd) {
        _mm_storeu_si128(at, _mm_adds_epu8(_mm_loadu_si128(at), s));
    } else if ((_mm_movemask_epi8(_mm_cmpeq_epi8(s, _mm_set1_epi8(-1))) & 0x8888) == 0x8888) {
        _mm_storeu_si128(at, s);  // opaque: nothing of the target shows through, nor is it read
    } else {
        const __m128i d = _mm_loadu_si128(at);
        const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi16(255);
        const auto over = [&](__m128i c, __m128i t) {
            const __m128i sa = _mm_shufflehi_epi16(_mm_shufflelo_epi16(c, 0xff), 0xff);
            return _mm_add_epi16(c, scale(t, _mm_sub_epi16(full, sa)));
        };
        _mm_storeu_si128(at, _mm_packus_epi16(over(lo, _mm_unpacklo_epi8(d, zero)), over(hi, _mm_unpackhi_epi8(d, zero))));
    }
}

// `n` pixels of an upright map whose columns fall on whole texels, as big backgrounds squeezed
// only in height are drawn: each is the texel below it in `top` mixed with the one in `bottom`
// by `wy`, so four go at a time.
template <bool kAdd, Mod kMod>
void blitColumns(const uint32_t* top, const uint32_t* bottom, uint32_t* out, int n, int wy, const Lanes& f) {
    const __m128i zero = _mm_setzero_si128(), w = _mm_set1_epi16(short(wy));
    const auto mix = [&](__m128i t, __m128i b) {
        if (wy == 0) return modulate<kMod>(t, f);  // on a texel row
        return modulate<kMod>(_mm_add_epi16(t, _mm_srai_epi16(_mm_mullo_epi16(_mm_sub_epi16(b, t), w), 7)), f);
    };
    const auto four = [&](const uint32_t* t4, const uint32_t* b4, uint32_t* o4) {
        const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t4));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b4));
        put4<kAdd>(o4, mix(_mm_unpacklo_epi8(t, zero), _mm_unpacklo_epi8(b, zero)),
                   mix(_mm_unpackhi_epi8(t, zero), _mm_unpackhi_epi8(b, zero)));
    };
    int k = 0;
    for (; k + 4 <= n; k += 4) four(top + k, bottom + k, out + k);
    if (k == n) return;
    // The last one to three through a scratch copy.
    uint32_t t4[4] = {}, b4[4] = {}, o4[4] = {};
    std::memcpy(t4, top + k, size_t(n - k) * 4);
    std::memcpy(b4, bottom + k, size_t(n - k) * 4);
    std::memcpy(o4, out + k, size_t(n - k) * 4);
    four(t4, b4, o4);
    std::memcpy(out + k, o4, size_t(n - k) * 4);
}

// Draws target pixels [x0, x1) of one row, the first sampled at (u, v) and each next one a
// step (du, dv) further (16.16 fixed point, wrapping), multiplied by `f` as `kMod` says.
template <bool kAdd, Mod kMod>
void blitTaps(const Source& s, uint32_t* out, int x0, int x1, uint32_t u, uint32_t v, uint32_t du, uint32_t dv,
              const Lanes& f) {
    int x = x0;
    for (; x + 1 < x1; x += 2) {
        const Tap a = tap(s, u, v), b = tap(s, u + du, v + dv);
        u += 2 * du, v += 2 * dv;
        if ((a.top | a.bottom | b.top | b.bottom) == 0) continue;  // transparent texels, common around sprites
        // Eight equal texels, common in flat cartoon colours: nothing to filter.
        const bool flat = a.top == a.bottom && b.top == a.top && b.bottom == a.top && uint32_t(a.top) == uint32_t(a.top >> 32);
        __m128i c = flat ? _mm_unpacklo_epi8(_mm_set1_epi32(int(uint32_t(a.top))), _mm_setzero_si128()) : filter2(a, b);
        c = modulate<kMod>(c, f);
        put2<kAdd>(out + x, c, false);
    }
    if (x < x1) {
        const Tap a = tap(s, u, v);
        if ((a.top | a.bottom) == 0) return;
        __m128i c = filter2(a, a);
        c = modulate<kMod>(c, f);
        put2<kAdd>(out + x, c, true);
    }
}

// `n` pixels at `out` whose samples are all `colour`, as the wide path draws them.
template <bool kAdd, Mod kMod>
void fillPlain(uint32_t* out, int n, uint32_t colour, const Lanes& f) {
    const __m128i c = modulate<kMod>(_mm_unpacklo_epi8(_mm_set1_epi32(int(colour)), _mm_setzero_si128()), f);
    const uint32_t put = uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(c, c)));
    if (!kAdd && put >> 24 == 255) {
        std::fill_n(out, n, put);  // opaque: nothing of the target shows through
        return;
    }
    int k = 0;
    for (; k + 4 <= n; k += 4) put4<kAdd>(out + k, c, c);
    if (k == n) return;
    uint32_t o4[4] = {};
    std::memcpy(o4, out + k, size_t(n - k) * 4);
    put4<kAdd>(o4, c, c);
    std::memcpy(out + k, o4, size_t(n - k) * 4);
}

// blitTaps for an upright map (no step down the picture): one pair of texel rows serves the
// whole row, loaded straight into vector registers.
template <bool kAdd, Mod kMod>
void blitUpright(const Source& s, uint32_t* out, int x0, int x1, uint32_t u, uint32_t v, uint32_t du,
                 const Lanes& f) {
    const int ty = int32_t(v) >> 16;
    if (ty < 0 || ty >= s.h - 1) return blitTaps<kAdd, kMod>(s, out, x0, x1, u, v, du, 0, f);  // an edge row
    const unsigned char* r0 = s.data + size_t(ty) * s.stride;
    const unsigned char* r1 = r0 + s.stride;
    const __m128i zero = _mm_setzero_si128(), wy = _mm_set1_epi16(short((v >> 9) & 0x7f));
    const auto load = [](const unsigned char* row, int tx) {
        return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + size_t(tx) * 4));
    };
    int x = x0;
    for (; x + 1 < x1; x += 2, u += 2 * du) {
        const int ta = int32_t(u) >> 16, tb = int32_t(u + du) >> 16;
        if (unsigned(ta) >= unsigned(s.w - 1) || unsigned(tb) >= unsigned(s.w - 1)) {
            blitTaps<kAdd, kMod>(s, out, x, x + 2, u, v, du, 0, f);  // at the picture's side
            continue;
        }
        const __m128i t = _mm_unpacklo_epi64(load(r0, ta), load(r0, tb));
        const __m128i b = _mm_unpacklo_epi64(load(r1, ta), load(r1, tb));
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_or_si128(t, b), zero)) == 0xffff) continue;  // transparent
        __m128i c;
        if (_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi32(t, b), _mm_cmpeq_epi32(t, _mm_shuffle_epi32(t, 0)))) ==
            0xffff) {
            c = _mm_unpacklo_epi8(t, zero);  // eight equal texels: nothing to filter
        } else {
            const __m128i tl = _mm_unpacklo_epi8(t, zero), th = _mm_unpackhi_epi8(t, zero);
            const __m128i vl = _mm_add_epi16(
                tl, _mm_srai_epi16(_mm_mullo_epi16(_mm_sub_epi16(_mm_unpacklo_epi8(b, zero), tl), wy), 7));
            const __m128i vh = _mm_add_epi16(
                th, _mm_srai_epi16(_mm_mullo_epi16(_mm_sub_epi16(_mm_unpackhi_epi8(b, zero), th), wy), 7));
            const __m128i left = _mm_unpacklo_epi64(vl, vh), right = _mm_unpackhi_epi64(vl, vh);
            const short wa = short((u >> 9) & 0x7f), wb = short(((u + du) >> 9) & 0x7f);
            const __m128i wx = _mm_set_epi16(wb, wb, wb, wb, wa, wa, wa, wa);
            c = _mm_add_epi16(left, _mm_srai_epi16(_mm_mullo_epi16(_mm_sub_epi16(right, left), wx), 7));
        }
        put2<kAdd>(out + x, modulate<kMod>(c, f), false);
    }
    if (x < x1) blitTaps<kAdd, kMod>(s, out, x, x1, u, v, du, 0, f);
}

// Whether an upright row's step `du` is under a texel, left to right: the picture magnified.
inline bool magnifies(uint32_t du) { return int32_t(du) > 0 && du < 0x10000; }

// blitTaps for a magnified upright row (magnifies(du)), four pixels a step: every pixel between
// two texel columns mixes the same two columns' vertical mixes, so each column's is made once,
// with blitUpright's arithmetic, and kept for the pixels that sample it. Kept out of the row
// functions that call it: the browser makes a function's fast code while the page runs, on the
// page's one core, and folded into each row function it made those longer to make (the first
// frame after the splash paid for it).
template <bool kAdd, Mod kMod>
__attribute__((noinline)) void blitMagnified(const Source& s, uint32_t* out, int x0, int x1, uint32_t u, uint32_t v, uint32_t du,
                   const Lanes& f) {
    const int ty = int32_t(v) >> 16;
    if (ty < 0 || ty >= s.h - 1 || s.w < 2) return blitTaps<kAdd, kMod>(s, out, x0, x1, u, v, du, 0, f);  // an edge row
    // The pixels [a, b) whose two texel columns both lie inside the picture.
    const int64_t u0 = int32_t(u), step = du, n = x1 - x0;
    const auto from = [&](int64_t at) { return at <= u0 ? int64_t(0) : std::min(n, (at - u0 + step - 1) / step); };
    const int a = x0 + int(from(0)), b = x0 + int(from(int64_t(s.w - 1) << 16));
    if (b - a < 4) return blitTaps<kAdd, kMod>(s, out, x0, x1, u, v, du, 0, f);
    if (a > x0) blitTaps<kAdd, kMod>(s, out, x0, a, u, v, du, 0, f);
    uint32_t ua = u + uint32_t(a - x0) * du;
    const int c0 = int32_t(ua) >> 16, c1 = (int32_t(ua + uint32_t(b - 1 - a) * du) >> 16) + 1;
    // Columns c0..c1, each as four 16-bit channels: the top texel mixed with the one below.
    thread_local std::vector<uint64_t> mixed;
    if (mixed.size() < size_t(c1 - c0 + 2)) mixed.resize(size_t(c1 - c0 + 2));
    const unsigned char* r0 = s.data + size_t(ty) * s.stride;
    const unsigned char* r1 = r0 + s.stride;
    const __m128i zero = _mm_setzero_si128(), wy = _mm_set1_epi16(short((v >> 9) & 0x7f));
    const auto mix = [&](__m128i t, __m128i b) {
        t = _mm_unpacklo_epi8(t, zero);
        return _mm_add_epi16(t, _mm_srai_epi16(_mm_mullo_epi16(_mm_sub_epi16(_mm_unpacklo_epi8(b, zero), t), wy), 7));
    };
    int c = c0;
    for (; c + 1 <= c1; c += 2)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(mixed.data() + (c - c0)),
                         mix(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(r0 + size_t(c) * 4)),
                             _mm_loadl_epi64(reinterpret_cast<const __m128i*>(r1 + size_t(c) * 4))));
    if (c == c1)
        _mm_storel_epi64(reinterpret_cast<__m128i*>(mixed.data() + (c - c0)),
                         mix(_mm_cvtsi32_si128(int(reinterpret_cast<const uint32_t*>(r0)[c])),
                             _mm_cvtsi32_si128(int(reinterpret_cast<const uint32_t*>(r1)[c]))));
    const auto pairAt = [&](uint32_t at) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(mixed.data() + ((int32_t(at) >> 16) - c0)));
    };
    const __m128i steps = _mm_set1_epi32(int(4 * du)), seven = _mm_set1_epi32(0x7f);
    __m128i us = _mm_setr_epi32(int(ua), int(ua + du), int(ua + 2 * du), int(ua + 3 * du));
    // The four pixels' weights, each spread over its pixel's four channels; the same for every
    // four where four steps make whole texels (twice the size, four times).
    __m128i wlo, whi;
    const auto weigh = [&] {
        const __m128i w = _mm_and_si128(_mm_srli_epi32(us, 9), seven);
        const __m128i w2 = _mm_unpacklo_epi16(_mm_packs_epi32(w, w), _mm_packs_epi32(w, w));
        wlo = _mm_unpacklo_epi32(w2, w2), whi = _mm_unpackhi_epi32(w2, w2);
    };
    const bool steady = ((4 * du) & 0xffff) == 0;
    weigh();
    int x = a;
    for (; x + 4 <= b; x += 4, ua += 4 * du, us = _mm_add_epi32(us, steps)) {
        const __m128i p0 = pairAt(ua), p1 = pairAt(ua + du), p2 = pairAt(ua + 2 * du), p3 = pairAt(ua + 3 * du);
        if (!steady) weigh();
        const auto filter = [](__m128i p, __m128i q, __m128i wx) {
            const __m128i left = _mm_unpacklo_epi64(p, q), right = _mm_unpackhi_epi64(p, q);
            return _mm_add_epi16(left, _mm_srai_epi16(_mm_mullo_epi16(_mm_sub_epi16(right, left), wx), 7));
        };
        put4<kAdd>(out + x, modulate<kMod>(filter(p0, p1, wlo), f), modulate<kMod>(filter(p2, p3, whi), f));
    }
    if (x < x1) blitTaps<kAdd, kMod>(s, out, x, x1, ua, v, du, 0, f);
}

// A row: the four-at-a-time path for what lies over the picture when the samples fall on
// whole texel columns, blitUpright for other upright maps.
// `turned(s, out, x0, x1, u, v, du, dv, f)` draws the rows that step down the picture.
template <bool kAdd, Mod kMod, class Turned>
void blitRow(const Source& s, uint32_t* out, int x0, int x1, uint32_t u, uint32_t v, uint32_t du, uint32_t dv,
             const Lanes& f, Turned turned) {
    const int ty = int32_t(v) >> 16, wy = int((v >> 9) & 0x7f);
    const bool rows = ty >= 0 && (ty < s.h - 1 || (ty == s.h - 1 && wy == 0));
    if (dv == 0 && du == 0x10000 && ((u >> 9) & 0x7f) == 0 && rows) {
        const int tx = int32_t(u) >> 16;
        const int a = std::clamp(x0 - tx, x0, x1), b = std::clamp(x0 + s.w - tx, a, x1);
        if (a < b) {
            const unsigned char* row = s.data + size_t(ty) * s.stride;
            const auto* top = reinterpret_cast<const uint32_t*>(row) + (tx + a - x0);
            const auto* bottom = wy ? reinterpret_cast<const uint32_t*>(row + s.stride) + (tx + a - x0) : top;
            blitColumns<kAdd, kMod>(top, bottom, out + a, b - a, wy, f);
            if (a > x0) blitTaps<kAdd, kMod>(s, out, x0, a, u, v, du, dv, f);
            if (b < x1) blitTaps<kAdd, kMod>(s, out, b, x1, u + uint32_t(b - x0) * du, v, du, dv, f);
            return;
        }
    }
    if (dv == 0 && magnifies(du)) return blitMagnified<kAdd, kMod>(s, out, x0, x1, u, v, du, f);
    if (dv == 0) return blitUpright<kAdd, kMod>(s, out, x0, x1, u, v, du, f);
    turned(s, out, x0, x1, u, v, du, dv, f);
}

}  // namespace engine::blit
