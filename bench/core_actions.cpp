// One frame of a busy scene: 10,000 running actions and 1,000 scheduled callbacks.
#include <benchmark/benchmark.h>

#include "engine/core/actions.h"
#include "engine/core/director.h"

using namespace engine;

static void BM_FrameOfActionsAndCallbacks(benchmark::State& state) {
    constexpr int kActions = 10000, kCallbacks = 1000;
    Director* d = Director::getInstance();
    d->reset();
    auto scene = Scene::create();
    d->runWithScene(scene);
    d->stepFrame(0);
    std::vector<NodePtr> nodes;
    for (int i = 0; i < kActions / 2; ++i) {
        auto n = Node::create();
        scene->addChild(n);
        // Two actions a node, the mix the scenes use: a looping sequence and an eased move.
        n->runAction(RepeatForever::create(Sequence::create(ScaleTo::create(0.5f, 1.1f), ScaleTo::create(0.5f, 1.0f))));
        n->runAction(RepeatForever::create(EaseBackOut::create(MoveBy::create(1, {1, 0}))));
        nodes.push_back(n);
    }
    int calls = 0;
    for (int i = 0; i < kCallbacks; ++i)
        nodes[static_cast<size_t>(i)]->schedule([&calls](float) { ++calls; }, "tick");
    for (auto _ : state) d->stepFrame(1.f / 60);
    benchmark::DoNotOptimize(calls);
    state.counters["ns_per_action"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kActions, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    d->reset();
}
BENCHMARK(BM_FrameOfActionsAndCallbacks)->Unit(benchmark::kMicrosecond);
