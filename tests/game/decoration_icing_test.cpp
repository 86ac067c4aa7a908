// The icing scene: the choice popup, piping along the dollop path, colours and the picture.
#include <gtest/gtest.h>

#include "engine/core/layer.h"
#include "engine/render/sprite.h"
#include "game/decoration/cake_topping_view.h"
#include "game/toolkit/particle_setup.h"
#include "tests/game/decoration_fixture.h"

namespace decorationtest {
namespace {

using engine::Vec2;
using V = Cake_Topping_View;

/// Default dollop places 1…3 and type-5 places 1…23 (design points).
constexpr Vec2 kDefault[V::kDollops] = {
    {168, 478}, {199, 438}, {243, 414}, {293, 400}, {342, 386}, {396, 383}, {444, 382}, {495, 390},
    {543, 412}, {595, 435}, {631, 471}, {203, 537}, {253, 515}, {307, 499}, {362, 492}, {418, 489},
    {473, 491}, {530, 503}, {584, 530}, {624, 569}, {623, 627}, {578, 667}, {524, 694}, {468, 710},
    {410, 717}, {350, 714}, {292, 700}, {233, 681}, {184, 642}, {170, 583}};
// Entry n holds the place of dollop n + 1, so kType5[22] is dollop 23, the last one of this type.
// The places differ from kDefault by a few points, so a type-5 test has to steer by this table.
constexpr Vec2 kType5[23] = {{164, 470}, {226, 423}, {290, 395}, {364, 383}, {438, 381}, {515, 396},
                             {589, 424}, {640, 473}, {174, 563}, {233, 515}, {299, 491}, {365, 481},
                             {436, 483}, {509, 494}, {580, 524}, {634, 578}, {608, 639}, {538, 684},
                             {463, 700}, {387, 705}, {311, 697}, {246, 669}, {185, 631}};

// Runs the icing view with its popup open. The helpers build on each other: choose(i) closes the
// popup, takeBag() sets pipingFlag, and pipeOver(p) then pipes. pipeOver puts the finger 20 right
// of and 45 above p, so dollop 1 at (168, 478) is reached with the finger at (188, 523).
class IcingTest : public DecorationTest {
protected:
    void SetUp() override {
        // A fatal failure inside the base set-up returns from that function alone; the macro makes
        // this one stop too, before a view is started on a half-built fixture.
        ASSERT_NO_FATAL_FAILURE(DecorationTest::SetUp());
        which_cake = 1;
        P3_4WhichItemSelected = 3;
        view = start<V>();
        ASSERT_TRUE(view);
    }
    /// Waits for the choices to land, taps choice i and waits until piping can begin.
    void choose(int i) {
        advance(3.5f);
        // choiceTargets are in the popup layer's own coordinates, so they are converted through
        // selectionLayer and not through the view.
        tap(world(view->selectionLayer, view->choiceTargets[size_t(i)]));
        advance(2.0f);
        ASSERT_EQ(view->icingType, i);
        ASSERT_TRUE(view->dollops[1]);
    }
    /// Takes the bag and waits out its squeeze.
    void takeBag() {
        down(world(view, view->pipingBag->getBoundingBox().origin + Vec2{100, 130}));
        advance(0.5f);
        ASSERT_EQ(view->pipingFlag, 1);
    }
    /// One move with the probe over design point p.
    void pipeOver(Vec2 p) { move(world(view, {p.x + 20, p.y + 45})); }
    // Dollops are numbered from 1, so slot 0 is skipped. The loop runs to kDollops and not to
    // dollopLimit, so that a dollop beyond the limit of the chosen type would show up here.
    std::vector<int> piped() const {
        std::vector<int> out;
        for (int n = 1; n <= V::kDollops; ++n)
            if (view->dollops[size_t(n)]->isVisible()) out.push_back(n);
        return out;
    }

    V* view = nullptr;
};

TEST_F(IcingTest, ChoiceIgnoredWhileFlyingInAndPanelIgnoredUntilPopupIsGone) {
    advance(1.6f);  // choice 1 is on its way in
    Vec2 flying = centre(view->choices[1]);
    // Proves that the choice is still moving; otherwise the ignored tap below would show nothing
    // about the fly-in.
    ASSERT_GT(view->choices[1]->getNumberOfRunningActions(), 0);
    tap(flying);
    EXPECT_EQ(view->icingType, 0);
    tap(world(view, view->colourPanel.item(1, 2)->getPosition()));
    EXPECT_EQ(view->colourIndex, 1) << "the colour panel reacted under the popup";

    advance(2.0f);
    tap(world(view->selectionLayer, view->choiceTargets[5]));
    EXPECT_EQ(view->icingType, 5);
    // The limit is one past the last dollop: 24 for the 23 dollops of type 5.
    EXPECT_EQ(view->dollopLimit, 24);
    EXPECT_EQ(played("Icing Selection.mp3"), 1);
    advance(1.1f);  // the popup is shrinking
    tap(world(view->selectionLayer, view->choiceTargets[6]));
    EXPECT_EQ(view->icingType, 5);
}

TEST_F(IcingTest, TypeFivePipesTwentyThreeDollopsAndCompletes) {
    choose(5);
    takeBag();
    for (int n = 0; n < 22; ++n) pipeOver(kType5[n]);
    EXPECT_EQ(view->icingComplete, 0) << "complete before dollop 23";
    pipeOver(kType5[22]);
    EXPECT_EQ(view->icingComplete, 1);
    // Sweeps all 30 default places, so the nozzle also passes the places of dollops 24 to 30,
    // which must stay hidden for this type.
    for (Vec2 p : kDefault) pipeOver(p);
    std::vector<int> all23;
    for (int n = 1; n <= 23; ++n) all23.push_back(n);
    EXPECT_EQ(piped(), all23) << "dollops 24 to 30 never take part";
    EXPECT_EQ(view->icingComplete, 1);
    EXPECT_FALSE(view->roundLine->isVisible());
    advance(13.0f);
    EXPECT_FALSE(view->roundLine->isVisible()) << "the guide line came back over the finished icing";
    EXPECT_EQ(view->particles->getBurstPosition(), Vec2(394, 622));
}

TEST_F(IcingTest, OneMoveShowsOnlyTheFirstDollopUnderTheNozzle) {
    choose(2);
    takeBag();
    // The point is about 26 from dollop 1 and 24 from dollop 2, so the nearer one loses: the
    // lowest number under the nozzle wins.
    pipeOver({185, 458});  // where dollops 1 and 2 overlap
    EXPECT_EQ(piped(), std::vector<int>{1});
    EXPECT_EQ(view->dollops[1]->getTag(), 11);
    pipeOver(kDefault[1]);
    EXPECT_EQ(piped(), (std::vector<int>{1, 2}));
    // The two moves are one frame apart, far inside the gate, so two dollops give one sound.
    EXPECT_EQ(played("Icing put.mp3"), 1) << "the piping sound is gated for 0.52 s";
}

TEST_F(IcingTest, RetintedDollopTakesTheNewColourAndCountsOnce) {
    choose(2);
    takeBag();
    pipeOver(kDefault[0]);
    EXPECT_EQ(view->dollops[1]->getColor(), V::colourOf(1));
    up(world(view, {300, 700}));
    advance(0.6f);

    tap(world(view, view->colourPanel.item(1, 3)->getPosition()));
    EXPECT_EQ(view->colourIndex, 3);
    EXPECT_EQ(view->pipingBag->getColor(), V::colourOf(3));
    EXPECT_EQ(view->dollops[1]->getColor(), V::colourOf(1)) << "a colour change re-tints the bag only";
    advance(1.2f);
    takeBag();
    pipeOver(kDefault[0]);
    EXPECT_EQ(view->dollops[1]->getColor(), V::colourOf(3));
    // Piping over a shown dollop changes its colour without adding to the progress, which is why
    // icing stays incomplete and the pulse is not started again.
    EXPECT_EQ(piped(), std::vector<int>{1});
    EXPECT_EQ(view->icingComplete, 0);
    EXPECT_EQ(view->nextButton->getNumberOfRunningActions(), 1) << "the next button's pulse started twice";
}

TEST_F(IcingTest, PraiseVoiceStopsItsPredecessor) {
    std::vector<unsigned> ids;
    for (int i = 0; i < 3; ++i) {
        view->Appreciation_Sound();
        ids.push_back(view->lastPraiseId);
    }
    std::vector<unsigned> stopped;
    for (const auto& c : callsOf(engine::AudioCall::Kind::EffectStop)) stopped.push_back(c.id);
    // Each call first stops the id kept from the call before. The first one has no predecessor and
    // stops id 0, and the third id is left playing.
    EXPECT_EQ(stopped, (std::vector<unsigned>{0, ids[0], ids[1]}));
}

TEST_F(IcingTest, PictureHoldsTheCakeAndExactlyTheShownDollops) {
    choose(2);
    takeBag();
    pipeOver(kDefault[0]);
    pipeOver(kDefault[6]);
    view->Capture_Cake_Photo();
    const auto iced = savedPicture();
    // Overwrites the same file with the cake alone as the baseline, so the iced picture has to be
    // read before this call.
    cakeparty::Capture_Cake_Photo({view->displayCake, view->frostedTop}, cakeparty::kCakePhotoFile);
    const auto bare = savedPicture();
    ASSERT_FALSE(iced.empty());
    auto same = [&](Vec2 p) {
        const auto a = pixel(iced, p.x, p.y), b = pixel(bare, p.x, p.y);
        return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
    };
    EXPECT_FALSE(same(kDefault[0]));
    EXPECT_FALSE(same(kDefault[6]));
    EXPECT_TRUE(same(kDefault[3])) << "a hidden dollop was drawn";
    EXPECT_EQ(pixel(iced, 5, 5).a, 0);
    EXPECT_EQ(pixel(iced, 400, 1000).a, 0);
    // A point on the cake itself must be drawn; without this check an empty picture would pass the
    // two transparency checks above.
    EXPECT_GT(pixel(iced, 402, 526).a, 0);
}

}  // namespace
}  // namespace decorationtest
