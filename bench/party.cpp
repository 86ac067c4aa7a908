// The party's costly moments: its heaviest frames (update and draw) while the lights are out
// and while the gifts come, one bite, and one photo with its PNG written.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/recording_audio.h"
#include "engine/core/background.h"
#include "engine/core/director.h"
#include "engine/fx/particles/particle_system.h"
#include "engine/io/file_utils.h"
#include "engine/io/random.h"
#include "engine/render/png_writer.h"
#include "engine/render/render_texture.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite.h"
#include "game/app/globals.h"
#include "game/app/scene_factory.h"
#include "game/celebration/party_eating.h"
#include "game/celebration/phase_7.h"

using namespace engine;

namespace {

constexpr float kFrame = 1.0f / 60;

void step(float seconds) {
    for (int i = 0; i < int(seconds * 60 + 0.5f); ++i) Director::getInstance()->stepFrame(kFrame);
}

/// A party with 26 burning candles (`fireworks` of them with their particle fireworks), the
/// cake on the eating canvas, and the four girls clapping; `untilSeconds` after the lights
/// went out.
phase_7* party(float untilSeconds, int fireworks = 26) {
    static const std::filesystem::path scratch = std::filesystem::temp_directory_path() / "cakeparty-bench-party";
    std::filesystem::create_directories(scratch);
    Director::getInstance()->reset();
    auto& files = FileUtils::getInstance();
    files.setSearchPaths({CAKEPARTY_ASSETS});
    files.setWritablePath(scratch.string() + "/");
    auto audio = std::make_unique<RecordingAudio>();
    audio->setHistoryLimit(0);
    setAudioEngine(std::move(audio));
    cakeparty::resetAllGlobals();
    seedRandom(1);
    // A cake picture like the real one: a full-window capture, opaque where the cake is.
    std::vector<uint8_t> px(768 * 1024 * 4, 0);
    for (int y = 300; y < 700; ++y)
        for (int x = 180; x < 590; ++x) {
            uint8_t* p = &px[(size_t(y) * 768 + x) * 4];
            p[0] = 240, p[1] = 180, p[2] = 200, p[3] = 255;
        }
    std::filesystem::path cake = scratch / "Save_CakeImage.png";
    if (FILE* f = std::fopen(cake.c_str(), "wb")) {
        const std::string png = encodePng(768, 1024, 4, px);
        std::fwrite(png.data(), 1, png.size(), f);
        std::fclose(f);
    }
    auto scene = cakeparty::makeScene<phase_7>();
    Director::getInstance()->runWithScene(scene);
    Director::getInstance()->stepFrame(0);
    auto* p = dynamic_cast<phase_7*>(scene->getChildren().front().get());
    for (int k = 1; k <= 26; ++k) {
        auto candle = Sprite::create("ph7_down_Item1_inCake_" + std::to_string(1 + k % 5) + ".png");
        candle->setTag(5000 + k);
        candle->setPosition(phase_7::slotPosition(k));
        p->addChild(candle, k);
    }
    p->placedCandleCount = 26;
    which_phase_part = 4;
    step(1.2f);
    for (int k = 1; k <= fireworks; ++k) {
        auto fw = ParticleSystem::create("firework" + std::to_string(k % 5) + ".plist");
        fw->setPosition(phase_7::slotPosition(k));
        p->addChild(fw, 400);
        p->candleFireworks[size_t(k)] = fw.get();
    }
    cakeparty::copyIntoCanvas(*p->eatCanvas, *p->cakePicture);
    p->cakePicture->setVisible(false);
    p->allCandlesLit();
    step(1 + untilSeconds);
    return p;
}

// Update and draw of one frame, over a second of frames from the chosen moment; the
// counter gives the dearest frame of that second. With `damage`, frames are drawn as the
// window draws them: only where they changed.
void partyFrames(benchmark::State& state, float untilSeconds) {
    party(untilSeconds, int(state.range(0)));
    // The second and more played to get here leave the worker time to decode the scene's
    // pictures, as the window's idle time does; the bench steps them without waiting.
    waitForBackgroundIdle(10);
    const bool damage = state.range(1) != 0;
    Renderer renderer(768, 1024);
    double worst = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        Director::getInstance()->stepFrame(kFrame);
        if (damage) renderer.beginFrame();
        renderer.clear({0, 0, 0, 255});
        Director::getInstance()->drawScene(renderer);
        if (damage) renderer.endFrame();
        renderer.flush();
        worst = std::max(worst, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    state.counters["worst_ms"] = worst;
    state.SetLabel("goal <= 6 ms a frame");
}

/// Glow pulsing, 26 fireworks burning, the girls clapping, the eaten cake.
void BM_PartyFrameLightsOut(benchmark::State& state) { partyFrames(state, 3); }
BENCHMARK(BM_PartyFrameLightsOut)
    ->ArgsProduct({{26, 0}, {0, 1}})
    ->ArgNames({"fireworks", "damage"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(60);

/// The gift box with its magic, the candles flying away, the girls clapping, the eaten cake.
void BM_PartyFrameGifts(benchmark::State& state) { partyFrames(state, 7 + 1.8f); }
BENCHMARK(BM_PartyFrameGifts)
    ->ArgsProduct({{26, 0}, {0, 1}})
    ->ArgNames({"fireworks", "damage"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(60);

void BM_Bite(benchmark::State& state) {
    phase_7* p = party(7 + 4.2f);
    const Vec2 at = p->convertToWorldSpace({384, 420});
    auto* events = Director::getInstance()->getEventDispatcher();
    for (auto _ : state) {
        events->queueTouchBegan(at);
        events->queueTouchEnded(at);
        Director::getInstance()->stepFrame(0);
    }
    state.SetLabel("goal <= 1 ms, canvas erase and dot test");
}
BENCHMARK(BM_Bite)->Unit(benchmark::kMicrosecond);

void BM_Photo(benchmark::State& state) {
    phase_7* p = party(7 + 4.2f);
    // The first capture waits for the scene's pictures still decoding on the worker; in the
    // game the photo comes long after they are ready.
    p->Take_Photo();
    deliverFinishedWork();
    // The encoding and the write happen on the background worker: each photo counts until its
    // file is written, and the CPU time is the whole process's, the worker's part included.
    for (auto _ : state) {
        p->Take_Photo();
        deliverFinishedWork();
    }
    state.SetLabel("goal <= 20 ms, drawn, encoded and written");
}
BENCHMARK(BM_Photo)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace
