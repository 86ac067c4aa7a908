// The room scene: choosing a door, the decoration parts, what each part shows and saves,
// and the reset of a later part.
#include <gtest/gtest.h>

#include "engine/core/director.h"
#include "engine/core/transition.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "game/app/globals.h"
#include "game/decoration/phase_8.h"
#include "tests/game/decoration_fixture.h"

namespace decorationtest {
namespace {

using engine::Vec2;

// Starts the room scene in the state the globals describe: which_phase_part picks the part and
// is_door_open picks between door choice and decorating. Helpers therefore set both before the
// scene is made. Pointers to a room belong to one scene, so a test fetches a new one through
// room() after every change of scene.
class RoomTest : public DecorationTest {
protected:
    /// The running room scene, after `seconds` of it.
    phase_8* room(float seconds = 0) {
        advance(seconds);
        auto* s = director().getRunningScene();
        // While a fade runs, the running scene is the transition, so the view is looked up in the
        // scene coming in.
        if (auto* t = dynamic_cast<engine::TransitionScene*>(s)) s = t->getInScene();
        // The view is the scene's first child. Another kind of view gives null, which the tests
        // check before going on.
        return s && !s->getChildren().empty() ? dynamic_cast<phase_8*>(s->getChildren().front().get()) : nullptr;
    }
    /// Starts part `part` with the room already chosen; waits out its 2.5 s lock.
    phase_8* startPart(int part) {
        which_phase_part = part;
        is_door_open = false;
        auto* r = start<phase_8>();
        advance(2.6f);
        return r;
    }
    /// Part `part` pushed over a plain scene that stands in for the party; its lock waited out.
    phase_8* pushPart(int part) {
        which_phase_part = part;
        is_door_open = false;
        // The plain scene lies at the bottom of the stack, so that a pop from the room has a scene
        // to return to.
        run(engine::Scene::create());
        director().pushScene(cakeparty::makeScene<phase_8>());
        step();
        return room(2.6f);
    }
    /// Taps item i of the column and waits out its lock; returns the new copy.
    engine::Sprite* dropItem(phase_8* r, int i) {
        tap(centre(r->itemPanel.item(1, i)));
        advance(0.7f);
        // placed is the number of the newest copy, so it also serves as the index to fetch it.
        return r->itemPanel.copy(r->itemPanel.placed);
    }
    void tapDoor(phase_8* r, int n) { tap(centre(r->doorOutsides[size_t(n)])); }
    /// Writes a one-colour room picture where the scenes read it.
    void writeRoomPicture(engine::Color4B c) {
        auto layer = engine::Layer::create();
        auto s = engine::Sprite::createWithTexture(engine::Texture::solid(100, 100, c));
        // The centre of the 768 by 1024 picture. The layer is not part of a running scene; it just
        // holds the sprite for the capture.
        s->setPosition(384, 512);
        layer->addChild(s);
        ASSERT_TRUE(capture({s.get()}, cakeparty::kRoomPhotoFile));
    }
};

TEST_F(RoomTest, NextWaitsForADoorAndAnotherDoorMovesTheChoice) {
    auto* r = start<phase_8>();
    ASSERT_TRUE(is_door_open);
    advance(2.6f);  // the doors have dropped in and unfolded
    tap(centre(r->nextButton));
    advance(0.5f);
    EXPECT_TRUE(is_door_open) << "next has scale 0 before a door is opened";

    tapDoor(r, 1);
    EXPECT_EQ(whichBg, 1);
    // Opacity 254 marks the opened door and 255 a closed one. The opened door is hidden as well,
    // so the difference of one is not seen.
    EXPECT_EQ(r->doorOutsides[1]->getOpacity(), 254);
    EXPECT_FALSE(r->doorOutsides[1]->isVisible());
    tapDoor(r, 2);
    EXPECT_EQ(whichBg, 1) << "no other door within a second";
    advance(1.0f);
    // The second is over, so this tap is accepted by time; tapping the door that is already open
    // must still leave the choice as it is.
    tapDoor(r, 1);
    EXPECT_EQ(whichBg, 1);
    tapDoor(r, 2);
    EXPECT_EQ(whichBg, 2) << "the choice moves";
    EXPECT_EQ(r->doorOutsides[1]->getOpacity(), 255) << "the first door is free again";
    EXPECT_TRUE(r->doorOutsides[1]->isVisible());
    EXPECT_EQ(r->doorOutsides[2]->getOpacity(), 254);
    EXPECT_EQ(r->background->textureName(), "p8_BV_bg1.png") << "the room changes only when confirmed";

    advance(0.5f);
    tap(centre(r->nextButton));
    EXPECT_FALSE(is_door_open);
    EXPECT_EQ(r->background->textureName(), "p8_BV_bg2.png");
    EXPECT_EQ(which_phase_part, 1) << "confirming the room starts part 1 in the same scene";
    advance(2);
    EXPECT_NE(dropItem(r, 1), nullptr) << "part 1 decorates";
}

TEST_F(RoomTest, AccessoriesFollowTheFingerOnlyNearTheCeiling) {
    auto* r = startPart(2);
    auto* copy = dropItem(r, 1);
    ASSERT_NE(copy, nullptr);
    EXPECT_GE(copy->getPositionY(), 870);
    down(centre(copy));
    ASSERT_TRUE(r->itemPanel.dragging);
    move({400, 950});
    // The copy hangs 60 above the finger, so y 950 gives 1010.
    EXPECT_EQ(copy->getPosition(), (Vec2{400, 1010}));
    move({300, 800});
    // The whole move is dropped, x included: the copy does not slide to x 300 along the limit.
    EXPECT_EQ(copy->getPosition(), (Vec2{400, 1010})) << "below y 900 the copy stays put";
    up({300, 800});
    EXPECT_FALSE(r->itemPanel.dragging);
}

TEST_F(RoomTest, PartOneNeverShowsAnOldRoomPicture) {
    writeRoomPicture({255, 0, 0, 255});
    auto* first = startPart(1);
    EXPECT_EQ(first->earlierDecoration->getContentSize().width, 0);
    auto* second = startPart(2);
    // Part 2 loads the very file part 1 ignored, which proves that the picture was there to be
    // shown in the first place.
    EXPECT_EQ(second->earlierDecoration->getContentSize().width, 768);
}

TEST_F(RoomTest, EachPartSavesWhatCameBeforeAndAResetKeepsIt) {
    auto* r = startPart(1);
    auto* balloon = dropItem(r, 2);
    ASSERT_NE(balloon, nullptr);
    // An opaque square replaces the artwork, so the pixel at the copy's centre is sure to be
    // filled whatever the balloon looks like.
    balloon->setTexture(engine::Texture::solid(40, 40, {255, 0, 0, 255}));
    // The place is copied now because the balloon goes away with its scene, while the spot is
    // needed again for the picture of part 2.
    const Vec2 spot = balloon->getPosition();
    tap(centre(r->nextButton));
    EXPECT_EQ(which_phase_part, 2);
    const auto part1 = savedPicture(cakeparty::kRoomPhotoFile);
    ASSERT_EQ(part1.width, 768);
    EXPECT_GT(pixel(part1, spot.x, spot.y).a, 0) << "the balloon is in the room picture";

    r = room(3.2f);  // the 0.5 s fade and the new part's lock
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->part, 2);
    tap(centre(r->resetButton));
    advance(1.0f);
    tap(centre(r->yesButton));
    // The reset has built a new scene, so the old pointer must not be used any longer.
    r = room(2.7f);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(which_phase_part, 2) << "a reset starts the same part again";
    ASSERT_EQ(r->earlierDecoration->getContentSize().width, 768) << "part 1's decoration stays";

    auto* hanging = dropItem(r, 1);
    ASSERT_NE(hanging, nullptr);
    hanging->setTexture(engine::Texture::solid(40, 40, {0, 0, 255, 255}));
    tap(centre(r->nextButton));
    const auto part2 = savedPicture(cakeparty::kRoomPhotoFile);
    // Part 1's balloon is no longer a node here. It reaches this picture through
    // earlierDecoration, which the save draws along with the new copies.
    EXPECT_GT(pixel(part2, spot.x, spot.y).a, 0) << "the next picture redraws the earlier parts";
    EXPECT_GT(pixel(part2, hanging->getPositionX(), hanging->getPositionY()).a, 0);
}

TEST_F(RoomTest, TheThirdPartPopsBackToTheParty) {
    auto* r = pushPart(3);
    ASSERT_NE(r, nullptr);
    // Makes sure there is a scene to pop; with a single scene the count of 1 below would prove
    // nothing.
    ASSERT_EQ(director().getSceneCount(), 2u);
    tap(centre(r->nextButton));
    step();
    EXPECT_EQ(which_phase_part, 4);
    EXPECT_EQ(director().getSceneCount(), 1u);
}

TEST_F(RoomTest, GoingHomeLeavesNoPartyUnderneath) {
    auto* r = pushPart(2);
    ASSERT_NE(r, nullptr);
    tap(centre(r->homeButton));
    advance(1.0f);
    tap(centre(r->yesButton));
    advance(2.0f);
    // The room was pushed over another scene. Replacing just the top one would leave two on the
    // stack, so a count of 1 shows that the lower one went too.
    EXPECT_EQ(director().getSceneCount(), 1u);
    EXPECT_STREQ(director().getRunningScene()->getChildren().front()->typeName(), "MainScreen");
}

}  // namespace
}  // namespace decorationtest
