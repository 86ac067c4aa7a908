// The picture-swap and z-order actions, and reading a skeleton animation's length.
#include "engine/core/actions.h"
#include "engine/fx/skeleton/skeleton_node.h"
#include "engine/render/sprite.h"
#include "game/toolkit/animation_duration.h"
#include "game/toolkit/image_change_action.h"
#include "game/toolkit/local_zorder_action.h"
#include "toolkit_fixture.h"

using namespace engine;

namespace {

// Gives each test a sprite showing a 4 x 4 picture and a second picture of 10 x 6, so the content
// size alone tells which one is shown.
class ImageChangeTest : public toolkittest::ToolkitTest {
protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        writePng("old.png", 4, 4);
        writePng("new.png", 10, 6);
        sprite = Sprite::create("old.png");
        scene->addChild(sprite);
        // Makes sure the old picture really loaded; the tests that expect no swap compare against
        // this size.
        ASSERT_EQ(sprite->getContentSize().width, 4);
    }
    bool swapped() const { return sprite->getContentSize().width == 10 && sprite->getContentSize().height == 6; }
    SpritePtr sprite;
};

// The call after the swap records the frame it runs in, which shows that the sequence loses no
// frame between the two actions.
TEST_F(ImageChangeTest, SwapsWhenItEndsAndTheNextActionStartsInThatFrame) {
    uint64_t nextStarted = 0;
    sprite->runAction(Sequence::create(ImageChangeAction::create("new.png", 0.2f),
                                       CallFunc::create([&] { nextStarted = director().getFrameCount(); })));
    const uint64_t first = director().getFrameCount();
    // Stops one frame short of the end, so the next single step pins the swap to the exact frame.
    step(frames(0.2) - 1);
    EXPECT_FALSE(swapped());
    EXPECT_EQ(nextStarted, 0u);
    step();
    EXPECT_TRUE(swapped());
    EXPECT_EQ(nextStarted, first + uint64_t(frames(0.2)));
    // The new picture stays once the one-frame animation is over.
    step(30);
    EXPECT_TRUE(swapped());
    EXPECT_EQ(sprite->textureName(), "new.png");
    EXPECT_EQ(sprite->getNumberOfRunningActions(), 0);
}

// The delays add up to 0.25 + 0.2 = 0.45 s, and the swap must land on the last frame of that sum,
// not a frame late because of the handover between members.
TEST_F(ImageChangeTest, AfterAnEarlierMemberTheSwapStillLandsWithTheEnd) {
    sprite->runAction(Sequence::create(DelayTime::create(0.25f), ImageChangeAction::create("new.png", 0.2f)));
    step(frames(0.45) - 1);
    EXPECT_FALSE(swapped());
    step();
    EXPECT_TRUE(swapped());
}

TEST_F(ImageChangeTest, ZeroDurationSwapsInTheFirstFrame) {
    struct Case {
        const char* how;
        ActionPtr action;
    };
    const Case cases[] = {
        {"alone", ImageChangeAction::create("new.png", 0)},
        {"heading a sequence", Sequence::create(ImageChangeAction::create("new.png", 0), DelayTime::create(1))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        // Both cases share one sprite. Without going back to the old picture, the second case
        // would pass on the first one's swap.
        sprite->stopAllActions();
        sprite->setTexture("old.png");
        sprite->runAction(c.action);
        step();
        EXPECT_TRUE(swapped());
    }
}

TEST_F(ImageChangeTest, StopAllBeforeTheDelayKeepsTheOldPicture) {
    // The delay behind the swap keeps the sequence unfinished, so stopping it interrupts a chain
    // that is still running.
    sprite->runAction(Sequence::create(ImageChangeAction::create("new.png", 0.2f), DelayTime::create(0.1f)));
    step(6);
    sprite->stopAllActions();
    // Runs far past the 0.2 s, so a swap that survived outside the stopped action would show up
    // here.
    step(60);
    EXPECT_FALSE(swapped());
    EXPECT_EQ(sprite->textureName(), "old.png");
}

// With zero duration the swap is tried in the first frame; when the file cannot be found, both the
// size and the texture name must stay.
TEST_F(ImageChangeTest, MissingPictureLeavesTheSpriteAsItWas) {
    sprite->runAction(ImageChangeAction::create("nowhere.png", 0));
    step(10);
    EXPECT_EQ(sprite->getContentSize().width, 4);
    EXPECT_EQ(sprite->textureName(), "old.png");
}

TEST_F(ImageChangeTest, CloneKeepsNameAndDuration) {
    auto a = ImageChangeAction::create("new.png", 0.2f);
    // Held in a variable because copy is a raw pointer into it and would dangle if the clone were
    // a temporary.
    const ActionPtr cloned = a->clone();
    auto* copy = dynamic_cast<ImageChangeAction*>(cloned.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getFileName(), "new.png");
    EXPECT_FLOAT_EQ(copy->getDuration(), 0.2f);
}

using ZOrderTest = toolkittest::ToolkitTest;

// The order must still be 3 one frame before the delay ends and 25 in the frame that ends it, so
// the change takes no frame of its own.
TEST_F(ZOrderTest, SetsTheOrderAtItsPointInTheChain) {
    auto n = Node::create();
    scene->addChild(n, 3);
    n->runAction(Sequence::create(DelayTime::create(0.1f), LocalZOrderAction::create(25)));
    step(frames(0.1) - 1);
    EXPECT_EQ(n->getLocalZOrder(), 3);
    step();
    EXPECT_EQ(n->getLocalZOrder(), 25);

    // The stored value is unsigned and lands as the node's signed order.
    auto back = LocalZOrderAction::create(0xFFFFFFFFu);
    // On this action getFileName() returns the stored order, still unsigned.
    EXPECT_EQ(back->getFileName(), 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(back->getDuration(), 0);
    n->runAction(back);
    step();
    // All 32 bits set read as a signed int give -1.
    EXPECT_EQ(n->getLocalZOrder(), -1);
}

using AnimationDurationTest = toolkittest::ToolkitTest;

// An animation's length is the time of its last key: 1.25 s for Idle, and 0.5 s for Blow although
// that is its only key. Names match by exact case, so "idle" gives 0 just as the unknown and the
// empty name do.
TEST_F(AnimationDurationTest, FirstExactNameGivesItsLengthOthersZero) {
    writeText("girl.json", R"({
      "skeleton": {"spine": "3.8.99"},
      "bones": [{"name": "root"}],
      "slots": [],
      "skins": [{"name": "default", "attachments": {}}],
      "animations": {
        "Idle": {"bones": {"root": {"rotate": [{"time": 0, "angle": 0}, {"time": 1.25, "angle": 10}]}}},
        "Blow": {"bones": {"root": {"translate": [{"time": 0.5, "x": 3, "y": 0}]}}}
      }
    })");
    writeText("girl.atlas", "girl.png\nsize: 4,4\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\n"
                            "dot\n  rotate: false\n  xy: 0, 0\n  size: 4, 4\n  orig: 4, 4\n  offset: 0, 0\n  index: -1\n");
    auto girl = SkeletonNode::createWithFile("girl.json", "girl.atlas");
    // Without this check, a skeleton that failed to load would satisfy the cases that expect 0 for
    // the wrong reason.
    ASSERT_FALSE(girl->isEmpty());
    struct Case {
        const char* name;
        float seconds;
    };
    for (const Case& c : {Case{"Idle", 1.25f}, Case{"Blow", 0.5f}, Case{"idle", 0}, Case{"Dance", 0}, Case{"", 0}}) {
        SCOPED_TRACE(c.name);
        EXPECT_FLOAT_EQ(GetAnimationDuration(girl.get(), c.name), c.seconds);
    }
    // A node whose files do not exist and a null node both give 0, so callers get a plain length
    // without checking first.
    EXPECT_FLOAT_EQ(GetAnimationDuration(SkeletonNode::createWithFile("none.json", "none.atlas").get(), "Idle"), 0);
    EXPECT_FLOAT_EQ(GetAnimationDuration(nullptr, "Idle"), 0);
}

}  // namespace
