// The monkey: it aims at what the running scene shows, repeats under a seed, and stops with a
// failure when the game breaks.
#include <gtest/gtest.h>

#include <cmath>

#include "desktop/monkey.h"
#include "desktop/session.h"
#include "engine/core/director.h"
#include "engine/core/event_dispatcher.h"
#include "engine/core/event_listener.h"
#include "engine/core/layer.h"
#include "engine/core/scene.h"
#include "engine/core/touch.h"

namespace cakeparty {
namespace {

// Puts one named 40 x 40 button on an otherwise empty layer and counts the touches that land on
// it. The director is shared by the process, so it is reset both before and after a test.
class MonkeyTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto* d = engine::Director::getInstance();
        d->reset();
        d->setFrameSize({768, 1024});
        d->setDesignResolutionSize(768, 1024);
        auto scene = engine::Scene::create();
        auto layer = engine::Layer::create();
        scene->addChild(layer);
        button = engine::Node::create();
        button->setName("button");
        button->setContentSize({40, 40});
        button->setPosition(600, 100);
        layer->addChild(button);
        auto touch = engine::EventListenerTouchOneByOne::create();
        // The touch is claimed wherever it lands, but hits grows only inside the button's box. The
        // lambda holds this, so the listener must not outlive the fixture.
        touch->onTouchBegan = [this](engine::Touch* t, engine::Event*) {
            hits += button->getBoundingBox().containsPoint(t->getLocation());
            return true;
        };
        d->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touch, layer.get());
        d->runWithScene(scene);
    }
    void TearDown() override { engine::Director::getInstance()->reset(); }

    engine::NodePtr button;
    int hits = 0;
};

TEST_F(MonkeyTest, AimsAtWhatTheSceneShowsAndRepeatsUnderItsSeed) {
    Session session;
    // The arguments are the number of events, 300, and the seed, 5.
    const MonkeyReport first = runMonkey(session, 300, 5);
    EXPECT_EQ(first.failure, "");
    EXPECT_EQ(first.events, 300u);
    EXPECT_EQ(first.scenes.at("Layer"), 1u);
    // A 40-point button on a 768 x 1024 screen: blind touches would hit it about once in 500.
    EXPECT_GT(hits, 30);
    const int firstHits = hits;
    hits = 0;
    // The same seed repeats a run only from the same start, so the scene is built anew. SetUp does
    // not clear hits, which is why that is done by hand above.
    SetUp();
    const MonkeyReport again = runMonkey(session, 300, 5);
    EXPECT_EQ(again.frames, first.frames);
    EXPECT_EQ(hits, firstHits);
}

TEST_F(MonkeyTest, ANodeAtANonFinitePlaceStopsTheRunWithAFailure) {
    Session session;
    button->setPosition(std::nanf(""), 3);
    const MonkeyReport r = runMonkey(session, 1000, 1);
    // The run must end before its 1000 events are used up, and the failure must name the node so
    // that it can be found.
    EXPECT_LT(r.events, 1000u);
    EXPECT_NE(r.failure.find("'button'"), std::string::npos) << r.failure;
    EXPECT_NE(describe(r, 1).find("FAILED"), std::string::npos);
}

}  // namespace
}  // namespace cakeparty
