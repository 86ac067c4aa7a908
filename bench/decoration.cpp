// The decoration scenes' costly moments: saving the iced cake as a picture, one piping move,
// and a frame and a capture of the toppings scene with a thousand toppings on the cake.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "engine/audio/recording_audio.h"
#include "engine/core/background.h"
#include "engine/core/director.h"
#include "engine/io/file_utils.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite.h"
#include "game/app/globals.h"
#include "game/app/scene_factory.h"
#include "game/decoration/cake_extra_toppings.h"
#include "game/decoration/cake_topping_view.h"

using namespace engine;

namespace {

/// A fresh director on the built pack, a scratch writable folder and silent audio.
template <class T>
T* startScene() {
    static const std::filesystem::path scratch = std::filesystem::temp_directory_path() / "cakeparty-bench-decoration";
    std::filesystem::create_directories(scratch);
    Director::getInstance()->reset();
    auto& files = FileUtils::getInstance();
    files.setSearchPaths({CAKEPARTY_ASSETS});
    files.setWritablePath(scratch.string() + "/");
    setAudioEngine(std::make_unique<RecordingAudio>());
    cakeparty::resetAllGlobals();
    auto scene = cakeparty::makeScene<T>();
    Director::getInstance()->runWithScene(scene);
    Director::getInstance()->stepFrame(0);
    return dynamic_cast<T*>(scene->getChildren().front().get());
}

/// The icing scene with type-2 icing chosen and every dollop piped.
Cake_Topping_View* icedCake() {
    auto* v = startScene<Cake_Topping_View>();
    v->icingType = 2;
    v->dollopLimit = 31;
    v->Topping_create();
    for (int n = 1; n <= Cake_Topping_View::kDollops; ++n) v->dollops[size_t(n)]->setVisible(true);
    return v;
}

// Each capture counts until its file is written on the background worker (whose CPU time the
// benchmark counts too). The first one, untimed, waits for the pictures still decoding, as the
// game never does.
template <class Capture>
void captureUntilWritten(benchmark::State& state, Capture capture) {
    capture();
    deliverFinishedWork();
    for (auto _ : state) {
        capture();
        deliverFinishedWork();
    }
}

void BM_IcingCapture(benchmark::State& state) {
    auto* v = icedCake();
    captureUntilWritten(state, [v] { v->Capture_Cake_Photo(); });
    state.SetLabel("goal <= 15 ms, drawn, encoded and written");
}
BENCHMARK(BM_IcingCapture)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void BM_PipingMove(benchmark::State& state) {
    auto* v = icedCake();
    v->pipingFlag = 1;
    const auto ds = cakeparty::designScale();
    // Alternately over a piped dollop (re-tint, the last one in order) and over no dollop at
    // all (all 29 tests fail): the two longest paths through the handler.
    const Vec2 points[] = {v->convertToWorldSpace({170 * ds.x + 20, 583 * ds.y + 45}),
                           v->convertToWorldSpace({700 * ds.x, 900 * ds.y})};
    size_t i = 0;
    for (auto _ : state) v->onTouchMoved(points[i++ & 1]);
    state.SetLabel("goal <= 20 us");
}
BENCHMARK(BM_PipingMove)->Unit(benchmark::kMicrosecond);

Cake_ExtraToppings* thousandToppings() {
    auto* v = startScene<Cake_ExtraToppings>();
    for (int k = 0; k < 1000; ++k) {
        v->panel.category = 1 + k % 4;
        v->panel.selected[size_t(v->panel.category)] = 1 + k % 13;
        v->Create_Multiple_Sprite();
    }
    v->panel.category = 1;
    return v;
}

void BM_ToppingsFrame1000(benchmark::State& state) {
    auto* v = thousandToppings();
    (void)v;
    const Size win = Director::getInstance()->getWinSize();
    Renderer renderer(int(win.width), int(win.height));
    for (auto _ : state) {
        Director::getInstance()->stepFrame(1.0f / 60);
        renderer.clear();
        Director::getInstance()->drawScene(renderer);
        renderer.flush();
        benchmark::ClobberMemory();
    }
    state.SetLabel("goal <= 8 ms, update and draw");
}
BENCHMARK(BM_ToppingsFrame1000)->Unit(benchmark::kMillisecond);

void BM_ToppingsCapture1000(benchmark::State& state) {
    auto* v = thousandToppings();
    captureUntilWritten(state, [v] { v->Capture_Cake_Photo(); });
    state.SetLabel("goal <= 30 ms, drawn, encoded and written");
}
BENCHMARK(BM_ToppingsCapture1000)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace
