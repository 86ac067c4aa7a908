// One full portrait frame of 200 sprites at mixed scales and rotations, as a busy scene draws.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/render/renderer.h"
#include "engine/render/sprite.h"

using namespace engine;

namespace {

TexturePtr picture(int w, int h, uint8_t seed) {
    std::vector<uint8_t> px(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &px[(size_t(y) * w + x) * 4];
            p[0] = uint8_t(x * 4 + seed);
            p[1] = uint8_t(y * 4);
            p[2] = seed;
            // Round pictures with soft edges, like the game's props.
            const int dx = 2 * x - w, dy = 2 * y - h;
            p[3] = dx * dx + dy * dy < w * h ? 255 : 0;
        }
    return Texture::fromRGBA(w, h, px);
}

void BM_Frame200Sprites(benchmark::State& state) {
    Renderer renderer(768, 1024);
    auto root = Node::create();
    auto background = Sprite::createWithTexture(picture(768, 1024, 30));
    background->setPosition(384, 512);
    root->addChild(background, -1);
    const TexturePtr pics[] = {picture(64, 64, 10), picture(128, 96, 90), picture(200, 200, 160)};
    uint32_t seed = 7;
    auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 8; };
    for (int i = 0; i < 200; ++i) {
        auto s = Sprite::createWithTexture(pics[i % 3]);
        s->setPosition(float(next() % 768), float(next() % 1024));
        // A third pixel-aligned, a third scaled, a third scaled and turned.
        if (i % 3 == 1) s->setScale(0.5f + float(next() % 100) / 100.f);
        if (i % 3 == 2) {
            s->setScale(0.8f + float(next() % 60) / 100.f);
            s->setRotation(float(next() % 360));
        }
        if (i % 10 == 0) s->setColor({255, 200, 120});
        if (i % 7 == 0) s->setOpacity(180);
        root->addChild(s);
    }
    for (auto _ : state) {
        renderer.clear();
        root->visit(renderer, AffineTransform::identity());
        renderer.flush();
        benchmark::ClobberMemory();
    }
    state.SetLabel("time column = ms per frame");
}

}  // namespace

BENCHMARK(BM_Frame200Sprites)->Unit(benchmark::kMillisecond);
