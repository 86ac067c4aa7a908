// The frosting scene: one 200 px stroke of the palette knife (200 dabs erased into the
// 768 x 1024 canvas), and one whole frame of the scene with the canvas on screen (update
// and draw). Goals: a stroke in 2 ms, a frame in 4 ms, on one core.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/audio/recording_audio.h"
#include "engine/core/director.h"
#include "engine/io/file_utils.h"
#include "engine/io/random.h"
#include "engine/render/render_texture.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite.h"
#include "engine/render/surface_cache.h"
#include "game/app/globals.h"
#include "game/phases/phase3_phase4.h"

using namespace engine;

namespace {

constexpr float kFrame = 1.0f / 60;

void stepFor(float seconds) {
    for (int i = 0; i < int(seconds / kFrame); ++i) Director::getInstance()->stepFrame(kFrame);
}
void touch(void (EventDispatcher::*queue)(Vec2), Vec2 p) {
    (Director::getInstance()->getEventDispatcher()->*queue)(p);
    Director::getInstance()->stepFrame(kFrame);
}
Vec2 centre(const Node* n) { return n->getParent()->convertToWorldSpace(n->getPosition()); }

/// The scene played to the frosting with the palette knife held (the canvas holds the copy).
phase3_phase4* frostingScene() {
    auto* director = Director::getInstance();
    director->reset();
    FileUtils::getInstance().setSearchPaths({CAKEPARTY_ASSETS});
    setAudioEngine(std::make_unique<RecordingAudio>());
    cakeparty::resetAllGlobals();
    seedRandom(1);
    auto scene = phase3_phase4::createScene();
    director->runWithScene(scene);
    director->stepFrame(0);
    auto* v = dynamic_cast<phase3_phase4*>(scene->getChildren().front().get());
    stepFor(2.1f);
    touch(&EventDispatcher::queueTouchBegan, centre(v->cutKnife));
    for (int k = 1; k <= phase3_phase4::kLastCutDot; ++k)
        touch(&EventDispatcher::queueTouchMoved, centre(v->cutDots[k]) + Vec2{150, -180});
    touch(&EventDispatcher::queueTouchEnded, {0, 0});
    stepFor(5.5f);
    touch(&EventDispatcher::queueTouchBegan, centre(v->cakePatterns[2]));
    touch(&EventDispatcher::queueTouchEnded, centre(v->cakePatterns[2]));
    stepFor(5);
    touch(&EventDispatcher::queueTouchBegan, centre(v->creamKnife));
    return v->creamArmed ? v : nullptr;
}

void BM_FrostingStroke200px(benchmark::State& state) {
    phase3_phase4* v = frostingScene();
    if (!v) {
        state.SkipWithError("the scene did not reach the frosting (asset pack built?)");
        return;
    }
    // Strokes start at ever new fractional places, as a finger does.
    uint32_t seed = 5;
    auto frac = [&seed] { return float((seed = seed * 1103515245u + 12345u) >> 16 & 1023) / 1024; };
    bool back = false;
    for (auto _ : state) {
        const float y = 380 + 40 * frac();
        v->lastPoint = {(back ? 500.f : 300.f) + frac(), y};
        v->brushPoint = {v->lastPoint.x + (back ? -200.f : 200.f), y + frac()};
        v->Draw_Render();
        back = !back;
        benchmark::ClobberMemory();
    }
    state.SetLabel("time column = ms per 200-dab stroke");
    Director::getInstance()->reset();
}

// The same stroke with the brush's turned copies forgotten first: what the first strokes of a
// game cost, before each turn of the brush has been met once.
void BM_FrostingStroke200pxCold(benchmark::State& state) {
    phase3_phase4* v = frostingScene();
    if (!v) {
        state.SkipWithError("the scene did not reach the frosting (asset pack built?)");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        stampCache().clear();
        state.ResumeTiming();
        v->lastPoint = {300.25f, 400.5f};
        v->brushPoint = {500.25f, 400.5f};
        v->Draw_Render();
        benchmark::ClobberMemory();
    }
    state.SetLabel("time column = ms per 200-dab stroke, nothing cached");
    Director::getInstance()->reset();
}

void BM_FrostingFrame(benchmark::State& state) {
    phase3_phase4* v = frostingScene();
    if (!v) {
        state.SkipWithError("the scene did not reach the frosting (asset pack built?)");
        return;
    }
    Renderer renderer(768, 1024);
    auto* director = Director::getInstance();
    for (auto _ : state) {
        director->stepFrame(kFrame);
        renderer.clear({0, 0, 0, 255});
        director->drawScene(renderer);
        renderer.flush();
        benchmark::ClobberMemory();
    }
    state.SetLabel("time column = ms per frame, update and draw, 768 x 1024");
    director->reset();
}

}  // namespace

BENCHMARK(BM_FrostingStroke200px)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrostingStroke200pxCold)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrostingFrame)->Unit(benchmark::kMillisecond);
