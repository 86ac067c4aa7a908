// blitAffine's rows in plain C++, one pixel at a time, for processors with no vector path: the
// same integer arithmetic the vector paths do in 16-bit lanes, so the pixels are theirs.
#include "engine/render/affine_blit_rows.h"

namespace engine::blit {

namespace {

// Channel `k` (B, G, R, A in memory order) of the texel in the low or high half of `pair`.
inline int channel(uint64_t pair, bool high, int k) { return int((pair >> (high * 32 + k * 8)) & 0xff); }

// a + ((b - a) * w >> 7) is exactly (a * (128 - w) + b * w) >> 7, the filter cairo uses.
inline int mix(int a, int b, int w) { return a + (((b - a) * w) >> 7); }

// c times f / 255, rounded: (t * 257) >> 16 is (t + (t >> 8)) >> 8 for every 16-bit t.
inline int scale(int c, int f) { return ((c * f + 0x80) * 0x101) >> 16; }

struct Plain {
    template <bool kAdd, Mod kMod>
    static void row(const Source& s, uint32_t* out, int x0, int x1, uint32_t u, uint32_t v, uint32_t du, uint32_t dv,
                    const Factors& f) {
        const int tint[4] = {f.tint.b, f.tint.g, f.tint.r, 255};
        for (int x = x0; x < x1; ++x, u += du, v += dv) {
            const Tap t = tap(s, u, v);
            if ((t.top | t.bottom) == 0) continue;  // transparent texels: nothing drawn
            int c[4];
            for (int k = 0; k < 4; ++k) {
                const int left = mix(channel(t.top, false, k), channel(t.bottom, false, k), t.wy);
                const int right = mix(channel(t.top, true, k), channel(t.bottom, true, k), t.wy);
                c[k] = mix(left, right, t.wx);
                if constexpr (kMod == Mod::tintAndFade) c[k] = scale(c[k], tint[k]);
                if constexpr (kMod != Mod::none) c[k] = scale(c[k], f.fade);
            }
            const uint32_t d = out[x];
            uint32_t r = 0;
            for (int k = 0; k < 4; ++k) {
                const int dk = int((d >> (8 * k)) & 0xff);
                const int sum = kAdd ? dk + c[k] : c[k] + scale(dk, 255 - c[3]);
                r |= uint32_t(std::min(sum, 255)) << (8 * k);
            }
            out[x] = r;
        }
    }
};

}  // namespace

RowFunction plainRow(bool add, bool tinted, bool faded) { return rowOf<Plain>(add, tinted, faded); }

}  // namespace engine::blit
