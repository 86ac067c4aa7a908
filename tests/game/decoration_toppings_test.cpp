// The extra toppings: the input lock, copies and their drag, the voices, and the picture.
#include <gtest/gtest.h>

#include "engine/render/sprite.h"
#include "game/decoration/cake_extra_toppings.h"
#include "tests/game/decoration_fixture.h"

namespace decorationtest {
namespace {

using engine::Vec2;
using V = Cake_ExtraToppings;

// Starts the toppings view on a cake picture made here, in the place of the one the icing scene
// would hand over. The picture must be on disk before start<V>(), because the view loads it.
class ToppingsTest : public DecorationTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(DecorationTest::SetUp());
        // The picture the icing scene left: one opaque square on the cake.
        auto layer = engine::Layer::create();
        auto square = engine::Sprite::createWithTexture(engine::Texture::solid(60, 60, {200, 40, 90, 255}));
        square->setPosition(400, 500);
        layer->addChild(square);
        ASSERT_TRUE(capture({square.get()}, cakeparty::kCakePhotoFile));
        // Empties the texture cache, so that the view has to read the picture from the file.
        engine::TextureCache::getInstance().removeAllTextures();
        view = start<V>();
        ASSERT_TRUE(view);
    }
    Vec2 itemAt(int c, int i) const { return centre(view->panel.item(c, i)); }

    V* view = nullptr;
};

TEST_F(ToppingsTest, ToppingTapInsideTheLockIsIgnored) {
    tap(itemAt(1, 1));
    EXPECT_EQ(view->panel.placed, 1);
    advance(0.3f);
    tap(itemAt(1, 1));
    EXPECT_EQ(view->panel.placed, 1) << "accepted inside the 0.6 s lock";
    advance(0.4f);
    // About 0.75 s after the first tap but just over 0.4 s after the ignored one: an ignored tap
    // does not start the lock again.
    tap(itemAt(1, 1));
    EXPECT_EQ(view->panel.placed, 2);
    EXPECT_EQ(view->panel.copy(2)->getTag(), 5002);
}

TEST_F(ToppingsTest, DragFollowsInsideTheAreaOnlyAndVoicesAtMostEvery15Seconds) {
    tap(itemAt(1, 2));
    advance(0.7f);
    engine::Sprite* copy = view->panel.copy(1);
    down(centre(copy));
    ASSERT_TRUE(view->panel.dragging);
    EXPECT_FALSE(view->nextButton->isVisible());
    move(world(view, {300, 500}));
    EXPECT_EQ(copy->getPosition(), Vec2(300, 560));
    move(world(view, {650, 500}));  // right of the area
    EXPECT_EQ(copy->getPosition(), Vec2(300, 560));
    // Five seconds later another move is accepted, yet it is too early for a second voice.
    advance(5.0f);
    move(world(view, {320, 500}));
    up(world(view, {320, 500}));
    EXPECT_EQ(copy->getPosition(), Vec2(320, 560));
    EXPECT_FALSE(view->panel.dragging);
    EXPECT_TRUE(view->nextButton->isVisible());
    // Either of the two phrases may be spoken, so their counts are added and the sum is checked.
    const long voices = played("Make it more creative.mp3") + played("Make it more colorful.mp3");
    EXPECT_EQ(voices, 1);

    // Together with the 5 s above this makes 15.5 s since the first voice, so the next move may
    // speak again.
    advance(10.5f);
    down(centre(copy));
    move(world(view, {330, 500}));
    up(world(view, {330, 500}));
    EXPECT_EQ(played("Make it more creative.mp3") + played("Make it more colorful.mp3"), 2);
}

TEST_F(ToppingsTest, EntryVoiceOncePerGameNotAgainAfterReset) {
    advance(1.1f);
    EXPECT_EQ(played("It's time to decorate the cake.mp3"), 1);
    tap(centre(view->resetButton));
    advance(1.0f);
    ASSERT_TRUE(view->isPopupOpen);
    tap(world(view->popupLayer, view->yesButton->getPosition()));
    advance(1.0f);
    auto* again = dynamic_cast<V*>(director().getRunningScene()->getChildren().front().get());
    ASSERT_TRUE(again);
    ASSERT_NE(again, view);
    // Well past the 1.1 s by which the first view had spoken, so a repeated voice would have been
    // recorded.
    advance(2.0f);
    EXPECT_EQ(played("It's time to decorate the cake.mp3"), 1);
}

TEST_F(ToppingsTest, LeavingWithoutToppingsSavesTheLoadedPictureAgain) {
    const auto before = savedPicture();
    view->Capture_Cake_Photo();
    const auto after = savedPicture();
    ASSERT_FALSE(after.empty());
    // Loading and saving must not change a single byte; otherwise the picture would degrade with
    // each pass.
    EXPECT_EQ(before.rgba, after.rgba);

    tap(itemAt(1, 3));
    view->Capture_Cake_Photo();
    const auto topped = savedPicture();
    const auto box = view->panel.copy(1)->getBoundingBox();
    // Counts pixels whose alpha changed inside the topping's box. Parts lying on the opaque square
    // do not count, so the topping has to show on the transparent ground around it.
    int covered = 0;
    for (float x = box.origin.x; x < box.getMaxX(); ++x)
        for (float y = box.origin.y; y < box.getMaxY(); ++y) covered += pixel(topped, x, y).a != pixel(before, x, y).a;
    EXPECT_GT(covered, 0) << "the topping is not in the picture";
    EXPECT_EQ(pixel(topped, 5, 5).a, 0);
}

}  // namespace
}  // namespace decorationtest
