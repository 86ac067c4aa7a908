// A full-window picture decoded as cairo's decoder does it at once and a band of rows a step
// (what a picture decoded ahead costs on the desktop's worker).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/png_bands.h"
#include "engine/render/png_decoder.h"
#include "engine/render/png_writer.h"

namespace {

// 768 x 1024 RGBA drawn-like: flat areas, soft edges and some noise.
const std::vector<uint8_t>& picture() {
    static const std::vector<uint8_t> png = [] {
        const int w = 768, h = 1024;
        std::vector<uint8_t> px(size_t(w) * h * 4);
        uint32_t r = 1;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                uint8_t* p = &px[(size_t(y) * w + x) * 4];
                r = r * 1103515245u + 12345u;
                const bool inside = (x - 384) * (x - 384) + (y - 512) * (y - 512) < 300 * 300;
                p[0] = uint8_t(inside ? 250 : x / 3), p[1] = uint8_t(y / 4), p[2] = uint8_t((r >> 16) & 15);
                p[3] = uint8_t(inside ? 255 : (x + y) & 255);
            }
        const std::string s = engine::encodePng(w, h, 4, px);
        return std::vector<uint8_t>(s.begin(), s.end());
    }();
    return png;
}

void PngDecodeAtOnce(benchmark::State& state) {
    for (auto _ : state) cairo_surface_destroy(engine::decodePngSurface(picture(), nullptr));
}
BENCHMARK(PngDecodeAtOnce)->Unit(benchmark::kMillisecond);

void PngDecodeInBands(benchmark::State& state) {
    for (auto _ : state) {
        engine::PngBandDecoder decoder(picture());
        while (!decoder.step()) {
        }
        cairo_surface_destroy(decoder.take(nullptr));
    }
}
BENCHMARK(PngDecodeInBands)->Unit(benchmark::kMillisecond);

}  // namespace
