/*
 * Instantiates the shared 128-bit row code for each operator and modulation, and compiles to
 * nothing without SSE2.
 */
#include "engine/render/affine_blit_rows.h"

#if defined(CAKE_BLIT_VECTOR)
#include "engine/render/affine_blit_sse.h"

namespace engine::blit {

namespace {

struct Vector {
    template <bool kAdd, Mod kMod>
    static void row(const Source& s, uint32_t* out, int x0, int x1, uint32_t u, uint32_t v, uint32_t du, uint32_t dv,
                    const Factors& f) {
        // Factors are widened to lanes once per row; blitTaps is passed to draw rows with nonzero
        // dv.
        blitRow<kAdd, kMod>(s, out, x0, x1, u, v, du, dv, lanes(f), blitTaps<kAdd, kMod>);
    }
};

}  // namespace

RowFunction vectorRow(bool add, bool tinted, bool faded) { return rowOf<Vector>(add, tinted, faded); }

}  // namespace engine::blit
#endif
