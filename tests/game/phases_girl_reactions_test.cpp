// The girl's reactions: the batter scene's idle reminder and its celebration cutting a
// sad spell, and the decoration scene's three-second celebration lock.
#include <gtest/gtest.h>

#include "engine/fx/skeleton/skeleton_node.h"
#include "game/phases/girl.h"
#include "tests/game/phases_frame_fixture.h"

namespace phasestest {
namespace {

/// The batter scene's frame and girl, with touches wired as that scene wires them.
class BatterGirl : public TestPhase<PhaseId::CakeMaker_View>, public cakeparty::GirlReactions {
protected:
    bool buildScene() override {
        initGirlReactions(this, cakeparty::kBatterGirlRules);
        createBatterGirl();
        return true;
    }
    bool sceneTouchBegan(engine::Vec2) override {
        girlTouchBegan();
        return false;
    }
    void sceneTouchEnded(engine::Vec2) override { girlTouchEnded(); }
};

/// The decoration scene's girl.
class DecorationGirl : public TestPhase<PhaseId::phase_8>, public cakeparty::GirlReactions {
protected:
    bool buildScene() override {
        initGirlReactions(this, cakeparty::kDecorationGirlRules);
        addGirl(2, {638, 136}, -0.55f, 0.55f, 0);
        return true;
    }
};

const char* gestureOn(engine::SkeletonNode* girl) {
    auto* entry = girl ? girl->getCurrent(1) : nullptr;
    return entry && entry->animation ? entry->animation->name.c_str() : "";
}

constexpr engine::Vec2 kAnywhere{400, 300};

// Sad_Animation in the batter scene always arranges the return to idling 50 s later;
// nothing else leaves Random_Animation pending once the first idle gesture has begun.
bool turnedSad(const engine::Node* scene) { return scene->isScheduled("Random_Animation"); }

TEST_F(PhasesTest, BatterGirlTurnsSadOnly120SecondsAfterTheLastTouchEnd) {
    auto* s = start<BatterGirl>();
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s->girl, nullptr);
    EXPECT_FALSE(s->girl->isEmpty());
    EXPECT_GE(s->girlIndex, 1);
    EXPECT_LE(s->girlIndex, 4);

    // Taps every 100 s keep her from ever turning sad.
    for (int i = 0; i < 3; ++i) {
        advance(100);
        tap(kAnywhere);
        EXPECT_FALSE(turnedSad(s));
    }
    // A finger held down cancels the reminder: 150 s after the last tap she is not sad
    // (a reminder left running would have fired at 120 s and be within its 50 s return).
    down(kAnywhere);
    advance(150);
    EXPECT_FALSE(turnedSad(s));
    // Lifting it starts the 120 s again.
    up(kAnywhere);
    advance(119);
    EXPECT_FALSE(turnedSad(s));
    advance(1.5f);
    EXPECT_TRUE(turnedSad(s));
}

TEST_F(PhasesTest, FinishedStepCutsASadSpellAndCelebratesAtOnce) {
    auto* s = start<BatterGirl>();
    ASSERT_NE(s, nullptr);
    advance(121);
    ASSERT_TRUE(turnedSad(s));
    for (int i = 0; i < 10; ++i) {
        s->call_toolcomplete_animation();
        const std::string gesture = gestureOn(s->girl);
        EXPECT_TRUE(gesture == "Happy_Jump" || gesture == "Wow" || gesture == "Clap") << gesture;
        EXPECT_FALSE(s->isScheduled("Random_Animation"));  // the celebration hands back itself
        EXPECT_EQ(s->getNumberOfRunningActions(), 1);      // one chain, the sad one is gone
        advance(0.1f);
    }
}

TEST_F(PhasesTest, DecorationGirlIgnoresASecondCelebrationWithinThreeSeconds) {
    auto* s = start<DecorationGirl>();
    ASSERT_NE(s, nullptr);
    advance(0.5f);
    s->requestCelebration();
    EXPECT_EQ(s->reactionLock, 1);
    const std::string first = gestureOn(s->girl);
    advance(0.5f);
    s->requestCelebration();  // ignored: the first one goes on
    advance(0.2f);
    ASSERT_NE(s->girl->getCurrent(1), nullptr);
    EXPECT_EQ(gestureOn(s->girl), first);
    EXPECT_GT(s->girl->getCurrent(1)->trackTime, 0.6f);

    advance(2.5f);  // the lock has run out
    EXPECT_EQ(s->reactionLock, 0);
    s->requestCelebration();
    advance(kFrame);
    EXPECT_EQ(s->reactionLock, 1);
    ASSERT_NE(s->girl->getCurrent(1), nullptr);
    EXPECT_LT(s->girl->getCurrent(1)->trackTime, 0.1f);
}

}  // namespace
}  // namespace phasestest
