// One picture drawn through turned, scaled and upright maps by each way of blitting: what the
// plain C++ rows cost against the vector ones (the browser's WebAssembly SIMD runs the latter).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/render/affine_blit.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"

using namespace engine;

namespace {

// A round prop with soft colours, clear around it, as the game's pictures are.
TexturePtr prop(int w, int h) {
    std::vector<uint8_t> px(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &px[(size_t(y) * w + x) * 4];
            const int dx = 2 * x - w, dy = 2 * y - h;
            const bool in = dx * dx + dy * dy < w * h;
            p[0] = uint8_t(x * 255 / w), p[1] = uint8_t(y * 255 / h), p[2] = 90, p[3] = in ? 255 : 0;
        }
    return Texture::fromRGBA(w, h, px);
}

void BM_Blit(benchmark::State& state) {
    const auto path = BlitPath(state.range(0));
    // 0: upright, 1: turned all round, 2: grown 2.7 times and turned a little (a skeleton's
    // parts at rest on a sharp screen).
    const int turned = int(state.range(1));
    const BlitPath was = setBlitPath(path);
    if (blitPath() != path) {
        setBlitPath(was);
        state.SkipWithError("this processor lacks that way");
        return;
    }
    auto tex = prop(256, 256);
    Renderer r(768, 1024);
    r.clear({40, 80, 160, 255});
    int k = 0;
    for (auto _ : state) {
        // Twenty placements across the frame, 256 x 256 pixels each before scaling.
        for (int i = 0; i < 20; ++i, ++k) {
            const float deg = turned == 1 ? float(k % 360) : turned == 2 ? float(k % 7) - 3 : 0;
            const float s = turned == 2 ? 2.7f : 0.8f + 0.02f * float(i);
            const auto m = AffineTransform::translation(100 + 30 * i, 150 + 35 * i)
                               .after(AffineTransform::rotation(deg))
                               .after(AffineTransform::scaling(s, s))
                               .after(AffineTransform::translation(-128, -128));
            blitAffine(r.target(), tex->surface(), m, 230, CAIRO_OPERATOR_OVER);
        }
        benchmark::DoNotOptimize(r.target());
    }
    setBlitPath(was);
}

}  // namespace

BENCHMARK(BM_Blit)
    ->ArgsProduct({{int(BlitPath::plain), int(BlitPath::vector), int(BlitPath::wide)}, {0, 1, 2}})
    ->ArgNames({"way", "turned"})
    ->Unit(benchmark::kMillisecond);
