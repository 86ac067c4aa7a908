// blitAffine's wide path: turned rows four pixels a step with AVX2, chosen at run time, so the
// program still runs on processors without it.
#include "engine/render/affine_blit_rows.h"

#if defined(CAKE_BLIT_WIDE)
#include <immintrin.h>

#include "engine/render/affine_blit_cells.h"
#include "engine/render/affine_blit_sse.h"

namespace engine::blit {

bool hasAvx2() {
    __builtin_cpu_init();  // may run before the runtime's own probe, from a static initialiser
    return __builtin_cpu_supports("avx2");
}

// Lambdas inside do not take the target, so they hold SSE2 alone.
#define CAKE_AVX2 __attribute__((target("avx2")))

// Only the wide path uses the map, so it is made with AVX2 too.
CAKE_AVX2 void PlainCells::build(const Source& s) {
    cw_ = (s.w >> 3) + 1, ch_ = (s.h >> 3) + 1;
    cells_.assign(size_t(cw_) * ch_, Cell{});
    std::vector<uint8_t> plain(cells_.size());
    // Texels [8g, 8g + 8) of the rows of a row of cells, those outside the picture clear: the
    // first row's, and in which lanes every row has the first row's texel.
    const int groups = (s.w + 7) >> 3;
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i lastMask = _mm256_cmpgt_epi32(_mm256_set1_epi32(s.w - 8 * (groups - 1)), lane);
    std::vector<int32_t> firsts(size_t(groups + 1) * 8), sames(size_t(groups + 1) * 8);
    const auto at = [](std::vector<int32_t>& v, int g) { return reinterpret_cast<__m256i*>(v.data() + size_t(g) * 8); };
    for (int cy = 0; cy < ch_; ++cy) {
        for (int y = 8 * cy - 1; y <= 8 * cy + 7; ++y) {
            const bool inside = y >= 0 && y < s.h;
            const auto* row = inside ? reinterpret_cast<const int*>(s.data + size_t(y) * s.stride) : nullptr;
            for (int g = 0; g < groups; ++g) {
                const __m256i t = !inside ? _mm256_setzero_si256()
                                  : g + 1 < groups ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + 8 * g))
                                                   : _mm256_maskload_epi32(row + 8 * g, lastMask);
                if (y == 8 * cy - 1) {
                    _mm256_storeu_si256(at(firsts, g), t);
                    _mm256_storeu_si256(at(sames, g), _mm256_set1_epi32(-1));
                } else {
                    const __m256i same = _mm256_cmpeq_epi32(t, _mm256_loadu_si256(at(firsts, g)));
                    _mm256_storeu_si256(at(sames, g), _mm256_and_si256(_mm256_loadu_si256(at(sames, g)), same));
                }
            }
        }
        // Past the last group, clear.
        _mm256_storeu_si256(at(firsts, groups), _mm256_setzero_si256());
        _mm256_storeu_si256(at(sames, groups), _mm256_set1_epi32(-1));
        for (int g = 0; g < cw_; ++g) {
            // Cell g reads texel 8g - 1 (the last of group g - 1, or clear) and group g.
            const __m256i first = _mm256_loadu_si256(at(firsts, g)), same = _mm256_loadu_si256(at(sames, g));
            const uint32_t colour = uint32_t(_mm256_cvtsi256_si32(first));
            bool one = _mm256_movemask_epi8(_mm256_and_si256(same, _mm256_cmpeq_epi32(first, _mm256_set1_epi32(int(colour))))) == -1;
            if (g > 0) one = one && sames[size_t(g) * 8 - 1] && uint32_t(firsts[size_t(g) * 8 - 1]) == colour;
            else one = one && colour == 0;
            cell(g, cy).colour = colour;
            plain[size_t(cy) * cw_ + g] = one;
        }
    }
    countRuns(plain);
}

namespace {

CAKE_AVX2 inline __m256i scale4(__m256i c, __m256i f) {
    const __m256i t = _mm256_add_epi16(_mm256_mullo_epi16(c, f), _mm256_set1_epi16(0x80));
    return _mm256_mulhi_epu16(t, _mm256_set1_epi16(0x0101));
}

template <Mod kMod>
CAKE_AVX2 inline __m256i modulate4(__m256i c, __m256i tint, __m256i fade) {
    if constexpr (kMod == Mod::tintAndFade) c = scale4(c, tint);
    if constexpr (kMod != Mod::none) c = scale4(c, fade);
    return c;
}

// a + ((b - a) * w >> 7) on 16-bit channels, as filter2 mixes.
CAKE_AVX2 inline __m256i mix4(__m256i a, __m256i b, __m256i w) {
    return _mm256_add_epi16(a, _mm256_srai_epi16(_mm256_mullo_epi16(_mm256_sub_epi16(b, a), w), 7));
}

// Byte shuffle that spreads four 32-bit weights (each < 128) over 16-bit lanes: lane i of
// the result takes the weight at byte `at[i]`.
struct Spread {
    short at[16];
};
constexpr short kZeroHigh = short(0x8000);
constexpr Spread spreadOf(int a, int b, int c, int d) {
    Spread s{};
    for (int i = 0; i < 16; ++i) {
        const int pick = i < 4 ? a : i < 8 ? b : i < 12 ? c : d;
        s.at[i] = short(kZeroHigh | pick);
    }
    return s;
}
// Rows: pixels 0 | 2 and 1 | 3 (the gathered pairs unpack that way); across: 0, 1 | 2, 3.
constexpr Spread kRowsLo = spreadOf(0, 0, 8, 8), kRowsHi = spreadOf(4, 4, 12, 12), kAcross = spreadOf(0, 4, 8, 12);

// Each of `c` clamped into [0, hi].
CAKE_AVX2 inline __m128i clampTo(__m128i c, __m128i hi) { return _mm_max_epi32(_mm_min_epi32(c, hi), _mm_setzero_si128()); }

// Where 0 <= c <= hi, all ones.
CAKE_AVX2 inline __m128i inRange(__m128i c, __m128i hi) { return _mm_cmpeq_epi32(clampTo(c, hi), c); }

// The dwords of `a` and `b` interleaved: a0 b0 a1 b1 | a2 b2 a3 b3.
CAKE_AVX2 inline __m256i pairs(__m128i a, __m128i b) {
    return _mm256_set_m128i(_mm_unpackhi_epi32(a, b), _mm_unpacklo_epi32(a, b));
}

// The 64-bit pairs at `p0` .. `p3`, as four lanes.
CAKE_AVX2 inline __m256i pairs4(const unsigned char* p0, const unsigned char* p1, const unsigned char* p2,
                                const unsigned char* p3) {
    const auto pair = [](const unsigned char* a, const unsigned char* b) {
        return _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(a)),
                                  _mm_loadl_epi64(reinterpret_cast<const __m128i*>(b)));
    };
    return _mm256_set_m128i(pair(p2, p3), pair(p0, p1));
}

// The top and bottom pairs at byte offsets `at` from the picture's start, one by one: gathers
// are slower on some processors.
CAKE_AVX2 inline void load4(const Source& s, __m128i top, __m128i bottom, __m256i& t, __m256i& b) {
    const unsigned char* d = s.data;
    t = pairs4(d + _mm_cvtsi128_si32(top), d + _mm_extract_epi32(top, 1), d + _mm_extract_epi32(top, 2),
               d + _mm_extract_epi32(top, 3));
    b = pairs4(d + _mm_cvtsi128_si32(bottom), d + _mm_extract_epi32(bottom, 1), d + _mm_extract_epi32(bottom, 2),
               d + _mm_extract_epi32(bottom, 3));
}

// The 2 x 2 blocks of four samples at texel positions (`tx`, `ty`), as `t` (top pairs) and
// `b` (bottom pairs), one 64-bit pair per sample; `thin` (a picture one texel wide or high),
// all through the gathering edge rule.
CAKE_AVX2 inline void blocks4(const Source& s, __m128i tx, __m128i ty, __m128i wEdge, __m128i hEdge, bool thin,
                              __m256i& t, __m256i& b) {
    // Unsigned: a texel left of or above the picture wraps past the limit.
    const __m128i inside = _mm_and_si128(_mm_cmpeq_epi32(_mm_min_epu32(tx, wEdge), tx),
                                         _mm_cmpeq_epi32(_mm_min_epu32(ty, hEdge), ty));
    const __m128i stride = _mm_set1_epi32(int(s.stride));
    if (!thin && _mm_movemask_epi8(inside) == 0xffff) {
        const __m128i at = _mm_add_epi32(_mm_mullo_epi32(ty, stride), _mm_slli_epi32(tx, 2));
        load4(s, at, _mm_add_epi32(at, stride), t, b);
        return;
    }
    const __m128i one = _mm_set1_epi32(1), w1 = _mm_set1_epi32(s.w - 1), h1 = _mm_set1_epi32(s.h - 1);
    const __m128i ty1 = _mm_add_epi32(ty, one);
    if (!thin && !s.pad) {
        // At the picture's edge, clear outside: each pair is loaded from the nearest place
        // inside (a column [0, w - 2] and rows clamped) and shifted into place, the texels that
        // lie outside shifted out or masked off; a sample further out shifts all out.
        const __m128i cx = clampTo(tx, wEdge);
        const __m128i off = _mm_sub_epi32(tx, cx);  // -1: one texel left of the pair, 1: right
        const __m128i two = _mm_set1_epi32(2);
        const __m128i left = _mm_slli_epi32(_mm_min_epi32(_mm_max_epi32(_mm_sub_epi32(_mm_setzero_si128(), off), _mm_setzero_si128()), two), 5);
        const __m128i right = _mm_slli_epi32(_mm_min_epi32(_mm_max_epi32(off, _mm_setzero_si128()), two), 5);
        const __m128i col = _mm_slli_epi32(cx, 2);
        load4(s, _mm_add_epi32(_mm_mullo_epi32(clampTo(ty, h1), stride), col),
              _mm_add_epi32(_mm_mullo_epi32(clampTo(ty1, h1), stride), col), t, b);
        const __m256i sl = _mm256_cvtepu32_epi64(left), sr = _mm256_cvtepu32_epi64(right);
        t = _mm256_and_si256(_mm256_srlv_epi64(_mm256_sllv_epi64(t, sl), sr), _mm256_cvtepi32_epi64(inRange(ty, h1)));
        b = _mm256_and_si256(_mm256_srlv_epi64(_mm256_sllv_epi64(b, sl), sr), _mm256_cvtepi32_epi64(inRange(ty1, h1)));
        return;
    }
    // Padded or thin: each texel from its place clamped into the picture (so repeating the
    // edge, as padding does), and cleared where it lies outside unless padded.
    const __m128i all = _mm_set1_epi32(-1);
    const auto within = [&](__m128i c, __m128i hi) { return s.pad ? all : inRange(c, hi); };
    const __m128i tx1 = _mm_add_epi32(tx, one);
    const __m128i x0 = clampTo(tx, w1), x1 = clampTo(tx1, w1);
    const __m128i pitch = _mm_set1_epi32(int(s.stride / 4));
    const __m128i r0 = _mm_mullo_epi32(clampTo(ty, h1), pitch), r1 = _mm_mullo_epi32(clampTo(ty1, h1), pitch);
    const __m128i inX0 = within(tx, w1), inX1 = within(tx1, w1), inY0 = within(ty, h1), inY1 = within(ty1, h1);
    // Sample k's pair as dwords 2k and 2k + 1.
    const auto* base = reinterpret_cast<const int*>(s.data);
    t = _mm256_and_si256(_mm256_i32gather_epi32(base, pairs(_mm_add_epi32(r0, x0), _mm_add_epi32(r0, x1)), 4),
                         pairs(_mm_and_si128(inY0, inX0), _mm_and_si128(inY0, inX1)));
    b = _mm256_and_si256(_mm256_i32gather_epi32(base, pairs(_mm_add_epi32(r1, x0), _mm_add_epi32(r1, x1)), 4),
                         pairs(_mm_and_si128(inY1, inX0), _mm_and_si128(inY1, inX1)));
}

// Puts four filtered pixels `c` (16-bit channels) onto the target at `out`, as put4 does.
template <bool kAdd>
CAKE_AVX2 inline void put4Wide(uint32_t* out, __m256i c) {
    auto* at = reinterpret_cast<__m128i*>(out);
    const __m128i d = _mm_loadu_si128(at);
    const __m128i packed = _mm_packus_epi16(_mm256_castsi256_si128(c), _mm256_extracti128_si256(c, 1));
    if constexpr (kAdd) {
        _mm_storeu_si128(at, _mm_adds_epu8(d, packed));
    } else if ((_mm_movemask_epi8(_mm_cmpeq_epi8(packed, _mm_set1_epi8(-1))) & 0x8888) == 0x8888) {
        _mm_storeu_si128(at, packed);  // opaque: nothing of the target shows through
    } else {
        const __m256i sa = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(c, 0xff), 0xff);
        const __m256i sum = _mm256_add_epi16(c, scale4(_mm256_cvtepu8_epi16(d), _mm256_sub_epi16(_mm256_set1_epi16(255), sa)));
        _mm_storeu_si128(at, _mm_packus_epi16(_mm256_castsi256_si128(sum), _mm256_extracti128_si256(sum, 1)));
    }
}

// blitTaps four pixels a step: the four 2 x 2 blocks are filtered side by side with the same
// arithmetic, so every pixel is the one blitTaps gives.
template <bool kAdd, Mod kMod>
CAKE_AVX2 void blitTapsWide(const Source& s, uint32_t* out, int x0, int x1, uint32_t u, uint32_t v, uint32_t du,
                            uint32_t dv, const Lanes& f) {
    const __m256i tint = _mm256_broadcastsi128_si256(f.tint), fade = _mm256_broadcastsi128_si256(f.fade);
    const __m128i step = _mm_setr_epi32(0, 1, 2, 3);
    __m128i us = _mm_add_epi32(_mm_set1_epi32(int(u)), _mm_mullo_epi32(step, _mm_set1_epi32(int(du))));
    __m128i vs = _mm_add_epi32(_mm_set1_epi32(int(v)), _mm_mullo_epi32(step, _mm_set1_epi32(int(dv))));
    const __m128i du4 = _mm_set1_epi32(int(4 * du)), dv4 = _mm_set1_epi32(int(4 * dv));
    // Blocks whose top-left texel is in [0, w - 1) x [0, h - 1) lie whole inside; none do in
    // a picture one texel wide or high.
    const __m128i wEdge = _mm_set1_epi32(s.w - 2), hEdge = _mm_set1_epi32(s.h - 2);
    const bool thin = s.w < 2 || s.h < 2;
    const __m128i low7 = _mm_set1_epi32(0x7f);
    const __m256i zero = _mm256_setzero_si256();
    const __m256i rowsLo = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kRowsLo.at));
    const __m256i rowsHi = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kRowsHi.at));
    const __m256i across = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kAcross.at));
    // At the row's start, and after a step whose texels are all one colour, the samples ahead
    // may lie in plain cells: passed over where clear, else given the cell's colour.
    bool look = s.cells;
    for (int x = x0; x < x1; x += 4, us = _mm_add_epi32(us, du4), vs = _mm_add_epi32(vs, dv4)) {
        if (look) {
            look = false;
            uint32_t colour = 0;
            const int n = s.cells->run(uint32_t(_mm_cvtsi128_si32(us)), uint32_t(_mm_cvtsi128_si32(vs)), int32_t(du),
                                       int32_t(dv), x1 - x, colour);
            if (n > 0) {
                if (colour) fillPlain<kAdd, kMod>(out + x, n, colour, f);
                x += n - 4;  // the loop's step adds the other four
                us = _mm_add_epi32(us, _mm_set1_epi32(int(uint32_t(n - 4) * du)));
                vs = _mm_add_epi32(vs, _mm_set1_epi32(int(uint32_t(n - 4) * dv)));
                look = true;
                continue;
            }
        }
        const __m128i tx = _mm_srai_epi32(us, 16), ty = _mm_srai_epi32(vs, 16);
        __m256i t, b;
        blocks4(s, tx, ty, wEdge, hEdge, thin, t, b);
        const __m256i any = _mm256_or_si256(t, b);
        if (_mm256_testz_si256(any, any)) {  // transparent texels, common around sprites
            look = s.cells;
            continue;
        }
        // Sixteen equal texels, common inside flat cartoon colours: nothing to filter.
        const __m256i first = _mm256_broadcastd_epi32(_mm256_castsi256_si128(t));
        const bool flat =
            _mm256_movemask_epi8(_mm256_and_si256(_mm256_cmpeq_epi32(t, first), _mm256_cmpeq_epi32(b, first))) == -1;
        __m256i c;
        if (flat) {
            c = _mm256_unpacklo_epi8(first, zero);
            look = s.cells;
        } else {
            const __m256i wv = _mm256_broadcastsi128_si256(_mm_and_si128(_mm_srli_epi32(vs, 9), low7));
            const __m256i wu = _mm256_broadcastsi128_si256(_mm_and_si128(_mm_srli_epi32(us, 9), low7));
            const __m256i vLo =
                mix4(_mm256_unpacklo_epi8(t, zero), _mm256_unpacklo_epi8(b, zero), _mm256_shuffle_epi8(wv, rowsLo));
            const __m256i vHi =
                mix4(_mm256_unpackhi_epi8(t, zero), _mm256_unpackhi_epi8(b, zero), _mm256_shuffle_epi8(wv, rowsHi));
            c = mix4(_mm256_unpacklo_epi64(vLo, vHi), _mm256_unpackhi_epi64(vLo, vHi), _mm256_shuffle_epi8(wu, across));
        }
        c = modulate4<kMod>(c, tint, fade);
        if (x + 4 <= x1) {
            put4Wide<kAdd>(out + x, c);
        } else {  // the row's last one to three pixels through a scratch copy
            alignas(16) uint32_t scratch[4] = {};
            std::memcpy(scratch, out + x, size_t(x1 - x) * 4);
            put4Wide<kAdd>(scratch, c);
            std::memcpy(out + x, scratch, size_t(x1 - x) * 4);
        }
    }
}

struct Wide {
    template <bool kAdd, Mod kMod>
    static void row(const Source& s, uint32_t* out, int x0, int x1, uint32_t u, uint32_t v, uint32_t du, uint32_t dv,
                    const Factors& f) {
        blitRow<kAdd, kMod>(s, out, x0, x1, u, v, du, dv, lanes(f), blitTapsWide<kAdd, kMod>);
    }
};

}  // namespace

RowFunction wideRow(bool add, bool tinted, bool faded) { return rowOf<Wide>(add, tinted, faded); }

}  // namespace engine::blit
#endif
