/*
 * Steps the director by hand-picked frame times and checks which timers, updates and actions have
 * run by then. Each test starts from a node in a running scene, books work on it, steps some
 * frames and compares. The steps are sums of powers of two (1, 0.5, 0.25, 0.125), so game time
 * adds up without rounding and firing times can be compared exactly.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core_fixture.h"
#include "engine/core/actions.h"
#include "engine/core/layer.h"

using namespace engine;

namespace {

class SchedulerTest : public enginetest::NodeInSceneTest {};

TEST_F(SchedulerTest, ReschedulingAPendingOnceCallbackRestartsItsCountdown) {
    std::vector<double> firedAt;
    auto cb = [&](float) { firedAt.push_back(director().getTotalTime()); };
    node->scheduleOnce(cb, 1.0f, "k");
    step(0.5f);
    // The same key replaces the pending entry instead of adding a second one. Game time is 0.5
    // here, so the new countdown ends at 0.5 + 1.0 = 1.5.
    node->scheduleOnce(cb, 1.0f, "k");
    step(0.5f);  // the first countdown would have ended here
    EXPECT_TRUE(firedAt.empty());
    EXPECT_TRUE(node->isScheduled("k"));
    step(0.5f);
    EXPECT_EQ(firedAt, (std::vector<double>{1.5}));
    EXPECT_FALSE(node->isScheduled("k"));
    step(0.5f, 4);
    EXPECT_EQ(firedAt.size(), 1u);  // once means once
}

TEST_F(SchedulerTest, IntervalDelayAndRepeat) {
    std::vector<double> firedAt;
    // First after 0.5 s, then every 0.25 s, two more times.
    node->schedule([&](float) { firedAt.push_back(director().getTotalTime()); }, "tick", 0.25f, 2, 0.5f);
    // Eight frames reach 2.0 s, well past the last call at 0.5 + 2 * 0.25 = 1.0, so one repeat too
    // many would show up as a fourth entry.
    step(0.25f, 8);
    EXPECT_EQ(firedAt, (std::vector<double>{0.5, 0.75, 1.0}));
}

TEST_F(SchedulerTest, EveryFrameAndUpdateGetTheFrameTime) {
    struct Ticker : Node {
        float total = 0;
        void update(float dt) override { total += dt; }
    };
    auto t = makeNode<Ticker>();
    scene->addChild(t);
    t->scheduleUpdate();
    float seen = 0;
    node->schedule([&](float dt) { seen += dt; }, "frame");
    step(0.125f, 4);
    EXPECT_FLOAT_EQ(t->total, 0.5f);
    EXPECT_FLOAT_EQ(seen, 0.5f);
    // update() and keyed callbacks are stopped by separate calls. Both sums must then stay at 4 *
    // 0.125 = 0.5.
    t->unscheduleUpdate();
    node->unscheduleAllCallbacks();
    step(0.125f, 4);
    EXPECT_FLOAT_EQ(t->total, 0.5f);
    EXPECT_FLOAT_EQ(seen, 0.5f);
}

TEST_F(SchedulerTest, CallbackMayUnscheduleOrRescheduleItself) {
    int calls = 0;
    Node* n = node.get();
    // The function books itself again under the key that is just firing. It is captured by
    // reference, so it must outlive the stepping below.
    std::function<void(float)> again = [&](float) {
        ++calls;
        if (calls < 3) n->scheduleOnce(again, 0.25f, "again");  // a chain, as scenes build them
    };
    node->scheduleOnce(again, 0.25f, "again");
    // Removes its own entry while that entry is being run.
    node->schedule([&, n](float) { n->unschedule("self"); }, "self");
    step(0.25f, 6);
    EXPECT_EQ(calls, 3);
    EXPECT_FALSE(node->isScheduled("self"));
}

TEST_F(SchedulerTest, NodeScheduledInItsConstructorRunsOnceInTheScene) {
    // Scenes schedule their timers while they are being built, before any shared owner exists.
    struct Early : Layer {
        bool fired = false;
        Early() { scheduleOnce([this](float) { fired = true; }, 0.5f, "early"); }
    };
    auto early = makeNode<Early>();
    scene->addChild(early);
    step(0.5f);
    EXPECT_TRUE(early->fired);
}

TEST_F(SchedulerTest, RemovedNodeLosesItsCallbacksAndIsReleased) {
    bool fired = false;
    std::weak_ptr<Node> weak = node;
    node->scheduleOnce([&](float) { fired = true; }, 0.5f, "k");
    node->removeFromParent();
    // The scene has let go by now, so this drops the last owner unless the pending callback holds
    // one.
    node.reset();
    EXPECT_TRUE(weak.expired());
    step(1);
    EXPECT_FALSE(fired);
}

TEST_F(SchedulerTest, DirectorPauseFreezesActionsAndCallbacks) {
    bool fired = false;
    node->scheduleOnce([&](float) { fired = true; }, 0.5f, "k");
    node->runAction(MoveBy::create(1, {100, 0}));
    director().pause();
    // Three seconds would complete both the 0.5 s timer and the 1 s move if either still counted.
    step(1, 3);
    EXPECT_FALSE(fired);
    EXPECT_EQ(node->getPositionX(), 0);
    EXPECT_DOUBLE_EQ(director().getTotalTime(), 3);  // game time runs on for the script
    director().resume();
    step(0.5f);
    EXPECT_TRUE(fired);
    EXPECT_NEAR(node->getPositionX(), 50, 1e-3);
}

TEST_F(SchedulerTest, PushedUnderSceneIsFrozenUntilPopped) {
    bool fired = false;
    node->scheduleOnce([&](float) { fired = true; }, 0.5f, "k");
    node->runAction(MoveBy::create(1, {100, 0}));
    auto top = Scene::create();
    director().pushScene(top);
    step(0.5f);  // the push applies at the start of this frame
    EXPECT_EQ(director().getRunningScene(), top.get());
    EXPECT_FALSE(node->isRunning());
    step(1, 2);
    EXPECT_FALSE(fired);
    EXPECT_EQ(node->getPositionX(), 0);

    // With the test's own pointer gone, weakTop tells whether the pop released the scene.
    std::weak_ptr<Scene> weakTop = top;
    top.reset();
    director().popScene();
    // The pop applies before this frame's time is handed out, so the uncovered scene gets the full
    // 0.5 s: the timer fires and the move stands at 50 of 100.
    step(0.5f);
    EXPECT_TRUE(weakTop.expired());
    EXPECT_EQ(director().getRunningScene(), scene.get());
    EXPECT_TRUE(fired);
    EXPECT_NEAR(node->getPositionX(), 50, 1e-3);
}

}  // namespace
