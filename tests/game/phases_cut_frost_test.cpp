// Cutting and frosting: the dots cut only in order and the 16th completing, the chooser
// blocking, coverage only 4 s into a pass, completion at 49 covered points, a stroke under
// a pixel erasing nothing, and a colour tap after completion starting over.
#include "engine/render/render_texture.h"
#include "tests/game/phases_cut_frost_fixture.h"

namespace cutfrosttest {
namespace {

TEST_F(CutFrostTest, DotsAreCutInOrderAndTheSixteenthCompletes) {
    down(centre(v().cutKnife));
    EXPECT_EQ(played("Cut the slice from the cake.mp3"), 1);
    EXPECT_FALSE(v().homeButton->isVisible());
    // Skipping dot 1: the probe only tests the next dot, so dot 6 is not cut.
    move(overDot(6));
    EXPECT_EQ(v().nextDot, 1);
    // One move cuts every dot it meets in order: 1 and 2 coincide, 3 lies 20 px on.
    move(overDot(1));
    EXPECT_EQ(v().nextDot, 4);
    EXPECT_EQ(played("cutting.mp3"), 1);
    up(overDot(1));
    EXPECT_TRUE(v().homeButton->isVisible());

    // The next stroke goes on at dot 4; the voice is not repeated within 3 s.
    cutDots(4, 15);
    EXPECT_EQ(v().nextDot, 16);
    EXPECT_FALSE(v().chooserOpen);
    EXPECT_EQ(played("Cut the slice from the cake.mp3"), 1);
    advance(3);
    down(centre(v().cutKnife));
    EXPECT_EQ(played("Cut the slice from the cake.mp3"), 2);
    move(overDot(16));
    EXPECT_EQ(v().nextDot, 17);
    EXPECT_TRUE(v().chooserOpen);
    EXPECT_FALSE(v().cutArmed);
    EXPECT_FALSE(v().touchListener->isEnabled());
    EXPECT_LT(v().cutDots[17]->getPositionX(), 10000.f) << "dot 17 is never needed";
    EXPECT_EQ(v().background->textureName(), "p4_Bg.png");
}

TEST_F(CutFrostTest, TheChooserBlocksBackKeyResetAndNextUntilAShapeIsChosen) {
    cutDots(1, V::kLastCutDot);
    advance(5.5f);
    backKey();
    EXPECT_FALSE(v().isPopupOpen);

    tap(centre(v().cakePatterns[3]));
    EXPECT_EQ(which_cake, 3);
    EXPECT_EQ(P3_4WhichItemSelected, 1);
    advance(5);
    // Reset, yes: the chooser is back, without a new cut; reset, back key and next wait.
    tap(centre(v().resetButton));
    ASSERT_TRUE(v().isPopupOpen);
    advance(0.6f);
    tap(centre(v().yesButton));
    advance(4);
    EXPECT_TRUE(v().chooserOpen);
    EXPECT_TRUE(v().resetPending);
    EXPECT_EQ(v().nextDot, 17);
    EXPECT_LT(v().cakePatterns[2]->getPositionX(), 768.f) << "the shapes came back";
    tap(centre(v().resetButton));
    backKey();
    EXPECT_FALSE(v().isPopupOpen);
    EXPECT_FALSE(v().creamKnife->getBoundingBox().containsPoint({615, 530})) << "no palette knife in the chooser";

    tap(centre(v().cakePatterns[2]));
    EXPECT_FALSE(v().chooserOpen);
    EXPECT_FALSE(v().resetPending);
    EXPECT_EQ(which_cake, 2);
}

// The round cake lands 2.7 s after the cut, while the chooser's voices still speak: a tap
// on it then chooses it (the voices do not hold it busy).
TEST_F(CutFrostTest, TheRoundCakeCanBeChosenOnceItHasLanded) {
    cutDots(1, V::kLastCutDot);
    advance(2.8f);
    ASSERT_EQ(v().cakePatterns[1]->getNumberOfRunningActions(), 0) << "the round cake has landed";
    tap(centre(v().cakePatterns[1]));
    EXPECT_EQ(which_cake, 1);
    EXPECT_FALSE(v().chooserOpen);
    advance(2.6f);
    EXPECT_EQ(played("Choose your favorite flavour.mp3"), 1) << "the voices go on from the scene layer";
}

TEST_F(CutFrostTest, CoverageCountsOnlyFourSecondsIntoAPass) {
    cutAndChoose(2);
    if (HasFatalFailure()) return;
    takeCreamKnife();
    if (HasFatalFailure()) return;
    // Two passes begin while the knife is held; the first one's arming must not carry into
    // the second.
    v().Continuos_Call();
    advance(2);
    v().Continuos_Call();
    advance(2.5f);
    const int spread = v().spreadCount;
    for (const Vec2 at : {Vec2{300, 150}, Vec2{400, 150}, Vec2{300, 250}, Vec2{400, 250}}) move(at);
    EXPECT_GT(v().spreadCount, spread) << "the strokes met the cake";
    EXPECT_EQ(v().coverCount, 1);
    advance(1.6f);
    move(overCover(40));
    EXPECT_GT(v().coverCount, 1);
}

TEST_F(CutFrostTest, CompletionNeedsFortyNineCoveredPoints) {
    cutAndChoose(2);
    if (HasFatalFailure()) return;
    takeCreamKnife();
    if (HasFatalFailure()) return;
    // A brush of 3 x 3 px covers exactly the point it is moved onto.
    v().eraseBrush->setScale(0.1f);
    move(overCover(1));
    EXPECT_EQ(v().coverCount, 3) << "points 1 and 2 coincide";
    for (int k = 4; k <= 49; ++k) move(overCover(k));
    EXPECT_EQ(v().coverCount, 49);
    EXPECT_TRUE(v().creamArmed) << "48 points are not enough";
    EXPECT_LT(v().creamCanvas->getPositionX(), 10000.f);
    move(overCover(50));
    EXPECT_EQ(v().coverCount, 50);
    EXPECT_FALSE(v().creamArmed);
    EXPECT_TRUE(v().frostedCake->isVisible());
    EXPECT_GT(v().creamCanvas->getPositionX(), 10000.f);
    EXPECT_EQ(v().nextButton->getNumberOfRunningActions(), 1);
}

TEST_F(CutFrostTest, AStrokeUnderOnePixelErasesNothing) {
    cutAndChoose(1);
    if (HasFatalFailure()) return;
    takeCreamKnife();
    if (HasFatalFailure()) return;
    const engine::Image before = v().creamCanvas->newImage();
    ASSERT_FALSE(before.empty());
    const Vec2 from = centre(v().creamKnife) - Vec2{50, 140};
    move(from);
    const engine::Image afterFirst = v().creamCanvas->newImage();
    move(from + Vec2{0.6f, 0.6f});
    EXPECT_EQ(v().creamCanvas->newImage().rgba, afterFirst.rgba) << "a stroke of 0.85 px";
    move(from + Vec2{3, 0});
    EXPECT_NE(v().creamCanvas->newImage().rgba, afterFirst.rgba) << "a stroke of 3 px";
}

TEST_F(CutFrostTest, AColourTapAfterCompletionStartsOver) {
    cutAndChoose(2);
    if (HasFatalFailure()) return;
    takeCreamKnife();
    if (HasFatalFailure()) return;
    for (int k = 1; k <= 50 && v().creamArmed; ++k) move(overCover(k));
    ASSERT_FALSE(v().creamArmed);
    up({300, 100});
    advance(2);
    const int swatch = 4;
    tap(centre(v().colourPanel.item(1, swatch)));
    EXPECT_EQ(P3_4WhichItemSelected, swatch);
    EXPECT_FALSE(v().frostedCake->isVisible());
    EXPECT_EQ(v().creamCanvas->getTag(), 1);
    EXPECT_LT(v().creamCanvas->getPositionX(), 10000.f);
    EXPECT_EQ(v().coverCount, 1);
    EXPECT_EQ(v().spreadCount, 1);
    const engine::Image cleared = v().creamCanvas->newImage();
    EXPECT_TRUE(std::all_of(cleared.rgba.begin(), cleared.rgba.end(), [](uint8_t b) { return b == 0; }));
    EXPECT_EQ(v().frostedCake->getColor(), V::paletteColour(swatch));
    EXPECT_EQ(v().creamBlob->getColor(), V::paletteColour(swatch));
    EXPECT_GE(v().nextButton->getNumberOfRunningActions(), 1) << "the next button keeps pulsing";
}

TEST_F(CutFrostTest, NextLeadsToTheIcingWithoutATransition) {
    V::nextSceneFactory = [] { return cakeparty::makeScene<phasestest::TestPhase<cakeparty::PhaseId::Cake_Topping_View>>(); };
    cutAndChoose(2);
    if (HasFatalFailure()) return;
    takeCreamKnife();
    if (HasFatalFailure()) return;
    for (int k = 1; k <= 50 && v().creamArmed; ++k) move(overCover(k));
    up({300, 100});
    advance(1.5f);
    tap(centre(v().nextButton));
    step();
    EXPECT_EQ(replaced_, (std::vector<std::string>{"TestPhase/none"}));
}

}  // namespace
}  // namespace cutfrosttest
