// What blitAffine's ways of drawing a row share: the picture as sampled, the multiplying
// factors, and the one signature every way's row function has. Internal to the blit.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "engine/core/geometry.h"

namespace engine::blit {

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

// What a blit multiplies each channel by: the colour `tint` first, then the opacity `fade`,
// each rounded as drawing a tinted copy at that opacity rounds; premultiplied colour times
// factors <= 1 stays premultiplied.
struct Factors {
    Color3B tint;
    int fade = 255;
};

// What a row multiplies by: nothing, the opacity, or the tint and the opacity.
enum class Mod { none, fade, tintAndFade };

// Draws target pixels [x0, x1) of one row at `out`, the first sampled at (u, v) and each next
// one a step (du, dv) further (16.16 fixed point, wrapping, shifted by half a texel so the
// integer part is the top-left texel), multiplied by the factors.
using RowFunction = void (*)(const Source&, uint32_t* out, int x0, int x1, uint32_t u, uint32_t v, uint32_t du,
                             uint32_t dv, const Factors&);

// The row function of `Way` (a struct with `template <bool kAdd, Mod kMod> static void row(...)`
// of RowFunction's signature) for the operator (add or over) and what it multiplies by.
template <class Way>
RowFunction rowOf(bool add, bool tinted, bool faded) {
    if (add) {
        if (tinted) return Way::template row<true, Mod::tintAndFade>;
        return faded ? Way::template row<true, Mod::fade> : Way::template row<true, Mod::none>;
    }
    if (tinted) return Way::template row<false, Mod::tintAndFade>;
    return faded ? Way::template row<false, Mod::fade> : Way::template row<false, Mod::none>;
}

// Each way's row function for the operator (add or over) and what it multiplies by.
RowFunction plainRow(bool add, bool tinted, bool faded);
#if defined(__SSE2__)
#define CAKE_BLIT_VECTOR 1
RowFunction vectorRow(bool add, bool tinted, bool faded);
#endif
#if defined(__x86_64__) || defined(__i386__)
#define CAKE_BLIT_WIDE 1
RowFunction wideRow(bool add, bool tinted, bool faded);
bool hasAvx2();
#elif defined(__wasm_simd128__)
// In the page the wide path is WebAssembly SIMD (affine_blit_wasm.cpp), there wherever the page runs.
#define CAKE_BLIT_WIDE 1
RowFunction wideRow(bool add, bool tinted, bool faded);
inline bool hasAvx2() { return true; }
#endif

}  // namespace engine::blit
