// The item panel: paging and arrows, categories, copies and their drag.
#include <gtest/gtest.h>

#include "engine/render/sprite.h"
#include "game/toolkit/item_panel_rows.h"
#include "tests/game/decoration_fixture.h"

namespace decorationtest {
namespace {

using cakeparty::ItemPanel;
using cakeparty::kArrowDead;
using cakeparty::kArrowLive;

// Drives an ItemPanel directly on a bare layer, without a scene's touch handling. A test calls
// build() first, since the arrows and items the helpers use come from it.
class PanelTest : public DecorationTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(DecorationTest::SetUp());
        runBareLayer();
    }
    void build(const cakeparty::ItemPanelDef& def) {
        // An empty sprite that serves as the panel's lock. The fixture keeps it in a member
        // declared before the panel, so it is destroyed after the panel.
        lock = engine::Sprite::create();
        layer->addChild(lock);
        panel.build(layer.get(), def, lock.get());
    }
    /// Taps an arrow and lets its effect and the lock run out.
    ItemPanel::ArrowHit tapArrow(engine::Sprite* arrow) {
        // The hit is taken before time moves on, so the caller gets the answer to the tap itself,
        // while the page is checked after the effects have ended.
        const auto hit = panel.tapArrow(centre(arrow));
        advance(1.0f);
        return hit;
    }
    /// Item numbers of category c shown at full scale.
    std::vector<int> shown(int c) const {
        // Visibility on a page is read from the scale: an item that is still growing or shrinking,
        // or belongs to another page, stays under 0.99 and is left out.
        std::vector<int> out;
        for (int i = 1; i <= panel.itemCount(c); ++i)
            if (panel.item(c, i)->getScaleX() > 0.99f) out.push_back(i);
        return out;
    }

    engine::SpritePtr lock;
    ItemPanel panel;
};

TEST_F(PanelTest, PagingThroughThreePagesSetsTheArrows) {
    build(cakeparty::kExtraToppingsPanel);
    EXPECT_EQ(panel.prevArrow->getOpacity(), kArrowDead);
    EXPECT_EQ(panel.nextArrow->getOpacity(), kArrowLive);
    EXPECT_EQ(tapArrow(panel.prevArrow), ItemPanel::ArrowHit::None) << "a dead arrow reacted";

    // The arrow is a pointer to member, so the table names an arrow without needing the panel;
    // panel.*s.arrow then picks the sprite.
    struct Step {
        engine::Sprite* ItemPanel::*arrow;
        int page;
        uint8_t prev, next;
        std::vector<int> items;
    };
    const Step steps[] = {
        {&ItemPanel::nextArrow, 2, kArrowLive, kArrowLive, {6, 7, 8, 9, 10}},
        {&ItemPanel::nextArrow, 3, kArrowLive, kArrowDead, {11, 12, 13, 14, 15}},
        {&ItemPanel::prevArrow, 2, kArrowLive, kArrowLive, {6, 7, 8, 9, 10}},
        {&ItemPanel::prevArrow, 1, kArrowDead, kArrowLive, {1, 2, 3, 4, 5}},
    };
    for (const auto& s : steps) {
        EXPECT_NE(tapArrow(panel.*s.arrow), ItemPanel::ArrowHit::None);
        EXPECT_EQ(panel.page, s.page);
        EXPECT_EQ(panel.prevArrow->getOpacity(), s.prev) << "page " << s.page;
        EXPECT_EQ(panel.nextArrow->getOpacity(), s.next) << "page " << s.page;
        EXPECT_EQ(shown(1), s.items) << "page " << s.page;
    }
    EXPECT_EQ(panel.page, 1);
    // Four accepted taps walk the pages 2, 3, 2, 1. The tap on the dead arrow at the start must
    // not have added a fifth click.
    EXPECT_EQ(played("Other button.mp3"), 4);
}

TEST_F(PanelTest, ShortCategoryEndsWithThreeItemsAndSinglePageHasBothArrowsDead) {
    build(cakeparty::kExtraToppingsPanel);
    panel.chooseCategory(3);
    advance(0.5f);
    EXPECT_EQ(shown(3), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_TRUE(shown(1).empty()) << "the old category stayed";
    tapArrow(panel.nextArrow);
    tapArrow(panel.nextArrow);
    // With five items a page, the 13 items of category 3 split into 1 to 5, 6 to 10 and 11 to 13,
    // so the last page is short.
    EXPECT_EQ(shown(3), (std::vector<int>{11, 12, 13}));
    EXPECT_EQ(panel.nextArrow->getOpacity(), kArrowDead);
    // Item 11 is the first of its page and takes the place item 1 has on page 1.
    EXPECT_EQ(panel.item(3, 11)->getPosition(), panel.item(3, 1)->getPosition());

    cakeparty::ItemPanelDef single = cakeparty::kExtraToppingsPanel;
    // Five items fill exactly one page, the edge case where a second, empty page must not be
    // offered. The definition is a copy, so the shared constant keeps its values.
    single.categories[0].items = 5;
    ItemPanel one;
    one.build(layer.get(), single);
    EXPECT_EQ(one.prevArrow->getOpacity(), kArrowDead);
    EXPECT_EQ(one.nextArrow->getOpacity(), kArrowDead);
}

TEST_F(PanelTest, CopiesAreTaggedInOrderAndTheNewestIsDraggedFirst) {
    build(cakeparty::kExtraToppingsPanel);
    auto button = engine::Sprite::create("common_next.png");
    layer->addChild(button);
    panel.headerButtons = {button.get()};
    EXPECT_EQ(panel.Create_Multiple_Sprite(), nullptr) << "a copy without a chosen item";
    // Category 1, item 2 is now chosen; each following call makes another copy of that same item.
    panel.selected[1] = 2;
    auto* first = panel.Create_Multiple_Sprite();
    auto* second = panel.Create_Multiple_Sprite();
    ASSERT_TRUE(first && second);
    // A tag is 5000 plus the copy's number in order of creation, counted from 1.
    EXPECT_EQ(first->getTag(), 5001);
    EXPECT_EQ(second->getTag(), 5002);
    EXPECT_EQ(first->getTexture(), panel.useTemplate(1, 2)->getTexture());
    for (auto* c : {first, second}) {
        EXPECT_GE(c->getPositionX(), 197);
        EXPECT_LE(c->getPositionX(), 622);
        EXPECT_GE(c->getPositionY(), 422);
        EXPECT_LE(c->getPositionY(), 696);
    }
    // Both copies now lie exactly on each other, so the touch hits both and the panel has to pick
    // one.
    second->setPosition(first->getPosition());

    ASSERT_TRUE(panel.beginDrag(centre(first)));
    EXPECT_EQ(panel.dragged, 2) << "the copy on top is the newest";
    EXPECT_FALSE(button->isVisible());
    EXPECT_FALSE(panel.beginDrag(centre(first))) << "a second drag started";

    panel.dragTo({400, 500});
    // The copy hangs 60 above the finger: a finger at y 500 gives y 560.
    EXPECT_EQ(second->getPosition(), engine::Vec2(400, 560));
    EXPECT_EQ(second->getLocalZOrder(), 15);
    panel.dragTo({100, 500});  // left of the drag area
    // A finger outside the area is ignored as a whole: the copy keeps its last accepted place and
    // is not clamped to the edge.
    EXPECT_EQ(second->getPosition(), engine::Vec2(400, 560));
    panel.dragTo({400, 298});  // just under the area's floor, 358 - 60
    EXPECT_EQ(second->getPosition(), engine::Vec2(400, 560));

    EXPECT_TRUE(panel.endDrag());
    // The raised order 15 lasts for the drag; letting go puts the copy back at 7 and shows the
    // header buttons again.
    EXPECT_EQ(second->getLocalZOrder(), 7);
    EXPECT_TRUE(button->isVisible());
    // Dragging the second copy to the front must not reorder the list, which stays in order of
    // creation.
    EXPECT_EQ(panel.copies(), (std::vector<engine::Node*>{first, second}));
}

}  // namespace
}  // namespace decorationtest
