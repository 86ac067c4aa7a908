// Planting candles: which slot receives a candle, the full cake, the next button's reveal
// and the picture of the cake with its candles.
#include <gtest/gtest.h>

#include "engine/core/director.h"
#include "engine/render/texture.h"
#include "game/decoration/phase_8.h"
#include "tests/game/celebration_fixture.h"

namespace celebrationtest {
namespace {

TEST_F(PartyTest, LowestFreeSlotWinsAndATakenSlotStaysTaken) {
    // Slot 9 is laid over slot 3: a candle let go there meets both.
    party->slotMarkers[9]->setPosition(party->slotMarkers[3]->getPosition());
    // Slot 9 now lies at the same place, so this one point is used for the three candles below.
    const Vec2 spot = slotPoint(3);

    ASSERT_TRUE(plantAt(1, spot));
    EXPECT_EQ(party->lastSlot, 3);
    EXPECT_EQ(party->plantedCandle(1)->getLocalZOrder(), 3) << "a candle stands at the z of its slot";
    // The candle is set 35 above its slot's position, not on it.
    EXPECT_EQ(party->plantedCandle(1)->getPosition(), at(phase_7::slotPosition(3) + Vec2{0, 35}));

    ASSERT_TRUE(plantAt(2, spot));
    EXPECT_EQ(party->lastSlot, 9) << "slot 3 is taken, so the next free slot under the candle receives it";

    EXPECT_FALSE(plantAt(3, spot)) << "both slots are taken for the life of the scene";
    // A marker with scale 0 is how a taken slot looks; both slots must show it.
    EXPECT_EQ(party->slotMarkers[3]->getScaleX(), 0);
    EXPECT_EQ(party->slotMarkers[9]->getScaleX(), 0);
}

TEST_F(PartyTest, TwentySixCandlesFillTheCakeAndAFurtherOneGoesBack) {
    // The five icons are used in turn, (s - 1) % 5 + 1, so slot 6 takes icon 1 again. An icon can
    // be planted more than once.
    for (int s = 1; s <= phase_7::kSlots; ++s) ASSERT_TRUE(plantAt(1 + (s - 1) % 5, slotPoint(s))) << "slot " << s;
    EXPECT_EQ(party->placedCandleCount, 26);

    ASSERT_FALSE(plantAt(2, slotPoint(1)));
    EXPECT_EQ(party->placedCandleCount, 26);
    // Planted candles count from 1, so 27 would be the one just refused.
    EXPECT_EQ(party->plantedCandle(27), nullptr);
    EXPECT_FALSE(party->draggingCandle[1]);
    EXPECT_FALSE(party->draggedCandles[1][2]->isVisible()) << "the held candle goes back to the panel";
    EXPECT_TRUE(party->candlePanel.item(1, 2)->isVisible());
    // Slots count from 1 as well, which is why the loop starts there and ends with kSlots
    // included.
    for (int s = 1; s <= phase_7::kSlots; ++s) {
        EXPECT_EQ(party->slotMarkers[size_t(s)]->getOpacity(), 0) << "markers stop blinking";
        EXPECT_EQ(party->slotMarkers[size_t(s)]->getNumberOfRunningActions(), 0);
    }
}

TEST_F(PartyTest, NextIsHiddenUntilTheFirstCandleAndThenOpensTheRoomOnTop) {
    // The point is taken while the button still has scale 0, and the same point is tapped before
    // and after the first candle, so the button's state makes the difference.
    const Vec2 next = centre(party->nextButton);
    tap(next);
    advance(0.2f);
    EXPECT_EQ(director().getSceneCount(), 1u) << "next has scale 0 before a candle is planted";

    ASSERT_TRUE(plantAt(1, slotPoint(12)));
    EXPECT_GT(party->nextButton->getScaleX(), 0);
    tap(next);
    step();
    // Two scenes mean that the room was put on top and the cake scene waits beneath it with its
    // candles.
    ASSERT_EQ(director().getSceneCount(), 2u);
    EXPECT_STREQ(director().getRunningScene()->getChildren().front()->typeName(), "phase_8");
}

TEST_F(PartyTest, LettingGoAwayFromTheCakeReturnsTheCandle) {
    down(centre(party->candlePanel.item(1, 4)));
    move(at({600, 900}));
    // A separate sprite follows the finger while the candle is held; the icon on the panel shows
    // again after the release.
    EXPECT_TRUE(party->draggedCandles[1][4]->isVisible());
    EXPECT_FALSE(party->nextButton->isVisible()) << "header buttons hide while a candle is held";
    up(at({600, 900}));
    // A release away from the cake uses up no slot, and the buttons hidden during the drag come
    // back.
    EXPECT_EQ(party->placedCandleCount, 0);
    EXPECT_FALSE(party->draggedCandles[1][4]->isVisible());
    EXPECT_TRUE(party->candlePanel.item(1, 4)->isVisible());
    EXPECT_TRUE(party->nextButton->isVisible());
}

TEST_F(PartyTest, CaptureDrawsTheFirstPlantedCandleOnTop) {
    ASSERT_TRUE(plantAt(1, slotPoint(3)));
    ASSERT_TRUE(plantAt(2, slotPoint(4)));
    // Both candles stand on one spot, the first in red, the second in blue.
    auto* first = static_cast<engine::Sprite*>(party->plantedCandle(1));
    auto* second = static_cast<engine::Sprite*>(party->plantedCandle(2));
    first->setTexture(engine::Texture::solid(24, 70, {255, 0, 0, 255}));
    second->setTexture(engine::Texture::solid(24, 70, {0, 0, 255, 255}));
    // With both at one spot, the colour found there tells which candle was drawn last.
    second->setPosition(first->getPosition());

    party->Capture_Cake_Photo();
    const auto img = savedPicture(cakeparty::kCakePhotoFile);
    ASSERT_EQ(img.width, 768);
    // Read at the first candle's position. Red without blue means that the second candle is
    // completely covered.
    const auto c = pixel(img, first->getPositionX(), first->getPositionY());
    EXPECT_EQ(c.r, 255) << "the first candle placed is drawn last";
    EXPECT_EQ(c.b, 0);
    // A point close to the picture's edge, away from the cake.
    EXPECT_EQ(pixel(img, 5, 1019).a, 0) << "what no node covers stays transparent";
}

TEST_F(PartyTest, ACandleVoiceCutsTheEntryVoiceAndWaitsSixSeconds) {
    // Ids tell one playing sound from another. 0 stands for "not found", so the check after the
    // loop guards the comparison with the stopped ids.
    unsigned entry = 0;
    for (const auto& c : callsOf(engine::AudioCall::Kind::Effect))
        if (c.file == "Select your favorite candle.mp3") entry = c.id;
    ASSERT_NE(entry, 0u);
    showCategory(3);
    bool cut = false;
    for (const auto& c : callsOf(engine::AudioCall::Kind::EffectStop)) cut = cut || c.id == entry;
    EXPECT_TRUE(cut) << "the entry voice stops for the candle voice";
    // Either of the two voices may be chosen, so their plays are added together.
    const auto voices = [&] { return played("Candle is must on the cake.mp3") + played("Choose your favorite candle.mp3"); };
    EXPECT_EQ(voices(), 1);
    // No time has passed since the voice before, so this change of category stays silent.
    showCategory(4);
    EXPECT_EQ(voices(), 1) << "no second candle voice within 6 s";
    // Exactly the waiting time; the next category may speak again.
    advance(6);
    showCategory(1);
    EXPECT_EQ(voices(), 2);
}

TEST_F(PartyTest, CategoriesPageTheirIcons) {
    showCategory(2);
    EXPECT_EQ(party->candlePanel.nextArrow->getOpacity(), 255);
    EXPECT_EQ(party->candlePanel.item(1, 1)->getScaleX(), 0) << "the first family's icons leave the strip";
    // Five taps lead from page 1 to page 6. The second after a tap lets the icons finish moving
    // before the arrow is used again.
    for (int page = 2; page <= 6; ++page) {
        tap(centre(party->candlePanel.nextArrow));
        advance(1.0f);
    }
    EXPECT_EQ(party->candlePanel.page, 6);
    // Item 26 stands on the last page and item 25 is already off it, so both the end of the strip
    // and the page's first icon are checked.
    EXPECT_GT(party->candlePanel.item(2, 26)->getScaleX(), 0);
    EXPECT_EQ(party->candlePanel.item(2, 25)->getScaleX(), 0);
    EXPECT_EQ(party->candlePanel.nextArrow->getOpacity(), 150) << "the last page ends the strip";
    // The last icon can be planted like the others once its page is shown.
    ASSERT_TRUE(plantAt(26, slotPoint(1)));
    // Planting from the second family is noted at index 2 of this global, which outlives the
    // scene.
    EXPECT_EQ(var_global_store_main[2], 1);
    EXPECT_EQ(var_global_store[1], 0) << "only the first family records its item for the fireworks";
}

}  // namespace
}  // namespace celebrationtest
