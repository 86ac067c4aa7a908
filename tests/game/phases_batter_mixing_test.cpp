// Stirring the batter, pouring it into the pan, and the next button that only works once
// its reveal has turned into its endless pulse.
#include "engine/core/layer.h"
#include "tests/game/phases_batter_fixture.h"

namespace battertest {
namespace {

TEST_F(BatterTest, StirringCountsOnlyOverTheMixtureAndFinishesOnThe93rdMove) {
    playUpTo(Step::Stir);
    if (HasFatalFailure()) return;
    down(centreOf(v().scoop));
    ASSERT_EQ(v().stirState, 1);

    // Outside the counted area nothing moves; inside but clear of the mixture it moves only.
    const Vec2 scoopAt = v().scoop->getPosition();
    move({600, 400});
    EXPECT_EQ(v().scoop->getPosition(), scoopAt);
    move({400, 470});
    EXPECT_EQ(v().scoop->getPosition(), (Vec2{400, 470}));
    EXPECT_EQ(v().stirCount, 0);

    // Lifting the finger does not end stirring; the next drag goes on counting.
    stirCounted(50);
    up(kStirA);
    down(kStirB);
    stirCounted(42);
    EXPECT_EQ(v().stirCount, 92);
    advance(0.5f);
    EXPECT_EQ(v().stirState, 1) << "the 92nd move only counts";
    EXPECT_EQ(v().batterMix->textureName(), "ph1_bowlmixitem4.png");
    EXPECT_TRUE(v().touchListener->isEnabled());
    EXPECT_FALSE(v().pan->isVisible());

    move(kStirA);
    EXPECT_EQ(v().stirCount, 93);
    EXPECT_EQ(v().stirState, 2);
    EXPECT_FALSE(v().touchListener->isEnabled());
    move(kStirB);
    EXPECT_EQ(v().stirCount, 93) << "the mixture finishes once";
    advance(0.3f);
    EXPECT_EQ(v().batterMix->textureName(), "ph1_bowlmixitem5.png");
    EXPECT_TRUE(v().pan->isVisible()) << "the pan comes once the mixture is done";
    EXPECT_TRUE(v().touchListener->isEnabled());
    advance(0.5f);
    EXPECT_EQ(v().butterInBowl->getOpacity(), 0);
    EXPECT_FLOAT_EQ(v().bowlLayer->getScale(), 0.65f);
}

TEST_F(BatterTest, TheBowlIsIgnoredWhileThePanIsStillComing) {
    playUpTo(Step::Stir);
    if (HasFatalFailure()) return;
    down(centreOf(v().scoop));
    stirCounted(93);
    up(kStirA);
    ASSERT_TRUE(waitFor([&] { return v().touchListener->isEnabled(); }));
    advance(1.0f);
    ASSERT_GT(v().pan->getNumberOfRunningActions(), 0);
    tap(centreOf(v().bowlFront));
    EXPECT_EQ(v().bowlState, 0);
    EXPECT_EQ(played("Shift it into backing container.mp3"), 0);

    ASSERT_TRUE(waitForTool(Step::Bowl));
    down(centreOf(v().bowlFront));
    EXPECT_EQ(v().bowlState, 1);
    EXPECT_EQ(v().bowlLayer->getLocalZOrder(), 13);
    move(kPourBowl);
    up(kPourBowl);
    EXPECT_EQ(v().bowlState, 2) << "the bowl pours wherever it is let go";
}

/// Stands in for the oven scene.
class OvenStandIn : public engine::Layer {
public:
    const char* typeName() const override { return "OvenStandIn"; }
};

TEST_F(BatterTest, NextWorksOnlyOnceItsRevealHasBecomeThePulse) {
    int ovens = 0;
    CakeMaker_View::nextSceneFactory = [&] {
        ++ovens;
        auto scene = engine::Scene::create();
        scene->addChild(engine::makeNode<OvenStandIn>());
        return scene;
    };
    playUpTo(Step::Bowl);
    if (HasFatalFailure()) return;
    const Vec2 next = centreOf(v().nextButton);
    down(centreOf(v().bowlFront));
    move(kPourBowl);
    up(kPourBowl);
    ASSERT_EQ(v().bowlState, 2);

    // The pan settles and touch comes back 4.1 s after the drop; the button is still growing.
    ASSERT_TRUE(waitFor([&] { return v().touchListener->isEnabled(); }));
    ASSERT_EQ(v().nextButton->getNumberOfRunningActions(), 2);
    const long taps = played("Other button.mp3");
    tap(next);
    EXPECT_EQ(ovens, 0);
    EXPECT_EQ(played("Other button.mp3"), taps);

    ASSERT_TRUE(waitFor([&] { return v().nextButton->getNumberOfRunningActions() == 1; }));
    // The tap replaces the scene; keep the batter view alive to read its switches afterwards.
    const auto view = v().shared_from_this();
    tap(next);
    EXPECT_EQ(ovens, 1);
    EXPECT_EQ(played("Other button.mp3"), taps + 1);
    EXPECT_FALSE(v().touchListener->isEnabled());
    EXPECT_FALSE(v().keyListener->isEnabled());
    // Every effect is stopped before the tap sound plays.
    const auto& calls = audio().calls();
    const auto stopAll = std::find_if(calls.rbegin(), calls.rend(), [](const engine::AudioCall& c) {
        return c.kind == engine::AudioCall::Kind::EffectsStopAll;
    });
    ASSERT_NE(stopAll, calls.rend());
    EXPECT_TRUE(std::any_of(calls.rbegin(), stopAll, [](const engine::AudioCall& c) {
        return c.kind == engine::AudioCall::Kind::Effect && c.file == "Other button.mp3";
    }));
    director().stepFrame(kFrame);
    EXPECT_STREQ(director().getRunningScene()->getChildren().front()->typeName(), "OvenStandIn");
}

}  // namespace
}  // namespace battertest
