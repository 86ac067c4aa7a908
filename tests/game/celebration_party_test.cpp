// The way into the party: the return from the room scene, the loading screen, the party
// layout, and lighting the candles.
#include <gtest/gtest.h>

#include "engine/core/director.h"
#include "engine/fx/particles/particle_system.h"
#include "engine/fx/skeleton/skeleton.h"
#include "engine/fx/skeleton/skeleton_node.h"
#include "engine/render/label.h"
#include "game/decoration/phase_8.h"
#include "tests/game/celebration_fixture.h"

namespace celebrationtest {
namespace {

// Follows a running phase_7 scene from planted candles to burning ones. Setting which_phase_part
// to 4 stands for the room scene's return; the frames after it bring the loading screen and then
// the party layout with its decorated room. The lighter tests plant candles by touch, take that
// return, then hold the lighter and move its tip onto a wick. Each such move lights one candle,
// and the last one takes lighterState to 2 and leads on to the lights going out.
TEST_F(PartyTest, ReturnIsSeenOnceAndLoadingShowsForHalfASecond) {
    ASSERT_TRUE(plantAt(1, slotPoint(2)));
    const Vec2 planted = party->plantedCandle(1)->getPosition();
    which_phase_part = 4;
    step();
    EXPECT_TRUE(isPhase9Open);
    EXPECT_FALSE(is_door_open);
    EXPECT_TRUE(party->roomReturnPending);
    // The looks at about 0.4 and 0.6 s lie on either side of the half second.
    advance(0.4f);
    EXPECT_EQ(party->loadingLayer->getScaleX(), 1) << "loading shows";
    EXPECT_EQ(party->decoratedRoom, nullptr);
    advance(0.2f);
    EXPECT_EQ(party->loadingLayer->getScaleX(), 0) << "loading is over after 0.5 s";
    ASSERT_NE(party->decoratedRoom, nullptr);
    EXPECT_FALSE(party->roomReturnPending);
    EXPECT_EQ(party->candlePanel.backing->getScaleX(), 0) << "the candle panel leaves";
    EXPECT_LT(party->girls[1]->getScaleX(), 0) << "the first girl faces the others";
    EXPECT_EQ(party->girls[1]->findSlot("6")->getColor().a, 0);
    EXPECT_EQ(party->girls[2]->findSlot("6 (2)")->getColor().a, 0);
    // Girl 4 is the counter-check: her slot of the same name keeps its full alpha.
    EXPECT_EQ(party->girls[4]->findSlot("6 (2)")->getColor().a, 1) << "only girls 2 and 3 lose that slot";

    advance(3);
    EXPECT_EQ(played("It's time to celebrate.mp3"), 1) << "the return is handled once";
    // The return lowers the candle by 172 and leaves x alone; one planted at y 600 would end at y
    // 428.
    EXPECT_EQ(party->plantedCandle(1)->getPosition(), (planted - Vec2{0, 172}));
    EXPECT_GT(party->plantedCandle(1)->getLocalZOrder(), party->cakePicture->getLocalZOrder())
        << "a candle of a back slot stays in front of the cake";
}

TEST_F(PartyTest, BackKeyAsksForHomeButNotWhileLoading) {
    backKey();
    EXPECT_TRUE(party->isPopupOpen);
    EXPECT_EQ(party->homeButton->getTag(), 50);
    advance(1.1f);
    backKey();
    EXPECT_FALSE(party->isPopupOpen) << "the back key answers no";
    // Time passes after the answer so that the refusal below comes from the loading screen, not
    // from the popup just closed.
    advance(1.0f);

    which_phase_part = 4;
    step();
    backKey();
    EXPECT_FALSE(party->isPopupOpen) << "nothing while the loading screen shows";
}

TEST_F(PartyTest, LoadingLabelIsTheArabicTextWithEveryGlyph) {
    ASSERT_NE(party->loadingLabel, nullptr);
    EXPECT_EQ(party->loadingLabel->getString(), "جاري التحميل...");
    ASSERT_NE(party->loadingLabel->getRenderedTexture(), nullptr);
    EXPECT_EQ(party->loadingLabel->getMissingGlyphCount(), 0) << "no letter may show as a box";
}

TEST_F(PartyTest, NothingOfThePartyRunsWhileTheRoomSceneIsOnTopAndTheReturnFollowsThePop) {
    ASSERT_TRUE(plantAt(1, slotPoint(10)));
    tap(centre(party->nextButton));
    step();
    ASSERT_EQ(director().getSceneCount(), 2u);
    EXPECT_TRUE(gametest::fs::exists(cakeparty::cakePhotoPath(cakeparty::kCakePhotoFile)));

    // The signal is given while the party is covered. Two seconds would be ample for the whole
    // return, so a flag still false shows that no frame of the party ran.
    which_phase_part = 4;
    advance(2);
    EXPECT_FALSE(isPhase9Open) << "the party scene is paused under the room scene";
    director().popScene();
    step();
    EXPECT_TRUE(isPhase9Open);
    advance(1);
    EXPECT_NE(party->decoratedRoom, nullptr);
}

class LighterTest : public PartyTest {
protected:
    /// Candles of the given family and items in slots 1, 2, 3 …, then the party.
    void plantAndReturn(int family, std::initializer_list<int> items) {
        showCategory(family);
        int slot = 1;
        // Items take slots in list order: {5, 6} puts item 5 in slot 1 as candle 1 and item 6 in
        // slot 2 as candle 2.
        for (int i : items) ASSERT_TRUE(plantAt(i, slotPoint(slot++)));
        returnFromRoom();
        ASSERT_NE(party->lighter, nullptr);
    }
    // The finger stays down, so the moves that follow drag the lighter until up() lets it go.
    void takeLighter() { down(centre(party->lighter)); }
};

TEST_F(LighterTest, OneCandlePerMoveInPlantingOrder) {
    plantAndReturn(4, {1, 2, 3});
    // Every wick under the flame at once: the first planted catches first.
    const Vec2 spot = party->plantedCandle(3)->getPosition();
    // With all three candles on one spot, only planting order can decide which catches first.
    for (int k = 1; k <= 2; ++k) party->plantedCandle(k)->setPosition(spot);
    takeLighter();
    EXPECT_EQ(party->lighterState, 1);
    // The finger is held off the wick by (140, -38): a wick at (300, 500) needs the finger at
    // (440, 462).
    move(fingerForWick(wickOf(1)));
    EXPECT_TRUE(party->candleLit[1]);
    EXPECT_FALSE(party->candleLit[2]);
    EXPECT_FALSE(party->candleLit[3]);
    move(fingerForWick(wickOf(1)) + Vec2{1, 0});
    EXPECT_TRUE(party->candleLit[2]);
    EXPECT_FALSE(party->candleLit[3]);
    // Two candles burn by now, but the crackle has been started once.
    EXPECT_EQ(played("Candle Crackle.mp3"), 1);
    move(fingerForWick(wickOf(1)));
    EXPECT_EQ(party->lighterState, 2) << "every candle burns";
    EXPECT_FALSE(party->touchListener->isEnabled());
    advance(1.1f);
    EXPECT_EQ(callsOf(engine::AudioCall::Kind::MusicPause).size(), 1u) << "the lights go out after 1 s";
}

TEST_F(LighterTest, FirstFamilyBurstsByItemAndTheOthersSpark) {
    plantAndReturn(1, {3});
    EXPECT_EQ(phase_7::fireworkFile(1), "firework2.plist");
    takeLighter();
    move(fingerForWick(wickOf(1)));
    ASSERT_TRUE(party->candleLit[1]);
    EXPECT_NE(party->candleFireworks[1], nullptr);
    // The burst replaces the spark, so the spark sprite must stay idle.
    EXPECT_EQ(party->fireworkSprites[1]->getNumberOfRunningActions(), 0);
}

TEST_F(LighterTest, OtherFamiliesSparkAndTheLighterGoesBackOnRelease) {
    // The second candle stays unlit on purpose. With one alone, lighting it would finish the job,
    // and the release could not be seen bringing lighterState back to 0.
    plantAndReturn(2, {5, 6});
    EXPECT_EQ(phase_7::fireworkFile(1), "");
    takeLighter();
    // Read before the lighter moves, so the spark can be compared with the wick's place in the
    // layer's space.
    const Vec2 wick = wickOf(1);
    move(fingerForWick(wick));
    ASSERT_TRUE(party->candleLit[1]);
    EXPECT_EQ(party->candleFireworks[1], nullptr);
    EXPECT_EQ(party->fireworkSprites[1]->getPosition(), party->convertToNodeSpace(wick));
    EXPECT_EQ(party->fireworkSprites[1]->getNumberOfRunningActions(), 1) << "the spark animates for ever";
    move(at({700, 900}));
    EXPECT_FALSE(party->shareButton->isVisible()) << "party buttons hide while the lighter moves";
    up(at({700, 900}));
    EXPECT_EQ(party->lighterState, 0);
    EXPECT_TRUE(party->shareButton->isVisible());
    EXPECT_EQ(party->lighter->getPosition(), at({386, 123}));
    EXPECT_FALSE(party->flame->isVisible());
}

}  // namespace
}  // namespace celebrationtest
