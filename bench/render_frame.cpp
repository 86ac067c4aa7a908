// One full portrait frame of 200 sprites at mixed scales and rotations, as a busy scene draws;
// and frames where only a few things move, drawn whole or only where they changed.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <vector>

#include "engine/audio/recording_audio.h"
#include "engine/core/director.h"
#include "engine/core/layer.h"
#include "engine/core/transition.h"
#include "engine/io/file_utils.h"
#include "engine/io/random.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite.h"
#include "game/app/globals.h"
#include "game/app/scene_factory.h"
#include "game/menus/main_screen.h"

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

/// The 200 sprites under `root`, over a full-frame background.
void addSprites(Node& root) {
    auto background = Sprite::createWithTexture(picture(768, 1024, 30));
    background->setPosition(384, 512);
    root.addChild(background, -1);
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
        root.addChild(s);
    }
}

// One frame of the scene under `root`: whole, or noted and drawn only where it changed. Returns
// the share of the frame drawn.
double drawFrame(Renderer& renderer, Node& root, bool damage) {
    if (damage) renderer.beginFrame();
    renderer.clear({0, 0, 0, 255});
    root.visit(renderer, AffineTransform::identity());
    if (damage) renderer.endFrame();
    renderer.flush();
    if (!damage) return 1;
    double area = 0;
    for (const PixelBox& b : renderer.damage()) area += double(b.area());
    return area / (double(renderer.pixelWidth()) * renderer.pixelHeight());
}

void BM_Frame200Sprites(benchmark::State& state) {
    Renderer renderer(768, 1024);
    auto root = Node::create();
    addSprites(*root);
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

/// The same frame with a dozen of the sprites turning and drifting, as a scene at rest animates.
void BM_Frame200SpritesTwelveMoving(benchmark::State& state) {
    Renderer renderer(768, 1024);
    auto root = Node::create();
    addSprites(*root);
    std::vector<Node*> moving;
    // The small pictures: every third sprite from the first.
    for (size_t i = 0; i < 12; ++i) moving.push_back(root->getChildren()[1 + i * 15].get());
    int frame = 0;
    double drawn = 0;
    for (auto _ : state) {
        ++frame;
        for (Node* n : moving) {
            n->setRotation(n->getRotation() + 1.5f);
            n->setPosition(n->getPosition() + Vec2{frame % 40 < 20 ? 0.7f : -0.7f, 0.3f});
        }
        drawn += drawFrame(renderer, *root, state.range(0) != 0);
        benchmark::ClobberMemory();
    }
    state.counters["drawn"] = drawn / double(state.iterations());
    state.SetLabel("time column = ms per frame; drawn = share of the frame drawn");
}
BENCHMARK(BM_Frame200SpritesTwelveMoving)->Arg(0)->Arg(1)->ArgName("damage")->Unit(benchmark::kMillisecond);

/// The main screen at rest after its arrival (the girls' idle animations, the balloons, the
/// twinkles), frame after frame: update, then draw whole or only where it changed, at one pixel
/// a point or at a sharp screen's two (1536 x 2048).
Director* startMainScreen() {
    static const std::filesystem::path scratch = std::filesystem::temp_directory_path() / "cakeparty-bench-render";
    std::filesystem::create_directories(scratch);
    auto* director = Director::getInstance();
    director->reset();
    auto& files = FileUtils::getInstance();
    files.setSearchPaths({CAKEPARTY_ASSETS});
    files.setWritablePath(scratch.string() + "/");
    setAudioEngine(std::make_unique<RecordingAudio>());
    cakeparty::resetAllGlobals();
    seedRandom(1);
    director->runWithScene(MainScreen::createScene());
    for (int i = 0; i < 5 * 60; ++i) director->stepFrame(1.0f / 60);
    return director;
}

double percentile(std::vector<double> ms, int p) {
    if (ms.empty()) return 0;
    std::sort(ms.begin(), ms.end());
    return ms[std::min(ms.size() - 1, ms.size() * size_t(p) / 100)];
}

void BM_MainScreenFrame(benchmark::State& state) {
    Director* director = startMainScreen();
    const float scale = float(state.range(1)) / 100.f;
    Renderer renderer(768, 1024, scale);
    const bool damage = state.range(0) != 0;
    double drawn = 0;
    std::vector<double> ms;
    for (auto _ : state) {
        state.PauseTiming();
        director->stepFrame(1.0f / 60);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        drawn += drawFrame(renderer, *director->getRunningScene(), damage);
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["median_ms"] = percentile(ms, 50);
    state.counters["p95_ms"] = percentile(ms, 95);
    state.counters["drawn"] = drawn / double(state.iterations());
    state.SetLabel("ms of drawing a frame; goal at scale 100 <= 2 ms, at 200 median <= 3, p95 <= 6; "
                   "drawn = share of the frame drawn");
}
BENCHMARK(BM_MainScreenFrame)
    ->ArgsProduct({{0, 1}, {100, 200}})
    ->ArgNames({"damage", "scale"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(300);

/// A half-second fade from the main screen at rest into a fresh one, as scenes change: each
/// frame noted and drawn where it changed, at one or two pixels a point. The fade's first frame
/// (the veil appears over the old scene) apart from the others.
void BM_FadeFrame(benchmark::State& state) {
    Director* director = startMainScreen();
    Renderer renderer(768, 1024, float(state.range(0)) / 100.f);
    std::vector<double> first, rest;
    bool fading = false;
    for (auto _ : state) {
        state.PauseTiming();
        if (!fading) {
            director->replaceScene(TransitionFade::create(0.5f, MainScreen::createScene()));
            // The old scene drawn once more before the change is applied, as a window shows it.
            drawFrame(renderer, *director->getRunningScene(), true);
        }
        director->stepFrame(1.0f / 60);
        const bool starting = !fading;
        fading = dynamic_cast<TransitionScene*>(director->getRunningScene()) != nullptr;
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        drawFrame(renderer, *director->getRunningScene(), true);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        (starting ? first : rest).push_back(ms);
    }
    state.counters["first_median_ms"] = percentile(first, 50);
    state.counters["first_max_ms"] = percentile(first, 100);
    state.counters["median_ms"] = percentile(rest, 50);
    state.counters["p95_ms"] = percentile(rest, 95);
    state.SetLabel("ms of drawing a frame of a fade");
}
BENCHMARK(BM_FadeFrame)->Arg(100)->Arg(200)->ArgName("scale")->Unit(benchmark::kMillisecond)->Iterations(300);

/// The 200 sprites at rest under a one-colour veil fading in, frame after frame, at one or two
/// pixels a point: the kept pixels under it veiled anew each frame. (PIXMAN_DISABLE="sse2 ssse3
/// mmx" shows it where pixman has only its plain paths, as in the page.)
void BM_VeilOverStillFrame(benchmark::State& state) {
    const float scale = float(state.range(0)) / 100.f;
    Renderer renderer(768, 1024, scale);
    auto root = Node::create();
    addSprites(*root);
    auto veil = LayerColor::create({20, 10, 40, 0});
    root->addChild(veil, 10);
    int frame = 0;
    for (auto _ : state) {
        veil->setOpacity(uint8_t(1 + frame++ % 254));
        drawFrame(renderer, *root, true);
        benchmark::ClobberMemory();
    }
    state.SetLabel("time column = ms per frame");
}
BENCHMARK(BM_VeilOverStillFrame)->Arg(100)->Arg(200)->ArgName("scale")->Unit(benchmark::kMillisecond);
