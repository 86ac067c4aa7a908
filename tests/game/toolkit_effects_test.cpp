// Completion bursts, jelly effects and the hint hand.
#include "engine/core/actions.h"
#include "engine/fx/particles/particle_system.h"
#include "engine/render/sprite.h"
#include "game/toolkit/hint_animation.h"
#include "game/toolkit/my_effect.h"
#include "game/toolkit/particle_setup.h"
#include "toolkit_fixture.h"

using namespace engine;

namespace {

// Drives the burst layer, the jelly helpers and the hint hand frame by frame and compares their
// state with fixed values. Many timed checks stop one frame short of the expected moment, confirm
// that nothing has changed yet, then step once more and look for the change. The burst and hint
// fixtures put their object into the running scene, so that stepping advances its delays and
// actions. The jelly tests need no fixture of their own and work on a bare sprite.
class ParticleSetupTest : public toolkittest::ToolkitTest {
protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        fresh();
    }
    /// A new layer in the scene and a clean audio record.
    void fresh() {
        // The first call finds no layer yet; later calls detach the old one, so that its bursts
        // are not counted in the next case.
        if (layer) layer->removeFromParent();
        layer = ParticleSetup::create();
        scene->addChild(layer, 1000);
        // Something already in the layer, to show the burst goes above it.
        layer->addChild(Node::create(), 500);
        audio().clearCalls();
    }
    std::vector<ParticleSystem*> bursts() const {
        std::vector<ParticleSystem*> out;
        for (const auto& c : layer->getChildren())
            if (auto* p = dynamic_cast<ParticleSystem*>(c.get())) out.push_back(p);
        return out;
    }
    // Null when the last child in drawing order is not a particle system. back() needs at least
    // one child, which the placeholder added by fresh() provides.
    ParticleSystem* topChild() const { return dynamic_cast<ParticleSystem*>(layer->getSortedChildren().back()); }
    std::shared_ptr<ParticleSetup> layer;
};

TEST_F(ParticleSetupTest, EachKindBurstsWithItsSoundPlaceAndOrderAfterTheDelay) {
    struct Case {
        bool phase;
        float delay;
        const char* sound;
        const char* name;
        Vec2 at;
        int z;
    };
    // Both rows are run with {300, 400} as the position. The tool burst lands there, while the
    // phase burst ignores it and goes to {384, 1024}. Both orders are above the placeholder's 500,
    // so either burst must end up on top.
    const Case cases[] = {
        {false, 0.3f, "PARTICLE 1.mp3", "toolBurst", {300, 400}, 10000},
        {true, 1.5f, "PARTICLE.mp3", "phaseBurst", {384, 1024}, 9990},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        layer->ResetParticle(c.phase, {300, 400}, c.delay);
        EXPECT_TRUE(layer->isBurstPending());
        // Stops on the last frame before the burst is due, which catches a burst or a sound that
        // comes too early.
        step(frames(c.delay) - 1);
        EXPECT_TRUE(audio().effectsPlayed().empty());
        EXPECT_TRUE(bursts().empty());
        step();
        EXPECT_EQ(audio().effectsPlayed(), std::vector<std::string>{c.sound});
        ASSERT_EQ(bursts().size(), 1u);
        ParticleSystem* b = bursts()[0];
        EXPECT_EQ(b->getName(), c.name);
        EXPECT_FLOAT_EQ(b->getPositionX(), c.at.x);
        EXPECT_FLOAT_EQ(b->getPositionY(), c.at.y);
        EXPECT_EQ(b->getLocalZOrder(), c.z);
        EXPECT_FLOAT_EQ(b->getScaleX(), 1);
        EXPECT_FLOAT_EQ(b->getScaleY(), 1);
        EXPECT_EQ(topChild(), b);
        EXPECT_FALSE(layer->isBurstPending());
    }
}

// The first burst would be due at 0.5 s. The second call comes at 0.2 s with a delay of 0.4 s, so
// its own burst is due at 0.6 s and the wait in between runs past the first one's moment.
TEST_F(ParticleSetupTest, SecondCallReplacesThePendingBurst) {
    layer->ResetParticle(false, {10, 10}, 0.5f);
    step(frames(0.2));
    layer->ResetParticle(true, {20, 20}, 0.4f);
    // The first call's moment passes without a burst.
    step(frames(0.4) - 1);
    EXPECT_TRUE(bursts().empty());
    step();
    ASSERT_EQ(bursts().size(), 1u);
    EXPECT_EQ(bursts()[0]->getName(), "phaseBurst");
    // One more second shows that the replaced call does not fire late and that the burst does not
    // repeat.
    step(frames(1.0));
    EXPECT_EQ(bursts().size(), 1u);
    EXPECT_EQ(audio().effectsPlayed(), std::vector<std::string>{"PARTICLE.mp3"});
}

// A zero delay still needs one step before the burst exists. The second call comes after that
// burst, so it adds another and leaves the first where it was.
TEST_F(ParticleSetupTest, BurstsAccumulateAndFollowTheLatestPosition) {
    layer->ResetParticle(false, {10, 20}, 0);
    step();
    layer->ResetParticle(false, {30, 40}, 0.1f);
    step(frames(0.1));
    const auto all = bursts();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_FLOAT_EQ(all[0]->getPositionX(), 10);
    EXPECT_FLOAT_EQ(all[1]->getPositionX(), 30);
    EXPECT_FLOAT_EQ(all[1]->getPositionY(), 40);
}

using JellyTest = toolkittest::ToolkitTest;

TEST_F(JellyTest, SimpleJellyWobblesThroughAbsoluteScalesAndEndsAtOne) {
    auto s = Sprite::create();
    s->setScale(0.5f);
    scene->addChild(s);
    MyEffect::SimpleJelly(s.get(), 0.2f, 0);
    struct Check {
        double at;
        float sx, sy;
    };
    double now = 0;
    for (const Check& c : {Check{0.2, 1.2f, 1.2f}, Check{0.4, 1.0f, 1.2f}, Check{0.6, 1.2f, 1.0f},
                           Check{0.8, 1.0f, 1.2f}, Check{1.0, 1.0f, 1.0f}}) {
        SCOPED_TRACE(c.at);
        // Subtracts two frame counts taken from the start instead of converting each gap, so
        // rounding cannot add up over the checks.
        step(frames(c.at) - frames(now));
        now = c.at;
        EXPECT_NEAR(s->getScaleX(), c.sx, 1e-4);
        EXPECT_NEAR(s->getScaleY(), c.sy, 1e-4);
    }
    EXPECT_EQ(s->getNumberOfRunningActions(), 0);
}

TEST_F(JellyTest, SmartJellySquashesAtOnceAndSpringsBackWithOvershoot) {
    auto s = Sprite::create();
    scene->addChild(s);
    MyEffect::SmartJelly(s.get(), 0.2f, 0);
    step();
    EXPECT_LT(s->getScaleY(), 0.7f);
    EXPECT_FLOAT_EQ(s->getScaleX(), 1.0f);
    // The overshoot has no fixed moment here, so the peak over the remaining frames is kept. The
    // loop starts at 1 because one frame has already run.
    float highest = 0;
    for (int i = 1; i < frames(0.2); ++i) {
        step();
        highest = std::max(highest, s->getScaleY());
    }
    EXPECT_GT(highest, 1.0f);
    EXPECT_FLOAT_EQ(s->getScaleY(), 1.0f);
    EXPECT_EQ(s->getNumberOfRunningActions(), 0);
    // A null target must be accepted; getting past these two calls is the whole check.
    MyEffect::SmartJelly(nullptr, 0.2f, 0);
    MyEffect::SimpleJelly(nullptr, 0.2f, 0);
}

class HintTest : public toolkittest::ToolkitTest {
protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        // The picture has to be in the folder before the hint is created, since the hand takes its
        // 20 pixel width from it.
        writePng("Common_Indication_Hand.png", 20, 30);
        hint = HintAnimation::create();
        // A fatal failure in SetUp keeps the test body from running, so the tests can use both
        // pointers without checking them again.
        ASSERT_NE(hint, nullptr);
        scene->addChild(hint, 50);
        hand = hint->getTapHand();
        ASSERT_NE(hand, nullptr);
    }
    std::shared_ptr<HintAnimation> hint;
    Sprite* hand = nullptr;
};

// Times count from the call, so the 1.5 s delay is part of them: 1.8 is 0.3 s into the first cycle
// and 2.8 is 0.3 s into the second. The check at 11.8 falls in the eleventh cycle and shows that
// the pressing goes on without drifting.
TEST_F(HintTest, HandShowsAfterTheDelayAndPressesOnceASecond) {
    EXPECT_FALSE(hand->isVisible());
    EXPECT_FLOAT_EQ(hand->getContentSize().width, 20);
    hint->ShowTapHintHand({100, 200}, 30, 1.5f);
    for (int i = 1; i < frames(1.5); ++i) {
        step();
        ASSERT_FALSE(hand->isVisible()) << "frame " << i;
    }
    step();
    EXPECT_TRUE(hand->isVisible());
    EXPECT_FLOAT_EQ(hand->getPositionX(), 100);
    EXPECT_FLOAT_EQ(hand->getPositionY(), 200);
    EXPECT_FLOAT_EQ(hand->getRotation(), 30);
    EXPECT_FLOAT_EQ(hand->getAnchorPoint().x, 0);
    EXPECT_FLOAT_EQ(hand->getAnchorPoint().y, 1);
    // Pressed at 0.3 s into each cycle, back up at 0.7 s, again one cycle later.
    struct Check {
        double at;
        float scale;
    };
    double now = 1.5;
    for (const Check& c : {Check{1.8, 0.8f}, Check{1.9, 0.8f}, Check{2.2, 1.0f}, Check{2.8, 0.8f}, Check{3.2, 1.0f},
                           Check{11.8, 0.8f}}) {
        SCOPED_TRACE(c.at);
        step(frames(c.at) - frames(now));
        now = c.at;
        EXPECT_NEAR(hand->getScaleX(), c.scale, 1e-3);
        EXPECT_NEAR(hand->getScaleY(), c.scale, 1e-3);
        EXPECT_TRUE(hand->isVisible());
    }
}

TEST_F(HintTest, HideDuringTheDelayMeansNeverShown) {
    hint->ShowTapHintHand({100, 200}, 0, 1.0f);
    step(frames(0.5));
    // Comes halfway through the delay, so it must also cancel the pending show. Moving the hand
    // away would not be enough, because the loop below fails on any visible frame.
    hint->HideHint();
    for (int i = 0; i < frames(3); ++i) {
        step();
        ASSERT_FALSE(hand->isVisible()) << "frame " << i;
    }
    EXPECT_FLOAT_EQ(hand->getPositionX(), 10000);
    EXPECT_FLOAT_EQ(hand->getPositionY(), 10000);
    EXPECT_EQ(hand->getNumberOfRunningActions(), 0);
}

TEST_F(HintTest, ShowingAgainMovesHidesAndRestartsTheDelay) {
    hint->ShowTapHintHand({100, 200}, 0, 0);
    step();
    EXPECT_TRUE(hand->isVisible());  // no delay: shows in the first frame
    step(frames(1.3));
    // The new place and angle apply at once, while the hand is hidden until the new delay is over.
    // The old pressing cycle is 1.3 s old by then and must not keep the hand visible.
    hint->ShowTapHintHand({300, 400}, -15, 0.5f);
    EXPECT_FALSE(hand->isVisible());
    EXPECT_FLOAT_EQ(hand->getPositionX(), 300);
    EXPECT_FLOAT_EQ(hand->getRotation(), -15);
    step(frames(0.5) - 1);
    EXPECT_FALSE(hand->isVisible());
    step();
    EXPECT_TRUE(hand->isVisible());

    // Parked, not hidden: it stays out of the window until shown again.
    hint->HideHint();
    step(10);
    EXPECT_TRUE(hand->isVisible());
    EXPECT_FLOAT_EQ(hand->getPositionX(), 10000);
}

}  // namespace
