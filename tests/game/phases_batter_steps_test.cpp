// The batter steps: strict order, tools going back when let go away from the bowl, the
// first egg giving touch back by itself, and the butter without dipping into the jar.
#include "tests/game/phases_batter_fixture.h"

namespace battertest {
namespace {

/// Each step's held state, for checking that nothing was picked up.
std::vector<int> heldStates(const CakeMaker_View& v) {
    return {v.flourState, v.milkState, v.eggState, v.sugarState, v.knifeState, v.stirState, v.bowlState};
}

TEST_F(BatterTest, ToolsCanOnlyBeTakenInTheirOrder) {
    // While the flour spoon is still arriving it cannot be taken.
    advance(2.0f);
    tap(centreOf(v().flourSpoon));
    EXPECT_EQ(v().flourState, 0);

    const Step kOrder[] = {Step::Flour, Step::Milk, Step::Egg, Step::Sugar, Step::Butter, Step::Stir, Step::Bowl};
    for (Step s : kOrder) {
        playUpTo(s);
        if (HasFatalFailure()) return;
        // Every later tool is refused, wherever it stands (hidden or waiting on the table).
        for (Step later : kOrder) {
            if (later <= s) continue;
            const auto before = heldStates(v());
            const long taps = played("Tap Button.mp3");
            tap(centreOf(toolOf(later)));
            EXPECT_EQ(heldStates(v()), before) << "step " << int(s) << " let tool " << int(later) << " be taken";
            EXPECT_EQ(played("Tap Button.mp3"), taps);
        }
    }
}

struct ReturnCase {
    Step step;
    const char* voice;    // played on the first try only
    Vec2 rest;            // design point it goes back to
    const char* picture;  // what it shows once back
};

class BatterReturnTest : public BatterTest, public ::testing::WithParamInterface<ReturnCase> {};

TEST_P(BatterReturnTest, ATool_LetGoAwayFromTheBowl_GoesBackAndCanBeTakenAgain) {
    const ReturnCase& c = GetParam();
    playUpTo(c.step);
    if (HasFatalFailure()) return;
    engine::Sprite* tool = toolOf(c.step);

    dragTool(c.step, kAwayFromBowl);
    EXPECT_EQ(played(c.voice), 1);
    EXPECT_TRUE(v().touchListener->isEnabled()) << "a return keeps touch on";
    EXPECT_EQ(v().hintArrow->isVisible(), true);
    advance(0.7f);
    EXPECT_EQ(heldStates(v())[size_t(c.step)], 0);
    EXPECT_EQ(v().flourDone + v().milkDone + v().eggsDone + v().sugarDone + v().butterDone, int(c.step));
    EXPECT_FLOAT_EQ(tool->getPositionX(), c.rest.x);
    EXPECT_FLOAT_EQ(tool->getPositionY(), c.rest.y);
    EXPECT_EQ(tool->textureName(), c.picture);
    if (c.step == Step::Egg) {
        EXPECT_GT(v().eggInHand->getPositionX(), 10000.f) << "the egg in hand is parked again";
    }

    // The second try works and does not repeat the instruction voice.
    audio().clearCalls();
    ASSERT_TRUE(waitForTool(c.step));
    down(centreOf(tool));
    const auto effects = audio().effectsPlayed();
    EXPECT_EQ(effects, std::vector<std::string>{"Tap Button.mp3"});
}

INSTANTIATE_TEST_SUITE_P(EachTool, BatterReturnTest,
                         ::testing::Values(ReturnCase{Step::Flour, "Add the floor.mp3", {256, 405}, "ph1_flourspoon.png"},
                                           ReturnCase{Step::Milk, "Milk.mp3", {86, 267}, "ph1_tooljug.png"},
                                           ReturnCase{Step::Egg, "Add some eggs.mp3", {679, 278}, "ph1_toolegg1.png"},
                                           ReturnCase{Step::Sugar, "Add some sugar.mp3", {103, 271}, "ph1_toolsuger1.png"},
                                           ReturnCase{Step::Butter, "Add some butter to make it smooth.mp3", {98, 166},
                                                      "ph1_jarknife.png"}));

TEST_F(BatterTest, TheFirstEggGivesTouchBackAfterItFalls) {
    playUpTo(Step::Egg);
    if (HasFatalFailure()) return;
    dragTool(Step::Egg, kPourEgg);
    EXPECT_EQ(v().firstEggDone, 1);
    EXPECT_EQ(v().eggState, 0);
    EXPECT_FALSE(v().touchListener->isEnabled());
    advance(1.1f);
    EXPECT_FALSE(v().touchListener->isEnabled());
    advance(0.15f);
    EXPECT_TRUE(v().touchListener->isEnabled());
    EXPECT_EQ(v().eggInBowl1->getOpacity(), 255);

    // The second egg is taken from the carton that has one egg left, and empties it.
    EXPECT_EQ(v().eggTool->textureName(), "ph1_toolegg2.png");
    down(centreOf(v().eggTool));
    EXPECT_EQ(v().eggState, 1);
    EXPECT_EQ(v().eggTool->textureName(), "ph1_toolegg3.png");
    move(kPourEgg);
    up(kPourEgg);
    EXPECT_EQ(v().eggState, 2);
    EXPECT_EQ(v().eggsDone, 1);
    advance(1.5f);
    EXPECT_EQ(played("Going Great.mp3"), 1);
    EXPECT_TRUE(waitForTool(Step::Sugar)) << "the sugar comes after both eggs";
}

TEST_F(BatterTest, TheButterGoesInEvenIfTheKnifeNeverTouchedTheJar) {
    playUpTo(Step::Butter);
    if (HasFatalFailure()) return;
    down(centreOf(v().butterKnife));
    EXPECT_EQ(v().capRemoved, 1) << "taking the knife sends the lid flying";
    move(kKnifeClearOfJar);
    move(kPourKnife);
    EXPECT_EQ(v().knifeButter->getOpacity(), 0) << "the knife was never dipped";
    up(kPourKnife);
    EXPECT_EQ(v().knifeState, 2);
    EXPECT_EQ(v().butterDone, 1);
    advance(1.4f);
    EXPECT_EQ(v().butterInBowl->getOpacity(), 255);
    EXPECT_EQ(played("Butter put in bowl.mp3"), 1);
    EXPECT_TRUE(waitForTool(Step::Stir)) << "the scoop comes next";
}

TEST_F(BatterTest, TheKnifeDippedInTheJarCarriesButter) {
    playUpTo(Step::Butter);
    if (HasFatalFailure()) return;
    down(centreOf(v().butterKnife));
    move({210, 250});  // tip box over the jar's mouth
    advance(0.4f);
    EXPECT_EQ(v().knifeButter->getOpacity(), 255);
    move(kPourKnife);
    const Vec2 knife = v().butterKnife->getPosition();
    EXPECT_FLOAT_EQ(v().knifeButter->getPositionX(), knife.x - 60);
    EXPECT_FLOAT_EQ(v().knifeButter->getPositionY(), knife.y + 100);
}

}  // namespace
}  // namespace battertest
