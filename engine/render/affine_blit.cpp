#include "engine/render/affine_blit.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <vector>

#include <emmintrin.h>
#include <immintrin.h>

namespace engine {

namespace {

bool hasAvx2() {
    __builtin_cpu_init();  // may run before the runtime's own probe, from a static initialiser
    return __builtin_cpu_supports("avx2");
}

// Whether turned rows go four pixels a step (processors with AVX2).
bool gWide = hasAvx2();

class PlainCells;

struct Source {
    const unsigned char* data;
    size_t stride;
    int w, h;
    bool pad;  // outside samples repeat the edge instead of being transparent
    const PlainCells* cells = nullptr;  // where rows may take whole cells at a time

    uint32_t texel(int x, int y) const {
        if (pad) {
            x = std::clamp(x, 0, w - 1);
            y = std::clamp(y, 0, h - 1);
        } else if (unsigned(x) >= unsigned(w) || unsigned(y) >= unsigned(h)) {
            return 0;
        }
        return reinterpret_cast<const uint32_t*>(data + size_t(y) * stride)[x];
    }
    // The 2 x 2 texels whose top-left one is (x, y): the top pair and the bottom pair.
    void block(int x, int y, uint64_t& top, uint64_t& bottom) const {
        if (unsigned(x) < unsigned(w - 1) && unsigned(y) < unsigned(h - 1)) {
            const unsigned char* r0 = data + size_t(y) * stride + size_t(x) * 4;
            std::memcpy(&top, r0, 8);
            std::memcpy(&bottom, r0 + stride, 8);
        } else {
            top = texel(x, y) | uint64_t(texel(x + 1, y)) << 32;
            bottom = texel(x, y + 1) | uint64_t(texel(x + 1, y + 1)) << 32;
        }
    }
};

// Cells of a picture whose texels are all one colour (most often clear, around a sprite's
// outline, or one flat cartoon colour inside it): every sample there is that colour, so a row
// passes over clear cells and gives the others their colour without loading a texel. Cell
// (cx, cy) holds the 2 x 2 blocks whose top-left texel lies in [8cx - 1, 8cx + 7) x
// [8cy - 1, 8cy + 7), which read texels [8cx - 1, 8cx + 7] each way (outside: clear).
class PlainCells {
public:
    // The map kept on `picture`, if it has one still.
    static const PlainCells* keptOn(cairo_surface_t* picture) {
        const unsigned char* data = nullptr;
        unsigned long length = 0;
        cairo_surface_get_mime_data(picture, kMimeType, &data, &length);
        return length == sizeof(PlainCells) ? reinterpret_cast<const PlainCells*>(data) : nullptr;
    }
    // Maps `s`, the pixels of `picture`, and keeps the map on it (null if cairo cannot keep it).
    static const PlainCells* keep(cairo_surface_t* picture, const Source& s) {
        auto* cells = new PlainCells;
        cells->build(s);
        const auto drop = [](void* p) { delete static_cast<PlainCells*>(p); };
        if (cairo_surface_set_mime_data(picture, kMimeType, reinterpret_cast<const unsigned char*>(cells),
                                        sizeof(PlainCells), drop, cells) == CAIRO_STATUS_SUCCESS)
            return cells;
        delete cells;
        return nullptr;
    }

    // How many samples from (u, v) on, stepping (du, dv), fall in cells of one colour, and
    // that colour (at most `most`; 0 if the first sample's cell is not plain).
    int run(uint32_t u, uint32_t v, int32_t du, int32_t dv, int most, uint32_t& colour) const {
        const int32_t su = int32_t(u), sv = int32_t(v);
        const int cx = ((su >> 16) + 1) >> 3, cy = ((sv >> 16) + 1) >> 3;
        if (unsigned(cx) >= unsigned(cw_) || unsigned(cy) >= unsigned(ch_)) return 0;
        const Cell& c = cells_[size_t(cy) * cw_ + cx];
        if (!c.run[0]) return 0;
        colour = c.colour;
        // Top-left texels the samples may reach: the run of cells of that colour along the
        // picture's axis nearest the row's direction, this one cell across it.
        int64_t x0 = 8 * cx - 1, x1 = 8 * cx + 7, y0 = 8 * cy - 1, y1 = 8 * cy + 7;
        if (std::abs(int64_t(du)) >= std::abs(int64_t(dv))) {
            if (du > 0) x1 += 8 * (c.run[0] - 1);
            else x0 -= 8 * (c.run[1] - 1);
        } else {
            if (dv > 0) y1 += 8 * (c.run[2] - 1);
            else y0 -= 8 * (c.run[3] - 1);
        }
        const int64_t n = std::min(stepsWithin(su, du, x0 * 65536, x1 * 65536), stepsWithin(sv, dv, y0 * 65536, y1 * 65536));
        return int(std::min<int64_t>(n, most));
    }

private:
    static constexpr const char* kMimeType = "application/x-cakeparty-plain-cells";

    struct Cell {
        uint32_t colour = 0;
        uint8_t run[4] = {};  // cells of the same colour right, left, down and up, this one included; 0: not plain
    };

    void build(const Source& s);

    // Each plain cell's runs of plain cells of its colour, `plain` saying which are.
    void countRuns(const std::vector<uint8_t>& plain) {
        const auto same = [&](int cx, int cy, const Cell& c) {
            return plain[size_t(cy) * cw_ + cx] && cell(cx, cy).colour == c.colour;
        };
        const auto extend = [](uint8_t next) { return uint8_t(std::min(255, 1 + next)); };
        for (int cy = 0; cy < ch_; ++cy) {
            for (int cx = cw_ - 1; cx >= 0; --cx) {
                Cell& c = cell(cx, cy);
                if (plain[size_t(cy) * cw_ + cx]) c.run[0] = extend(cx + 1 < cw_ && same(cx + 1, cy, c) ? cell(cx + 1, cy).run[0] : 0);
            }
            for (int cx = 0; cx < cw_; ++cx) {
                Cell& c = cell(cx, cy);
                if (plain[size_t(cy) * cw_ + cx]) c.run[1] = extend(cx > 0 && same(cx - 1, cy, c) ? cell(cx - 1, cy).run[1] : 0);
            }
        }
        for (int cx = 0; cx < cw_; ++cx) {
            for (int cy = ch_ - 1; cy >= 0; --cy) {
                Cell& c = cell(cx, cy);
                if (plain[size_t(cy) * cw_ + cx]) c.run[2] = extend(cy + 1 < ch_ && same(cx, cy + 1, c) ? cell(cx, cy + 1).run[2] : 0);
            }
            for (int cy = 0; cy < ch_; ++cy) {
                Cell& c = cell(cx, cy);
                if (plain[size_t(cy) * cw_ + cx]) c.run[3] = extend(cy > 0 && same(cx, cy - 1, c) ? cell(cx, cy - 1).run[3] : 0);
            }
        }
    }

    // How many of p, p + d, p + 2d, ... lie in [lo, hi), counting from p (which does).
    static int64_t stepsWithin(int64_t p, int64_t d, int64_t lo, int64_t hi) {
        if (d > 0) return (hi - p + d - 1) / d;
        if (d < 0) return (p - lo) / -d + 1;
        return INT64_MAX;
    }
    Cell& cell(int cx, int cy) { return cells_[size_t(cy) * cw_ + cx]; }

    int cw_ = 0, ch_ = 0;
    std::vector<Cell> cells_;
};

// One pixel's sample: its 2 x 2 texels and its weights 0..127 (16.16 position, fraction's top 7 bits).
struct Tap {
    uint64_t top, bottom;
    int wx, wy;
};

inline Tap tap(const Source& s, uint32_t u, uint32_t v) {
    Tap t;
    s.block(int32_t(u) >> 16, int32_t(v) >> 16, t.top, t.bottom);
    t.wx = int((u >> 9) & 0x7f);
    t.wy = int((v >> 9) & 0x7f);
    return t;
}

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

// What a blit multiplies each channel by (B, G, R, A in memory order, twice): the colour
// `tint` first, then the opacity `fade`, each rounded as drawing a tinted copy at that opacity
// rounds; premultiplied colour times factors <= 1 stays premultiplied.
struct Factors {
    __m128i tint, fade;
};

inline Factors factors(Color3B tint, int fade) {
    return {_mm_setr_epi16(tint.b, tint.g, tint.r, 255, tint.b, tint.g, tint.r, 255), _mm_set1_epi16(short(fade))};
}

// What a blit multiplies by: nothing, the opacity, or the tint and the opacity.
enum class Mod { none, fade, tintAndFade };

template <Mod kMod>
inline __m128i modulate(__m128i c, const Factors& f) {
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
    const __m128i d = _mm_loadu_si128(at);
    if constexpr (kAdd) {
        _mm_storeu_si128(at, _mm_adds_epu8(d, s));
    } else if ((_mm_movemask_epi8(_mm_cmpeq_epi8(s, _mm_set1_epi8(-1))) & 0x8888) == 0x8888) {
        _mm_storeu_si128(at, s);  // opaque: nothing of the target shows through
    } else {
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
void blitColumns(const uint32_t* top, const uint32_t* bottom, uint32_t* out, int n, int wy, const Factors& f) {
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
              const Factors& f) {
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

// The wide path is built for AVX2 alone and chosen at run time, so the program still runs on
// processors without it. Lambdas inside do not take the target, so they hold SSE2 alone.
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

// The 2 x 2 blocks of four samples at texel positions (`tx`, `ty`), as `t` (top pairs) and
// `b` (bottom pairs), one 64-bit pair per sample; `edge`, all through the edge rule.
CAKE_AVX2 inline void blocks4(const Source& s, __m128i tx, __m128i ty, __m128i wEdge, __m128i hEdge, bool edge,
                              __m256i& t, __m256i& b) {
    // Unsigned: a texel left of or above the picture wraps past the limit.
    const __m128i inside = _mm_and_si128(_mm_cmpeq_epi32(_mm_min_epu32(tx, wEdge), tx),
                                         _mm_cmpeq_epi32(_mm_min_epu32(ty, hEdge), ty));
    const size_t stride = s.stride;
    if (!edge && _mm_movemask_epi8(inside) == 0xffff) {
        // Loads one by one: gathers are slower on some processors.
        const __m128i at = _mm_add_epi32(_mm_mullo_epi32(ty, _mm_set1_epi32(int(stride))), _mm_slli_epi32(tx, 2));
        const unsigned char* const p0 = s.data + _mm_cvtsi128_si32(at);
        const unsigned char* const p1 = s.data + _mm_extract_epi32(at, 1);
        const unsigned char* const p2 = s.data + _mm_extract_epi32(at, 2);
        const unsigned char* const p3 = s.data + _mm_extract_epi32(at, 3);
        const auto pair = [](const unsigned char* a, const unsigned char* b) {
            return _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(a)),
                                      _mm_loadl_epi64(reinterpret_cast<const __m128i*>(b)));
        };
        t = _mm256_set_m128i(pair(p2, p3), pair(p0, p1));
        b = _mm256_set_m128i(pair(p2 + stride, p3 + stride), pair(p0 + stride, p1 + stride));
        return;
    }
    // At the picture's edge: each texel from its place clamped into the picture (so repeating
    // the edge, as padding does), and cleared where it lies outside unless padded.
    const __m128i one = _mm_set1_epi32(1), w1 = _mm_set1_epi32(s.w - 1), h1 = _mm_set1_epi32(s.h - 1);
    const __m128i all = _mm_set1_epi32(-1);
    const auto within = [&](__m128i c, __m128i hi) { return s.pad ? all : inRange(c, hi); };
    const __m128i tx1 = _mm_add_epi32(tx, one), ty1 = _mm_add_epi32(ty, one);
    const __m128i x0 = clampTo(tx, w1), x1 = clampTo(tx1, w1);
    const __m128i pitch = _mm_set1_epi32(int(stride / 4));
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

// `n` pixels at `out` whose samples are all `colour`, as blitTapsWide draws them.
template <bool kAdd, Mod kMod>
void fillPlain(uint32_t* out, int n, uint32_t colour, const Factors& f) {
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

// blitTaps four pixels a step: the four 2 x 2 blocks are filtered side by side with the same
// arithmetic, so every pixel is the one blitTaps gives.
template <bool kAdd, Mod kMod>
CAKE_AVX2 void blitTapsWide(const Source& s, uint32_t* out, int x0, int x1, uint32_t u, uint32_t v, uint32_t du,
                            uint32_t dv, const Factors& f) {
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

// blitTaps for an upright map (no step down the picture): one pair of texel rows serves the
// whole row, loaded straight into vector registers.
template <bool kAdd, Mod kMod>
void blitUpright(const Source& s, uint32_t* out, int x0, int x1, uint32_t u, uint32_t v, uint32_t du,
                 const Factors& f) {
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

// blitTaps, taking the four-at-a-time path for what lies over the picture when the row's
// samples fall on whole texel columns.
template <bool kAdd, Mod kMod, bool kWide>
void blitRow(const Source& s, uint32_t* out, int x0, int x1, uint32_t u, uint32_t v, uint32_t du, uint32_t dv,
             const Factors& f) {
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
    if (dv == 0) return blitUpright<kAdd, kMod>(s, out, x0, x1, u, v, du, f);
    if constexpr (kWide) blitTapsWide<kAdd, kMod>(s, out, x0, x1, u, v, du, dv, f);
    else blitTaps<kAdd, kMod>(s, out, x0, x1, u, v, du, dv, f);
}

using RowFunction = void (*)(const Source&, uint32_t*, int, int, uint32_t, uint32_t, uint32_t, uint32_t, const Factors&);

template <bool kAdd, bool kWide>
RowFunction rowFunction(bool tinted, bool faded) {
    if (tinted) return blitRow<kAdd, Mod::tintAndFade, kWide>;
    return faded ? blitRow<kAdd, Mod::fade, kWide> : blitRow<kAdd, Mod::none, kWide>;
}

RowFunction rowFunction(bool add, bool tinted, bool faded) {
    if (gWide) return add ? rowFunction<true, true>(tinted, faded) : rowFunction<false, true>(tinted, faded);
    return add ? rowFunction<true, false>(tinted, faded) : rowFunction<false, false>(tinted, faded);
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

// How much of pixel [p, p + 1) lies inside [lo, hi], 0..255.
int coverage(int p, double lo, double hi) {
    const double c = std::clamp(std::min(double(p) + 1, hi) - std::max(double(p), lo), 0.0, 1.0);
    return int(c * 255 + 0.5);
}

// `t` texels in 16.16 fixed point, rounded, wrapping like the stepping (|t| < 2^23 texels).
inline uint32_t fixed(double t) {
    constexpr double kOffset = 0x1p40;  // keeps the truncation a floor
    return uint32_t(uint64_t(int64_t(t * 65536 + kOffset + 0.5)));
}

// Held while a picture's map of plain cells is looked for or kept.
std::mutex& keepingMaps() {
    static std::mutex m;
    return m;
}

}  // namespace

bool setWideBlit(bool on) {
    const bool was = gWide;
    gWide = on && hasAvx2();
    return was;
}

bool blitAffine(cairo_surface_t* dst, cairo_surface_t* src, const AffineTransform& m, uint8_t opacity,
                cairo_operator_t op, Color3B tint, const PixelBox* clip, BlitEdge edge) {
    if (op != CAIRO_OPERATOR_OVER && op != CAIRO_OPERATOR_ADD) return false;
    if (cairo_image_surface_get_format(dst) != CAIRO_FORMAT_ARGB32 ||
        cairo_image_surface_get_format(src) != CAIRO_FORMAT_ARGB32)
        return false;
    const int sw = cairo_image_surface_get_width(src), sh = cairo_image_surface_get_height(src);
    const int dw = cairo_image_surface_get_width(dst), dh = cairo_image_surface_get_height(dst);
    // Fixed-point stepping below holds for pictures up to this size.
    if (sw <= 0 || sh <= 0 || sw > 16384 || sh > 16384 || dw <= 0 || dh <= 0 || dw > 16384 || dh > 16384) return false;
    const double det = double(m.a) * m.d - double(m.b) * m.c;
    if (!std::isfinite(det) || std::fabs(det) < 1e-12) return false;
    const bool upright = m.b == 0 && m.c == 0, cut = edge == BlitEdge::cut;
    if (cut && !upright) return false;
    // Target pixel centre -> picture coordinates.
    const double ia = m.d / det, ib = -m.b / det, ic = -m.c / det, id = m.a / det;
    const double itx = -(ia * m.tx + ic * m.ty), ity = -(ib * m.tx + id * m.ty);

    // The box the picture can touch; cut, the picture's own outline in target pixels.
    double bx0 = INFINITY, bx1 = -INFINITY, by0 = INFINITY, by1 = -INFINITY;
    const double reach = cut ? 0 : 1;
    for (const double x : {-reach, sw + reach})
        for (const double y : {-reach, sh + reach}) {
            const double dx = m.a * x + m.c * y + m.tx, dy = m.b * x + m.d * y + m.ty;
            bx0 = std::min(bx0, dx), bx1 = std::max(bx1, dx);
            by0 = std::min(by0, dy), by1 = std::max(by1, dy);
        }
    if (!std::isfinite(bx0) || !std::isfinite(bx1) || !std::isfinite(by0) || !std::isfinite(by1)) return false;
    const PixelBox bounds = clip ? clip->intersect({0, 0, dw, dh}) : PixelBox{0, 0, dw, dh};
    const int row0 = int(std::clamp(std::floor(by0), double(bounds.y0), double(bounds.y1)));
    const int row1 = int(std::clamp(std::ceil(by1), double(bounds.y0), double(bounds.y1)));
    const int col0 = int(std::clamp(std::floor(bx0), -1e8, 1e8)), col1 = int(std::clamp(std::ceil(bx1), -1e8, 1e8));
    if (row0 >= row1 || std::max(col0, bounds.x0) >= std::min(col1, bounds.x1)) return true;
    // A step of a texel's 16384th part or more does not fit the fixed point: too small to see.
    if (std::fabs(ia) > 16384 || std::fabs(ib) > 16384) return true;

    // Turned pictures are mapped for the wide path to take their plain cells whole. The map
    // is kept on the picture as data cairo drops when anything draws on it or flushes it, so
    // while it is there the picture has nothing to flush. Threads may blit one picture at
    // once (stamp copies are made on the worker and on the main thread from one private
    // copy, which nothing draws on), so maps are found and kept one thread at a time.
    Source source{cairo_image_surface_get_data(src), size_t(cairo_image_surface_get_stride(src)), sw, sh, cut};
    {
        const std::lock_guard<std::mutex> lock(keepingMaps());
        const PlainCells* kept = src != dst ? PlainCells::keptOn(src) : nullptr;
        if (!kept) cairo_surface_flush(src);
        if (gWide && !upright && !cut && src != dst) source.cells = kept ? kept : PlainCells::keep(src, source);
    }
    cairo_surface_flush(dst);
    unsigned char* ddata = cairo_image_surface_get_data(dst);
    const int dstride = cairo_image_surface_get_stride(dst);
    const uint32_t du = fixed(ia), dv = fixed(ib);
    const bool white = tint == Color3B{};
    const RowFunction row = rowFunction(op == CAIRO_OPERATOR_ADD, !white, opacity != 255);
    const RowFunction faded = rowFunction(op == CAIRO_OPERATOR_ADD, !white, true);
    const Factors plain = factors(tint, opacity);

    // Upright, every row covers the same columns; samples reach the picture while u is in
    // (-0.5, sw + 0.5) and v in (-0.5, sh + 0.5).
    double from = -1e9, to = 1e9;
    const bool columns = !upright || cut || inside(itx, ia, -0.5, sw + 0.5, from, to);
    if (!columns) return true;
    const int ux0 = std::max(0, int(std::floor(from - 0.5))), ux1 = std::min(dw, int(std::ceil(to - 0.5)) + 1);
    // Cut, the outline's end columns and the share of them it covers.
    const int first = col0, last = col1 - 1;
    const int cFirst = cut ? coverage(first, bx0, bx1) : 255, cLast = cut ? coverage(last, bx0, bx1) : 255;

    for (int y = row0; y < row1; ++y) {
        const double yc = y + 0.5;
        int x0, x1;
        const int cy = cut ? coverage(y, by0, by1) : 255;
        if (cut) {
            if (cy == 0) continue;
            x0 = first, x1 = last + 1;
        } else if (upright) {
            const double vc = id * yc + ity;
            if (!(vc > -0.5 && vc < sh + 0.5)) continue;
            x0 = ux0, x1 = ux1;
        } else {
            from = -1e9, to = 1e9;
            if (!inside(ic * yc + itx, ia, -0.5, sw + 0.5, from, to)) continue;
            if (!inside(id * yc + ity, ib, -0.5, sh + 0.5, from, to)) continue;
            x0 = std::max(0, int(std::floor(from - 0.5)));
            x1 = std::min(dw, int(std::ceil(to - 0.5)) + 1);
        }
        if (x0 >= x1) continue;
        // 16.16 fixed point, shifted by half a texel so the integer part is the top-left sample.
        const double xc = x0 + 0.5;
        uint32_t u = fixed(ia * xc + ic * yc + itx) - 0x8000;
        uint32_t v = fixed(ib * xc + id * yc + ity) - 0x8000;
        // A clipped row steps from the same start, so its pixels are the unclipped ones.
        const int skip = std::max(0, bounds.x0 - x0);
        u += uint32_t(skip) * du;
        v += uint32_t(skip) * dv;
        x0 += skip, x1 = std::min(x1, bounds.x1);
        if (x0 >= x1) continue;
        auto* out = reinterpret_cast<uint32_t*>(ddata + size_t(y) * dstride);
        if (!cut) {
            row(source, out, x0, x1, u, v, du, dv, plain);
            continue;
        }
        // Cut: the end columns may be covered only in part, and so may the whole row.
        const auto at = [&](int x) { return u + uint32_t(x - x0) * du; };
        const auto end = [&](int x, int cx) {
            const int f = (opacity * cy * cx + 32512) / 65025;
            if (x >= x0 && x < x1 && f > 0) faded(source, out, x, x + 1, at(x), v, du, dv, factors(tint, f));
        };
        end(first, cFirst);
        if (last > first) end(last, cLast);
        const int mid0 = std::max(x0, first + 1), mid1 = std::min(x1, last);
        if (mid0 >= mid1) continue;
        if (cy == 255) row(source, out, mid0, mid1, at(mid0), v, du, dv, plain);
        else faded(source, out, mid0, mid1, at(mid0), v, du, dv, factors(tint, (opacity * cy + 127) / 255));
    }
    cairo_surface_mark_dirty(dst);
    return true;
}

bool blitAffineRuns(cairo_surface_t* dst, cairo_surface_t* src, const AffineTransform& m, uint8_t opacity,
                    cairo_operator_t op, Color3B tint, std::span<const PixelRun> runs, int fromColumn) {
    if (op != CAIRO_OPERATOR_OVER && op != CAIRO_OPERATOR_ADD) return false;
    if (cairo_image_surface_get_format(dst) != CAIRO_FORMAT_ARGB32 ||
        cairo_image_surface_get_format(src) != CAIRO_FORMAT_ARGB32)
        return false;
    const int sw = cairo_image_surface_get_width(src), sh = cairo_image_surface_get_height(src);
    const int dw = cairo_image_surface_get_width(dst), dh = cairo_image_surface_get_height(dst);
    if (sw <= 0 || sh <= 0 || sw > 16384 || sh > 16384 || dw <= 0 || dh <= 0 || dw > 16384 || dh > 16384) return false;
    const double det = double(m.a) * m.d - double(m.b) * m.c;
    if (!std::isfinite(det) || std::fabs(det) < 1e-12 || !std::isfinite(m.tx) || !std::isfinite(m.ty)) return false;
    const double ia = m.d / det, ib = -m.b / det, ic = -m.c / det, id = m.a / det;
    const double itx = -(ia * m.tx + ic * m.ty), ity = -(ib * m.tx + id * m.ty);
    if (std::fabs(ia) > 16384 || std::fabs(ib) > 16384 || std::fabs(itx) > 1e6 || std::fabs(ity) > 1e6) return true;
    // Turned, the wide path takes the picture's plain cells whole, as blitAffine does.
    Source source{cairo_image_surface_get_data(src), size_t(cairo_image_surface_get_stride(src)), sw, sh, false};
    {
        const std::lock_guard<std::mutex> lock(keepingMaps());
        const PlainCells* kept = src != dst ? PlainCells::keptOn(src) : nullptr;
        if (!kept) cairo_surface_flush(src);
        if (gWide && !(m.b == 0 && m.c == 0) && src != dst) source.cells = kept ? kept : PlainCells::keep(src, source);
    }
    cairo_surface_flush(dst);
    unsigned char* ddata = cairo_image_surface_get_data(dst);
    const int dstride = cairo_image_surface_get_stride(dst);
    const uint32_t du = fixed(ia), dv = fixed(ib);
    const RowFunction row = rowFunction(op == CAIRO_OPERATOR_ADD, !(tint == Color3B{}), opacity != 255);
    const Factors plain = factors(tint, opacity);
    for (const PixelRun& r : runs) {
        const int x0 = std::max(r.x0, 0), x1 = std::min(r.x1, dw);
        if (r.y < 0 || r.y >= dh || x0 >= x1) continue;
        const double xc = fromColumn + 0.5, yc = r.y + 0.5;
        const uint32_t skip = uint32_t(x0 - fromColumn);
        const uint32_t u = fixed(ia * xc + ic * yc + itx) - 0x8000 + skip * du;
        const uint32_t v = fixed(ib * xc + id * yc + ity) - 0x8000 + skip * dv;
        row(source, reinterpret_cast<uint32_t*>(ddata + size_t(r.y) * dstride), x0, x1, u, v, du, dv, plain);
    }
    cairo_surface_mark_dirty(dst);
    return true;
}

}  // namespace engine
