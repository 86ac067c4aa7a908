// The oven: its steps only in order (door, tin, door, switch), the tin going back when let
// go outside the slot, the tin voice gate, the bake going green, red and starting over, and
// switching off leading on. The green window is a test made once a frame, so it also holds
// when the window catches up after a stall in frames of 1/60 s.
#include "engine/core/frame_clock.h"
#include "engine/render/sprite.h"
#include "game/phases/phase_2_oven.h"
#include "tests/game/phases_frame_fixture.h"

namespace oventest {
namespace {

using engine::Vec2;
using V = Phase_2_oven;

class OvenTest : public phasestest::PhasesTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(PhasesTest::SetUp());
        view_ = start<V>();
        ASSERT_NE(view_, nullptr);
    }
    void TearDown() override {
        PhasesTest::TearDown();
        V::nextSceneFactory = saved_;
    }
    V& v() { return *view_; }

    /// A design point of the scene layer in world points (the layer is squeezed on tall screens).
    Vec2 world(float x, float y) { return v().convertToWorldSpace(cakeparty::PhaseFrame::designPoint(x, y)); }
    void tapAt(float x, float y) { tap(world(x, y)); }
    /// The tin's centre in world points.
    Vec2 tinAt() { return centre(v().cakeTin); }

    void openDoorAndWaitForTin() {
        tapAt(420, 400);
        advance(2.0f);
    }
    void putTinIn() {
        down(tinAt());
        move(world(424, 300));
        up(world(424, 300));
    }
    /// Door, tin, door, switch: the oven is baking.
    void startBaking() {
        openDoorAndWaitForTin();
        putTinIn();
        advance(0.6f);
        tapAt(420, 400);
        advance(0.7f);
        tapAt(438, 756);
        ASSERT_EQ(v().ovenSwitch->getOpacity(), V::kBaking);
    }
    float indicatorY() { return v().bakeIndicator->getPositionY(); }

    V* view_ = nullptr;
    std::function<engine::ScenePtr()> saved_ = V::nextSceneFactory;
};

TEST_F(OvenTest, StepsWorkOnlyInTheirOrder) {
    // The switch does nothing before the door is closed on the tin.
    tapAt(438, 756);
    EXPECT_EQ(v().ovenSwitch->getOpacity(), V::kNotReady);
    EXPECT_EQ(played("Oven on.mp3"), 0);

    openDoorAndWaitForTin();
    EXPECT_EQ(v().doorOpened, 1);
    EXPECT_EQ(v().ovenDoor->textureName(), "p2_door3.png");
    tapAt(438, 756);
    EXPECT_EQ(v().ovenSwitch->getOpacity(), V::kNotReady) << "door open, tin outside";

    // Let go outside the slot: the tin goes back and can be taken again; within 2.5 s the
    // voice is not repeated, after that it is.
    const Vec2 waiting = v().cakeTin->getPosition();
    down(tinAt());
    move(world(650, 750));
    up(world(650, 750));
    EXPECT_EQ(v().tinHeld, 0);
    EXPECT_EQ(v().cakeTin->getPosition(), waiting);
    EXPECT_TRUE(v().homeButton->isVisible());
    down(tinAt());
    EXPECT_EQ(v().tinHeld, 1);
    up(tinAt());
    EXPECT_EQ(played("Put it inside the oven.mp3"), 1);
    advance(2.6f);
    down(tinAt());
    up(tinAt());
    EXPECT_EQ(played("Put it inside the oven.mp3"), 2);

    putTinIn();
    EXPECT_EQ(v().tinHeld, 0);
    EXPECT_FLOAT_EQ(v().cakeTin->getScale(), cakeparty::designScale().avg);
    // Placed: it cannot be taken out again, and the door closes only 0.5 s later.
    down(tinAt());
    EXPECT_EQ(v().tinHeld, 0);
    up(tinAt());
    tapAt(420, 400);
    EXPECT_EQ(played("Oven close.mp3"), 0);
    advance(0.6f);
    tapAt(438, 756);
    EXPECT_EQ(v().ovenSwitch->getOpacity(), V::kNotReady) << "door still open";
    tapAt(420, 400);
    EXPECT_EQ(played("Oven close.mp3"), 1);
    EXPECT_EQ(v().ovenDoor->getLocalZOrder(), 4) << "the door covers the tin once it has shut";
    advance(0.7f);
    EXPECT_EQ(v().ovenDoor->getLocalZOrder(), 6);
    EXPECT_EQ(v().ovenSwitch->getOpacity(), V::kReady);
    tapAt(438, 756);
    EXPECT_EQ(v().ovenSwitch->getOpacity(), V::kBaking);
    EXPECT_EQ(v().ovenSwitch->textureName(), "p2_on.png");
    EXPECT_TRUE(v().isScheduled("sad_face"));
}

TEST_F(OvenTest, BakeTurnsGreenThenRedThenTheSceneStartsOver) {
    startBaking();
    if (HasFatalFailure()) return;
    const float on = float(director().getTotalTime());
    auto secondsUntil = [&](const std::function<bool()>& done) {
        for (int i = 0; i < 60 * 30 && !done(); ++i) step();
        return float(director().getTotalTime()) - on;
    };
    // Tapping the switch while it bakes does nothing.
    tapAt(438, 756);
    EXPECT_EQ(v().ovenSwitch->getOpacity(), V::kBaking);

    EXPECT_NEAR(secondsUntil([&] { return v().bakedShown == 1; }), 5.5f, 0.1f);
    EXPECT_EQ(v().bakeIndicator->textureName(), "button_happy_green.png");
    EXPECT_EQ(v().ovenSwitch->getOpacity(), V::kReady);
    EXPECT_EQ(played("The cake is baked switch off the oven.mp3"), 1);

    EXPECT_NEAR(secondsUntil([&] { return v().bakeIndicator->textureName() == "button_sad_red.png"; }), 10.7f, 0.1f);
    EXPECT_EQ(v().ovenSwitch->getOpacity(), V::kReady) << "still time to switch off";

    EXPECT_NEAR(secondsUntil([&] { return v().ovenSwitch->getOpacity() == V::kBurnt; }), 17.5f, 0.1f);
    EXPECT_FALSE(v().cakeTin->isVisible());
    EXPECT_FALSE(v().touchListener->isEnabled());
    EXPECT_TRUE(replaced_.empty());
    advance(0.3f);
    EXPECT_EQ(replaced_, (std::vector<std::string>{"Phase_2_oven/none"}));
}

TEST_F(OvenTest, AStallOfAQuarterSecondStillPassesThroughGreen) {
    startBaking();
    if (HasFatalFailure()) return;
    // Step frame by frame until the face is just below the window, then the window stalls
    // for 0.25 s: the clock catches up in frames of 1/60 s, each tested for green.
    const float below = 397.5f * cakeparty::designScale().y;
    for (int i = 0; i < 60 * 10 && indicatorY() < below; ++i) step();
    ASSERT_LT(indicatorY(), 398 * cakeparty::designScale().y);
    engine::FrameClock clock(kFrame);
    for (int due = clock.advance(0.25); due > 0; --due) director().stepFrame(float(clock.interval()));
    EXPECT_GT(indicatorY(), 400 * cakeparty::designScale().y) << "the stall took the face past the window";
    EXPECT_EQ(v().bakedShown, 1);
    EXPECT_EQ(v().bakeIndicator->textureName(), "button_happy_green.png");
}

TEST_F(OvenTest, SwitchingOffAtGreenRevealsTheNextButton) {
    bool made = false;
    V::nextSceneFactory = [&] {
        made = true;
        return cakeparty::makeScene<phasestest::TestPhase<cakeparty::PhaseId::phase3_phase4>>();
    };
    startBaking();
    if (HasFatalFailure()) return;
    for (int i = 0; i < 60 * 10 && !v().bakedShown; ++i) step();
    tapAt(438, 756);
    EXPECT_EQ(v().ovenSwitch->getOpacity(), V::kBaking);
    EXPECT_EQ(v().ovenSwitch->textureName(), "p2_of.png");
    EXPECT_FALSE(v().isScheduled("sad_face"));
    EXPECT_FALSE(callsOf(engine::AudioCall::Kind::EffectsStopAll).empty());
    // The next button is usable only once its pulse has grown it to full size.
    tapNode(v().nextButton);
    EXPECT_FALSE(made);
    const float y = indicatorY();
    advance(2);
    EXPECT_EQ(indicatorY(), y) << "the face stops where it was";
    tapNode(v().nextButton);
    EXPECT_TRUE(made);
    step();
    EXPECT_EQ(replaced_, (std::vector<std::string>{"TestPhase/none"}));
}

}  // namespace
}  // namespace oventest
