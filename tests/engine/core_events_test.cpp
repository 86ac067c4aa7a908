/*
 * Feeds touches and keys into the event dispatcher's queue and checks which listeners hear them
 * when the next frame delivers them. TouchLayer writes each callback to its own log, so a test can
 * compare both the order and the coordinates. Several tests change things in mid-delivery: a
 * listener is switched off, a layer removes itself, or a transition takes over.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core_fixture.h"
#include "engine/core/layer.h"
#include "engine/core/transition.h"

using namespace engine;

namespace {

/// A layer with one single-touch listener that logs what it hears.
struct TouchLayer : Layer {
    std::vector<std::string> log;
    std::shared_ptr<EventListenerTouchOneByOne> listener = EventListenerTouchOneByOne::create();
    // The answer given to a new touch. With false, the layer still logs the beginning but gets
    // neither the moves nor the end of that touch.
    bool claim = true;
    // Runs inside the touch handler, after the log entry and before the answer is returned, so the
    // layer must still be alive when it comes back.
    std::function<void()> onBegan;

    // The callbacks and the registration use the raw this, since no shared pointer to the layer
    // exists during construction. They are valid only as long as the layer lives.
    TouchLayer() {
        listener->onTouchBegan = [this](Touch* t, Event*) {
            log.push_back("began " + pt(t->getLocation()));
            if (onBegan) onBegan();
            return claim;
        };
        listener->onTouchMoved = [this](Touch* t, Event*) {
            log.push_back("moved " + pt(t->getLocation()) + " by " + pt(t->getDelta()));
        };
        listener->onTouchEnded = [this](Touch* t, Event*) {
            log.push_back("ended " + pt(t->getLocation()) + " from " + pt(t->getStartLocation()));
        };
        // Registered while being built, as the scenes do.
        Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
    }
    static std::string pt(Vec2 p) {
        return std::to_string(static_cast<int>(p.x)) + "," + std::to_string(static_cast<int>(p.y));
    }
};

class EventsTest : public enginetest::CoreTest {
protected:
    EventDispatcher& events() { return *director().getEventDispatcher(); }
    std::shared_ptr<TouchLayer> runTouchScene() {
        auto scene = Scene::create();
        auto layer = makeNode<TouchLayer>();
        scene->addChild(layer);
        director().runWithScene(scene);
        // Makes the scene the running one before a test queues any input.
        step(0);
        return layer;
    }
    // Both events are queued before the step, so one frame delivers the beginning and the end, in
    // that order.
    void tap(Vec2 p) {
        events().queueTouchBegan(p);
        events().queueTouchEnded(p);
        step(1.f / 60);
    }
};

// Claiming a touch does not hide it from the listeners below: both layers log the beginning, but
// only the one that claimed it gets the move and the end. The move's delta is (15, 30) - (10, 20)
// = (5, 10).
TEST_F(EventsTest, ClaimedTouchMovesAndEndsAtItsListener) {
    auto layer = runTouchScene();
    auto other = makeNode<TouchLayer>();
    other->claim = false;
    layer->getParent()->addChild(other, -1);  // drawn below, so it hears second

    events().queueTouchBegan({10, 20});
    events().queueTouchBegan({99, 99});  // a second finger is not delivered
    step(1.f / 60);
    events().queueTouchMoved({15, 30});
    events().queueTouchEnded({16, 31});
    step(1.f / 60);

    EXPECT_EQ(layer->log, (std::vector<std::string>{"began 10,20", "moved 15,30 by 5,10", "ended 16,31 from 10,20"}));
    EXPECT_EQ(other->log, (std::vector<std::string>{"began 10,20"}));
    EXPECT_FALSE(events().isTouchDown());
}

TEST_F(EventsTest, ListenerSwitchedOffMidTouchHearsNoMore) {
    auto layer = runTouchScene();
    events().queueTouchBegan({1, 1});
    step(1.f / 60);
    layer->listener->setEnabled(false);
    events().queueTouchMoved({2, 2});
    step(1.f / 60);
    layer->listener->setEnabled(true);  // back on, but the touch it claimed is gone
    events().queueTouchMoved({3, 3});
    events().queueTouchEnded({3, 3});
    step(1.f / 60);
    EXPECT_EQ(layer->log, (std::vector<std::string>{"began 1,1"}));
    // Only the interrupted touch is lost; a new one is heard in full.
    tap({4, 4});
    EXPECT_EQ(layer->log.back(), "ended 4,4 from 4,4");
}

TEST_F(EventsTest, SceneReplacedFromItsOwnTouchHandler) {
    auto layer = runTouchScene();
    std::weak_ptr<TouchLayer> weakOld = layer;
    auto next = Scene::create();
    auto nextLayer = makeNode<TouchLayer>();
    next->addChild(nextLayer);
    TouchLayer* old = layer.get();
    // Captures the layer as a raw pointer, because a shared one inside the layer's own handler
    // would keep it alive forever and weakOld could not expire. The replacement waits for the next
    // frame, whereas the removal takes effect at once.
    old->onBegan = [old, next] {
        Director::getInstance()->replaceScene(next);
        old->removeFromParent();  // the layer's last owner lets go inside its own handler
        old->log.push_back("still here");
    };
    layer.reset();
    tap({5, 5});
    EXPECT_TRUE(weakOld.expired());
    step(1.f / 60);
    EXPECT_EQ(director().getRunningScene(), next.get());
    tap({6, 6});
    EXPECT_EQ(nextLayer->log, (std::vector<std::string>{"began 6,6", "ended 6,6 from 6,6"}));
}

TEST_F(EventsTest, TransitionSwallowsInputUntilItEnds) {
    auto layer = runTouchScene();
    auto next = Scene::create();
    auto nextLayer = makeNode<TouchLayer>();
    next->addChild(nextLayer);
    director().replaceScene(TransitionFade::create(1, next));
    step(0.25f);
    EXPECT_FALSE(events().isEnabled());
    // Input queued while the dispatcher is off is dropped, not saved for later: after the
    // hand-over, the new layer's first entry is the touch at 2,2.
    tap({1, 1});
    events().queueKeyReleased(KeyCode::kBack);
    // Four frames of 0.25 s cover the fade's full second.
    step(0.25f, 4);
    EXPECT_TRUE(layer->log.empty());
    EXPECT_TRUE(nextLayer->log.empty());

    step(0.25f);  // the hand-over applies at the start of a frame
    EXPECT_EQ(director().getRunningScene(), next.get());
    EXPECT_TRUE(events().isEnabled());
    tap({2, 2});
    EXPECT_EQ(nextLayer->log.front(), "began 2,2");
    EXPECT_TRUE(layer->log.empty());
}

TEST_F(EventsTest, KeyListenerBoundToANodeHearsOnlyWhileItRuns) {
    // Four keys are queued and one is heard: the first comes before the holder is in the scene,
    // the third while the listener is off, the fourth after removal. Only the second, the back key
    // with code 6, is left.
    auto scene = Scene::create();
    auto holder = Node::create();
    std::vector<int> keys;
    auto listener = EventListenerKeyboard::create();
    listener->onKeyReleased = [&](int code) { keys.push_back(code); };
    events().addEventListenerWithSceneGraphPriority(listener, holder.get());
    director().runWithScene(scene);
    events().queueKeyReleased(KeyCode::kBack);
    step(0);  // not in the running scene yet
    scene->addChild(holder);
    events().queueKeyReleased(KeyCode::kBack);
    step(0);
    listener->setEnabled(false);
    events().queueKeyReleased(1);
    step(0);
    listener->setEnabled(true);
    // The test still owns the holder, so it is leaving the parent that unregisters the listener,
    // not the node's destruction.
    holder->removeFromParent();  // removed with its node
    EXPECT_FALSE(listener->isRegistered());
    events().queueKeyReleased(2);
    step(0);
    EXPECT_EQ(keys, (std::vector<int>{6}));
}

}  // namespace
