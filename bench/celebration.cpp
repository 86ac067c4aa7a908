// The party scene's costly moments: a party frame with every candle burning, and the room
// scene pushed on top of the party and popped back.
#include <benchmark/benchmark.h>

#include <ctime>
#include <filesystem>
#include <memory>

#include "engine/audio/recording_audio.h"
#include "engine/core/director.h"
#include "engine/fx/particles/particle_system.h"
#include "engine/fx/skeleton/skeleton_node.h"
#include "engine/io/file_utils.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite.h"
#include "game/app/globals.h"
#include "game/app/scene_factory.h"
#include "game/celebration/phase_7.h"
#include "game/decoration/phase_8.h"

using namespace engine;

namespace {

constexpr float kFrame = 1.0f / 60;

Director& director() { return *Director::getInstance(); }

void step(int frames = 1) {
    for (int i = 0; i < frames; ++i) director().stepFrame(kFrame);
}
void advance(float seconds) { step(int(seconds / kFrame + 0.5f)); }

Vec2 centre(const Node* n) {
    const Rect b = n->getBoundingBox();
    return n->getParent()->convertToWorldSpace({b.getMidX(), b.getMidY()});
}

/// A fresh party scene on the built pack, a scratch writable folder and silent audio.
phase_7* startParty() {
    static const std::filesystem::path scratch = std::filesystem::temp_directory_path() / "cakeparty-bench-celebration";
    std::filesystem::create_directories(scratch);
    director().reset();
    auto& files = FileUtils::getInstance();
    files.setSearchPaths({CAKEPARTY_ASSETS});
    files.setWritablePath(scratch.string() + "/");
    setAudioEngine(std::make_unique<RecordingAudio>());
    cakeparty::resetAllGlobals();
    auto scene = cakeparty::makeScene<phase_7>();
    director().runWithScene(scene);
    director().stepFrame(0);
    advance(1.1f);
    return dynamic_cast<phase_7*>(scene->getChildren().front().get());
}

/// Shows family c and plants its item i on slot s, as a finger does.
void plant(phase_7* p, int c, int i, int s) {
    auto* events = director().getEventDispatcher();
    if (p->candlePanel.category != c) {
        events->queueTouchBegan(centre(p->categoryButtons[size_t(c)]));
        step();
        events->queueTouchEnded(centre(p->categoryButtons[size_t(c)]));
        advance(1.0f);
    }
    const Vec2 slot = p->convertToWorldSpace(cakeparty::PhaseFrame::designPoint(phase_7::slotPosition(s).x,
                                                                               phase_7::slotPosition(s).y));
    events->queueTouchBegan(centre(p->candlePanel.item(c, i)));
    step();
    events->queueTouchMoved(slot);
    step();
    events->queueTouchEnded(slot);
    advance(1.6f);
}

/// 26 candles, half of the first family (particle fireworks) and half of the second
/// (sparks), lit one by one; the party waits with the lighter held on screen, its flame
/// emitting, and the four girls idling in a loop.
phase_7* litParty() {
    auto* p = startParty();
    for (int s = 1; s <= 13; ++s) plant(p, 1, 1 + (s - 1) % 5, s);
    for (int s = 14; s <= phase_7::kSlots; ++s) plant(p, 2, s, s);
    which_phase_part = 4;
    advance(1.5f);
    auto* events = director().getEventDispatcher();
    events->queueTouchBegan(centre(p->lighter));
    step();
    for (int k = 1; k <= p->placedCandleCount; ++k) {
        const Rect b = p->plantedCandle(k)->getBoundingBox();
        const Vec2 wick = p->convertToWorldSpace({b.getMidX(), b.getMaxY()});
        events->queueTouchMoved({wick.x + 140, wick.y - 38});
        step();
    }
    p->lighter->stopAllActions();
    p->lighter->setPosition(cakeparty::PhaseFrame::designPoint(386, 300));
    p->flame->setVisible(true);
    for (int g = 1; g <= phase_7::kGirls; ++g) p->girls[size_t(g)]->setAnimation(0, "Idle", true);
    advance(2);  // the fireworks fill up
    return p;
}

void BM_PartyFrameAllCandlesLit(benchmark::State& state) {
    auto* p = litParty();
    int lit = 0;
    for (int k = 1; k <= phase_7::kSlots; ++k) lit += p->candleLit[size_t(k)];
    const Size win = director().getWinSize();
    Renderer renderer(int(win.width), int(win.height));
    for (auto _ : state) {
        director().stepFrame(kFrame);
        renderer.clear();
        director().drawScene(renderer);
        renderer.flush();
        benchmark::ClobberMemory();
    }
    state.counters["candles_lit"] = lit;
    state.SetLabel("goal <= 6 ms, update and draw at 768 x 1024");
}
BENCHMARK(BM_PartyFrameAllCandlesLit)->Unit(benchmark::kMillisecond);

/// This thread's processor time, seconds: on a shared machine the wall clock also counts the
/// time other programs held the core.
double cpuNow() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}
double since(double t0) { return cpuNow() - t0; }

/// Seconds of a tap on `next` and the frame after it (where a scene change applies).
double tapNext(Vec2 next) {
    auto* events = director().getEventDispatcher();
    const double t0 = cpuNow();
    events->queueTouchBegan(next);
    step();
    events->queueTouchEnded(next);
    step();
    return since(t0);
}

/// The next tap of the candle phase: the cake picture saved, the room scene made and pushed,
/// up to its first frame.
void BM_PushRoomScene(benchmark::State& state) {
    auto* p = startParty();
    plant(p, 1, 1, 1);
    for (auto _ : state) {
        const Vec2 next = centre(p->nextButton);
        state.SetIterationTime(tapNext(next));
        if (director().getSceneCount() != 2) state.SkipWithError("the room scene was not pushed");
        director().popScene();
        advance(1.2f);  // the party's touch comes back after 1 s
    }
    state.SetLabel("goal <= 50 ms");
}
BENCHMARK(BM_PushRoomScene)->UseManualTime()->Unit(benchmark::kMillisecond);

/// The last decoration part's next: the room picture saved and the scene popped, up to the
/// party's first frame (the loading screen); and, apart, the frame that builds the party.
void BM_PopBackToParty(benchmark::State& state) {
    double partyBuild = 0;
    for (auto _ : state) {
        auto* p = startParty();
        plant(p, 1, 1, 1);
        // The third part, the room chosen long ago.
        which_phase_part = 3;
        is_door_open = false;
        auto room = cakeparty::makeScene<phase_8>();
        director().pushScene(room);
        advance(2.7f);
        auto* r = dynamic_cast<phase_8*>(room->getChildren().front().get());
        const Vec2 next = centre(r->nextButton);
        state.SetIterationTime(tapNext(next));
        if (!isPhase9Open) state.SkipWithError("the party did not see the return");
        while (!p->decoratedRoom) {
            const double t1 = cpuNow();
            step();
            if (p->decoratedRoom) partyBuild += since(t1);
        }
    }
    state.counters["party_build_ms"] = benchmark::Counter(1000 * partyBuild / double(state.iterations()));
    state.SetLabel("goal <= 50 ms");
}
BENCHMARK(BM_PopBackToParty)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
