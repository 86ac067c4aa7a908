// Tracks: setting, queueing with delays, holding the last pose, track priority, slot colour.
#include <gtest/gtest.h>

#include <memory>

#include "engine/fx/skeleton/animation_state.h"
#include "engine/fx/skeleton/skeleton.h"
#include "skeleton_fixture.h"

using namespace engine;

namespace {

// Plays tracks without a node, a scene or drawing. The animation state and the skeleton are built
// on the same parsed data: run() moves the tracks forward in time and then writes their values
// into the skeleton, where the tests read bones and slots. Calling update() on the state directly
// moves time but leaves the pose as it was, which is enough for tests that look at the current
// entry alone.
class SkeletonState : public ::testing::Test {
protected:
    void SetUp() override {
        auto parsed = parseSkeletonJson(skeleton_fixture::skeletonJson(skeleton_fixture::Encoding::V38));
        // A failed assertion leaves SetUp here, before the empty result would be dereferenced.
        ASSERT_TRUE(parsed);
        data = std::make_shared<const SkeletonData>(std::move(*parsed));
        sk = std::make_unique<Skeleton>(data);
        state = std::make_unique<AnimationState>(*data);
    }
    /// Advances in 1/60 s frames, as the game does, then poses the skeleton.
    void run(float seconds) {
        // The half rounds to the nearest frame. 0.7f * 60 may land just under 42, and plain
        // truncation would then lose a frame.
        for (int i = 0, n = static_cast<int>(seconds * 60 + 0.5f); i < n; ++i) state->update(1.f / 60);
        // The pose is written once, at the final time, so poses in between are not seen by the
        // skeleton.
        state->apply(*sk);
    }
    float armRotation() { return sk->findBone("arm")->rotation; }
    float rootY() { return sk->findBone("root")->y; }
    const char* current(int track) {
        const TrackEntry* e = state->getCurrent(track);
        // An empty track gives "", so that a string comparison fails with a readable message
        // instead of meeting a null pointer.
        return e ? e->animation->name.c_str() : "";
    }

    // Declared first and therefore destroyed last, after the state that was built from a reference
    // to it.
    std::shared_ptr<const SkeletonData> data;
    std::unique_ptr<Skeleton> sk;
    std::unique_ptr<AnimationState> state;
};

}  // namespace

TEST_F(SkeletonState, UnknownNameGivesNullAndLeavesTheTrack) {
    ASSERT_TRUE(state->setAnimation(0, "wave", false));
    EXPECT_EQ(state->setAnimation(0, "Nope", false), nullptr);
    EXPECT_EQ(state->addAnimation(0, "", false, 0), nullptr);
    EXPECT_EQ(state->setAnimation(-1, "wave", false), nullptr);
    // A far too high track number is refused just like a negative one.
    EXPECT_EQ(state->setAnimation(1 << 30, "wave", false), nullptr);
    // Four refused calls later the first entry is still in place.
    EXPECT_STREQ(current(0), "wave");
}

TEST_F(SkeletonState, QueuedAnimationStartsWhenThePreviousEnds) {
    // jump lasts 0.75 s; wave is queued after it and takes over with the time left over.
    state->setAnimation(0, "jump", false);
    state->addAnimation(0, "wave", false, 0);
    run(0.5f);
    EXPECT_STREQ(current(0), "jump");
    run(0.5f);  // t = 1.0: wave has played 0.25 s
    EXPECT_STREQ(current(0), "wave");
    // One second has passed and jump took 0.75 of it; the rest goes to wave instead of being lost
    // at the change.
    EXPECT_NEAR(state->getCurrent(0)->trackTime, 0.25f, 1e-4f);
    // The arm turns from 0 to 90 during wave's first second, so 0.25 s gives 22.5.
    EXPECT_NEAR(armRotation(), 22.5f, 1e-2f);
}

TEST_F(SkeletonState, QueueDelays) {
    struct Case {
        float delay;
        float starts;  // seconds after jump starts
    };
    // delay <= 0: from the end of the previous entry (0.75 s); > 0: from its start.
    const Case cases[] = {{0, 0.75f}, {-0.25f, 0.5f}, {0.25f, 0.25f}, {1.5f, 1.5f}, {-5, 0}};
    for (const Case& c : cases) {
        // Without this the entries of the case before would still be on the track and shift the
        // start.
        state->clearTracks();
        state->setAnimation(0, "jump", false);
        const TrackEntry* queued = state->addAnimation(0, "wave", false, c.delay);
        ASSERT_TRUE(queued);
        // The entry holds the delay already worked out from the start of jump: -0.25 becomes 0.75
        // - 0.25 = 0.5, and -5 would be -4.25, so it is held at 0.
        EXPECT_NEAR(queued->delay, c.starts, 1e-5f) << c.delay;
        if (c.starts > 0) {
            // Stops 0.01 s before the change; the update after it steps 0.02 s and so ends 0.01 s
            // past it. A case that starts at 0 has no time before the change to look at.
            state->update(c.starts - 0.01f);
            EXPECT_STREQ(current(0), "jump") << c.delay;
        }
        state->update(c.starts > 0 ? 0.02f : 0.01f);
        EXPECT_STREQ(current(0), "wave") << c.delay;
    }
}

TEST_F(SkeletonState, ChainOfQueuedEntriesPlaysInOrder) {
    // As the game queues a gesture several times after clearing the tracks.
    state->clearTracks();
    // The first call meets an empty track and starts at once; the other two wait for the entry
    // before them.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(state->addAnimation(1, "jump", false, 0));
    run(0.7f);
    EXPECT_STREQ(current(1), "jump");
    EXPECT_NEAR(state->getCurrent(1)->trackTime, 0.7f, 1e-3f);
    run(0.1f);
    // 0.8 s in total less the 0.75 s of the first entry leaves 0.05 s for the second.
    EXPECT_NEAR(state->getCurrent(1)->trackTime, 0.05f, 1e-3f);
    // Total 2.3 s, a little past the 3 * 0.75 s of the three entries.
    run(1.5f);  // third one, finished at 2.25 s and held
    EXPECT_TRUE(state->getCurrent(1)->isComplete());
    EXPECT_FLOAT_EQ(rootY(), 50);
}

TEST_F(SkeletonState, AddOnEmptyTrackWithDelayWaitsBeforeStarting) {
    state->addAnimation(0, "jump", false, 0.5f);
    run(0.25f);
    EXPECT_FLOAT_EQ(rootY(), 0);
    // The entry is already the current one while it waits, but its own time stands still and it
    // does not pose the root.
    EXPECT_FLOAT_EQ(state->getCurrent(0)->trackTime, 0);
    run(0.5f);  // 0.25 s into jump
    EXPECT_NEAR(rootY(), 25, 0.1f);
}

TEST_F(SkeletonState, NonLoopingHoldsLastPoseLoopingWraps) {
    state->setAnimation(0, "wave", false);
    run(10);
    EXPECT_TRUE(state->getCurrent(0)->isComplete());
    EXPECT_NEAR(armRotation(), 90, 1e-3f);
    // Translate keys are offsets from the setup pose: 10 from the bone plus 20 from the last key.
    EXPECT_NEAR(sk->findBone("arm")->x, 30, 1e-3f);

    state->setAnimation(0, "wave", true);
    run(3.5f);
    EXPECT_FALSE(state->getCurrent(0)->isComplete());
    // 3.5 s in a loop of 3 s is 0.5 s into the second round, half way from 0 to 90.
    EXPECT_NEAR(armRotation(), 45, 0.01f);
}

TEST_F(SkeletonState, HigherTrackWinsWhereBothKey) {
    state->setAnimation(0, "wave", true);
    state->setAnimation(1, "jump", true);
    run(0.5f);
    EXPECT_FLOAT_EQ(armRotation(), -30);                     // both key it: track 1
    // A higher track hides just what it keys itself. The arm's x still follows wave: 10 + 20 * 0.5
    // / 2 = 15.
    EXPECT_NEAR(sk->findBone("arm")->x, 15, 0.01f);          // only wave keys translate
    // Wave went on counting underneath, so it continues from 0.5 s and does not start over.
    state->clearTrack(1);
    run(0.5f);
    EXPECT_NEAR(armRotation(), 90, 0.01f);                   // wave alone, t = 1
}

TEST_F(SkeletonState, ReplacingResetsWhatTheOldAnimationKeyedClearingKeepsThePose) {
    state->setAnimation(0, "jump", false);
    run(1);
    EXPECT_FLOAT_EQ(rootY(), 50);
    EXPECT_EQ(sk->findSlot("hand")->getAttachment(), "hand2");
    state->clearTracks();
    run(0.5f);
    // With no entries left, applying the state writes nothing, and the last pose of jump remains.
    EXPECT_FLOAT_EQ(rootY(), 50);

    state->setAnimation(0, "jump", false);
    run(1);
    state->setAnimation(0, "wave", false);  // wave does not key the root or the attachment
    run(0.5f);
    // Replacing an entry differs from clearing it: what jump had changed goes back to setup before
    // wave poses the skeleton, or the root would stay at 50.
    EXPECT_FLOAT_EQ(rootY(), 0);
    EXPECT_EQ(sk->findSlot("hand")->getAttachment(), "hand");
}

TEST_F(SkeletonState, SlotColourFromTimelineAndFromCode) {
    Slot* body = sk->findSlot("body");
    Slot* hand = sk->findSlot("hand");
    ASSERT_TRUE(body && hand);
    EXPECT_EQ(sk->findSlot("6 (2)"), nullptr);
    body->setColor(1, 1, 1, 0);  // hidden by code; no animation keys the body
    state->setAnimation(0, "wave", false);
    run(1);
    EXPECT_FLOAT_EQ(body->getColor().a, 0);
    // White to transparent takes 2 s, so after 1 s the alpha is half.
    EXPECT_NEAR(hand->getColor().a, 0.5f, 1e-3f);
    sk->setSlotsToSetupPose();
    EXPECT_FLOAT_EQ(body->getColor().a, 1);
    // The setup colour is ff8000ff, and hex 80 is 128. Values set from code and values left by a
    // timeline are both put back.
    EXPECT_FLOAT_EQ(hand->getColor().g, 128.f / 255.f);
}

TEST_F(SkeletonState, AttachmentKeysSwapWhatASlotShows) {
    state->setAnimation(0, "jump", false);
    run(0.2f);
    EXPECT_EQ(sk->findSlot("hand")->getAttachment(), "hand");
    // The key is at 0.25 s, between the 0.2 s above and the 0.3 s reached here; an attachment
    // changes at its key with no blending.
    run(0.1f);
    EXPECT_EQ(sk->findSlot("hand")->getAttachment(), "hand2");
    // Slots are numbered in file order from 0, so 1 is the hand. The width of 6 tells hand2 from
    // the 8 wide first picture.
    const AttachmentData* shown = sk->getAttachment(1);
    ASSERT_TRUE(shown);
    EXPECT_FLOAT_EQ(shown->width, 6);
    sk->findSlot("hand")->setAttachment("no such");
    EXPECT_EQ(sk->getAttachment(1), nullptr);
}
