// The round-fade scene change: the picture closes, the scenes swap at half time, it opens,
// and no input gets through until the incoming scene runs.
#include "engine/core/actions.h"
#include "engine/core/event_listener.h"
#include "engine/render/sprite.h"
#include "game/toolkit/transition_round_fade.h"
#include "toolkit_fixture.h"

using namespace engine;

namespace {

// Runs the round fade between two scenes that count the input they hear, and follows it frame by
// frame. start() brings the outgoing scene up first and then the transition, so the fade has a
// real scene to leave. From there the tests watch the picture's scale, the visibility of both
// scenes and the running scene. Input queued on every frame of the fade must reach neither
// counter, and must reach the incoming scene once that runs.
class RoundFadeTest : public toolkittest::ToolkitTest {
protected:
    /// A scene whose listeners count what they hear.
    ScenePtr listeningScene(int& heard) {
        auto s = Scene::create();
        auto touch = EventListenerTouchOneByOne::create();
        // The counter is captured by reference, so it has to exist for as long as the listeners
        // can be called. The fixture's own members serve for that.
        touch->onTouchBegan = [&heard](Touch*, Event*) {
            ++heard;
            return true;
        };
        director().getEventDispatcher()->addEventListenerWithSceneGraphPriority(touch, s.get());
        auto keys = EventListenerKeyboard::create();
        keys->onKeyReleased = [&heard](int) { ++heard; };
        director().getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, s.get());
        return s;
    }
    // Only queues the events; they are delivered during the next step. A listening scene counts
    // two of the three, the touch that began and the released key, because nothing handles the end
    // of the touch.
    void poke() {
        auto* events = director().getEventDispatcher();
        events->queueTouchBegan({384, 512});
        events->queueTouchEnded({384, 512});
        events->queueKeyReleased(KeyCode::kBack);
    }
    /// Starts a round fade of 1.5 s from a listening scene to a listening scene; the frame that
    /// applies it is the transition's first.
    std::shared_ptr<TransitionRoundFade> start() {
        outgoing = listeningScene(heardOut);
        director().replaceScene(outgoing);
        // Makes the outgoing scene the running one before the transition is created.
        step();
        incoming = listeningScene(heardIn);
        auto t = TransitionRoundFade::create(1.5f, incoming);
        director().replaceScene(t);
        step();
        return t;
    }
    Node* picture(const std::shared_ptr<TransitionRoundFade>& t) const {
        return t->getChildByTag(TransitionRoundFade::kPictureTag);
    }

    // Held here so that the tests can still ask the outgoing scene for its visibility after it has
    // been replaced.
    ScenePtr outgoing, incoming;
    int heardOut = 0, heardIn = 0;
};

TEST_F(RoundFadeTest, SwapsAtHalfTimeWithInputOffThroughout) {
    writePng("round_fade.png", 40, 40);
    std::string traced;
    director().setSceneObserver([&](const SceneChange& c) { traced = c.transition; });
    auto t = start();
    EXPECT_EQ(traced, "round-fade");
    EXPECT_EQ(director().getRunningScene(), t.get());

    // Does not own the picture. It may be used up to the end of the fade, but not after the step
    // that removes the picture from the transition.
    Node* pic = picture(t);
    ASSERT_NE(pic, nullptr);
    EXPECT_EQ(pic->getLocalZOrder(), 2);
    EXPECT_EQ(pic->textureName(), "round_fade.png");
    EXPECT_FLOAT_EQ(pic->getPositionX(), 384);
    EXPECT_FLOAT_EQ(pic->getPositionY(), 512);
    EXPECT_FLOAT_EQ(pic->getScaleX(), 17);
    EXPECT_TRUE(outgoing->isVisible());
    EXPECT_FALSE(incoming->isVisible());

    // Counted after the frame that start() used to apply the transition. The scale goes from 17
    // down to 1 at the half and is back at 17 at the end.
    const int half = frames(0.75), whole = frames(1.5);
    for (int i = 1; i <= whole; ++i) {
        poke();
        step();
        SCOPED_TRACE(i);
        if (i < half) {
            EXPECT_TRUE(outgoing->isVisible());
            EXPECT_FALSE(incoming->isVisible());
            EXPECT_GT(pic->getScaleX(), 1.0f);
        } else if (i == half) {
            EXPECT_FALSE(outgoing->isVisible());
            EXPECT_TRUE(incoming->isVisible());
            EXPECT_FLOAT_EQ(pic->getScaleX(), 1.0f);
        }
        // The last frame is left out, because the check after one more step covers the handover to
        // the incoming scene.
        if (i < whole) {
            EXPECT_EQ(director().getRunningScene(), t.get());
        }
    }
    EXPECT_FLOAT_EQ(pic->getScaleX(), 17);
    EXPECT_EQ(heardOut + heardIn, 0);

    step();
    EXPECT_EQ(director().getRunningScene(), incoming.get());
    EXPECT_TRUE(incoming->isVisible());
    EXPECT_EQ(picture(t), nullptr);
    poke();
    step();
    // One poke gives two counts, which proves that the input lock is lifted again and not merely
    // that the counters stayed at 0.
    EXPECT_EQ(heardIn, 2);
    EXPECT_EQ(heardOut, 0);
}

TEST_F(RoundFadeTest, MissingPictureStillSwapsAndEnds) {
    // No picture was written for this test, so the node exists with zero width. The swap must
    // follow the clock and not depend on the image.
    auto t = start();
    Node* pic = picture(t);
    ASSERT_NE(pic, nullptr);
    EXPECT_FLOAT_EQ(pic->getContentSize().width, 0);
    step(frames(0.75) - 1);
    EXPECT_FALSE(incoming->isVisible());
    step();
    EXPECT_FALSE(outgoing->isVisible());
    EXPECT_TRUE(incoming->isVisible());
    // The extra frame is the one in which the incoming scene takes over from the finished
    // transition.
    step(frames(0.75) + 1);
    EXPECT_EQ(director().getRunningScene(), incoming.get());
}

// These transitions are created but not run, so this covers just the stored colour and duration.
TEST_F(RoundFadeTest, ColourIsKeptAndBlackByDefault) {
    auto plain = TransitionRoundFade::create(1.5f, Scene::create());
    EXPECT_EQ(plain->getFadeColor().r, 0);
    EXPECT_EQ(plain->getFadeColor().g, 0);
    EXPECT_EQ(plain->getFadeColor().b, 0);
    auto pink = TransitionRoundFade::create(1.5f, Scene::create(), {255, 100, 180});
    EXPECT_EQ(pink->getFadeColor().g, 100);
    EXPECT_FLOAT_EQ(pink->getDuration(), 1.5f);
}

}  // namespace
