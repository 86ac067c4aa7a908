// The sound conventions: tap sounds, the music and effects switches, and the sound action
// that cuts its effect when it stops.
#include "engine/core/actions.h"
#include "game/toolkit/sound.h"
#include "game/toolkit/sound_action.h"
#include "toolkit_fixture.h"

using namespace engine;
using Kind = engine::AudioCall::Kind;

namespace {

// Checks the sound helpers through the audio record, which lists the calls made and tells which
// effects are still playing. The switch tests flip the music and effects flags and read the
// volumes that follow from them. The action tests run a sound action on a node, step to the frame
// before its end and then over it, and compare the id that was started with the one that was
// stopped. A sound action has to stop its effect however it ends: by time, by an explicit stop or
// with its node.
class SoundTest : public toolkittest::ToolkitTest {
protected:
    NodePtr addNode() {
        auto n = Node::create();
        scene->addChild(n);
        return n;
    }
};

// The record keeps the order of the calls, so index 0 belongs to TapSound() and index 1 to
// TapButtonSound().
TEST_F(SoundTest, TapSoundsPlayOnceWithTheConventionalSettings) {
    TapSound();
    TapButtonSound();
    const auto played = callsOf(Kind::Effect);
    ASSERT_EQ(played.size(), 2u);
    EXPECT_EQ(played[0].file, "Other button.mp3");
    EXPECT_EQ(played[1].file, "Tap Button.mp3");
    for (const auto& c : played) {
        EXPECT_FALSE(c.loop);
        EXPECT_FLOAT_EQ(c.pitch, 1.0f);
        EXPECT_FLOAT_EQ(c.pan, 0.0f);
        EXPECT_FLOAT_EQ(c.gain, 1.0f);
    }
}

TEST_F(SoundTest, SwitchesFlipAndWorkThroughTheVolumes) {
    // The return value is the new state of the switch, not the old one. Music comes back at 0.05
    // and effects at 1.0, so the two switches do not share an "on" volume.
    EXPECT_EQ(cakeparty::toggleMusic(), 0);
    EXPECT_FLOAT_EQ(audio().getBackgroundMusicVolume(), 0.0f);
    EXPECT_EQ(cakeparty::toggleMusic(), 1);
    EXPECT_FLOAT_EQ(audio().getBackgroundMusicVolume(), 0.05f);

    EXPECT_EQ(cakeparty::toggleEffects(), 0);
    EXPECT_FLOAT_EQ(audio().getEffectsVolume(), 0.0f);
    // Effects still start while switched off; they are only silent.
    TapSound();
    EXPECT_EQ(audio().effectsPlayed(), std::vector<std::string>{"Other button.mp3"});
    EXPECT_EQ(cakeparty::toggleEffects(), 1);
    EXPECT_FLOAT_EQ(audio().getEffectsVolume(), 1.0f);

    // Anything but 1 counts as off and flips to on.
    music = 7;
    EXPECT_EQ(cakeparty::toggleMusic(), 1);
    EXPECT_FLOAT_EQ(audio().getBackgroundMusicVolume(), 0.05f);
}

TEST_F(SoundTest, NewTrackKeepsTheVolumeWhileMusicIsOff) {
    cakeparty::toggleMusic();  // off: volume 0
    // Drops the volume call made by switching off, so that the empty list below speaks for
    // startBackgroundMusic() alone.
    audio().clearCalls();
    cakeparty::startBackgroundMusic("Level Screen.mp3");
    EXPECT_EQ(audio().currentMusic(), "Level Screen.mp3");
    EXPECT_TRUE(callsOf(Kind::MusicVolume).empty());
    EXPECT_FLOAT_EQ(audio().getBackgroundMusicVolume(), 0.0f);

    cakeparty::toggleMusic();
    cakeparty::startBackgroundMusic("Main Screen.mp3");
    // back() on an empty list is undefined, so the test stops here if no track was started.
    ASSERT_FALSE(callsOf(Kind::Music).empty());
    EXPECT_TRUE(callsOf(Kind::Music).back().loop);
    EXPECT_FLOAT_EQ(audio().getBackgroundMusicVolume(), 0.05f);
}

TEST_F(SoundTest, EffectIsCutWhenTheDurationHasPassed) {
    auto n = addNode();
    n->runAction(SoundAction::create("Two seconds.mp3", 0.42f, false));
    // Read before any step: an action run directly on a node starts its effect inside runAction(),
    // unlike a member of a sequence.
    const auto started = callsOf(Kind::Effect);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].file, "Two seconds.mp3");
    EXPECT_FALSE(started[0].loop);
    EXPECT_FLOAT_EQ(started[0].gain, 1.0f);

    step(frames(0.42) - 1);
    EXPECT_TRUE(audio().isEffectPlaying(started[0].id));
    EXPECT_TRUE(callsOf(Kind::EffectStop).empty());
    step();
    const auto stops = callsOf(Kind::EffectStop);
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_EQ(stops[0].id, started[0].id);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0);
    // Thirty more frames make sure that the finished action does not stop the effect a second
    // time.
    step(30);
    EXPECT_EQ(callsOf(Kind::EffectStop).size(), 1u);
}

// With looping on, the duration alone decides when the sound ends, so it must still play on the
// last frame before 2.5 s.
TEST_F(SoundTest, LoopingEffectLastsTheWholeDuration) {
    auto n = addNode();
    auto a = SoundAction::create("Short.mp3", 2.5f, true);
    n->runAction(a);
    ASSERT_EQ(callsOf(Kind::Effect).size(), 1u);
    EXPECT_TRUE(callsOf(Kind::Effect)[0].loop);
    EXPECT_EQ(a->getIDD(), 1);
    step(frames(2.5) - 1);
    EXPECT_TRUE(audio().isEffectPlaying(a->getID()));
    step();
    EXPECT_FALSE(audio().isEffectPlaying(a->getID()));
}

TEST_F(SoundTest, SequenceCutsTheSoundWhenItMovesOn) {
    auto n = addNode();
    n->runAction(Sequence::create(SoundAction::create("Whoosh.mp3", 0.42f, false), MoveBy::create(0.5f, {100, 0})));
    // A member starts when the sequence reaches it, in the first frame.
    EXPECT_TRUE(callsOf(Kind::Effect).empty());
    step();
    ASSERT_EQ(callsOf(Kind::Effect).size(), 1u);
    const unsigned id = callsOf(Kind::Effect)[0].id;
    // One frame has been used to start the sequence, so two are taken off to stand on the last
    // frame of the sound.
    step(frames(0.42) - 2);
    EXPECT_TRUE(audio().isEffectPlaying(id));
    EXPECT_FLOAT_EQ(n->getPositionX(), 0);
    // The frame that ends the sound also begins the move: the effect is cut and the node has
    // already left 0, with no idle frame between them.
    step();
    EXPECT_FALSE(audio().isEffectPlaying(id));
    EXPECT_GT(n->getPositionX(), 0);
}

TEST_F(SoundTest, StoppingEarlyCutsAndRepeatsPlayAfresh) {
    auto n = addNode();
    n->runAction(SoundAction::create("Loop.mp3", 5.0f, true));
    step(10);
    n->stopAllActions();
    EXPECT_TRUE(audio().playingEffects().empty());

    // Each repeat starts its own effect and cuts the one before.
    n->runAction(Repeat::create(SoundAction::create("Clap.mp3", 0.1f, false), 3));
    // Three runs of 0.1 s take 0.3 s, and the extra frame lets the last one end. The list below
    // still opens with "Loop.mp3" because the record was not cleared.
    step(frames(0.3) + 1);
    EXPECT_EQ(audio().effectsPlayed(), (std::vector<std::string>{"Loop.mp3", "Clap.mp3", "Clap.mp3", "Clap.mp3"}));
    EXPECT_TRUE(audio().playingEffects().empty());
}

TEST_F(SoundTest, DroppedWithItsNodeTheLoopStillStops) {
    {
        // The block drops the test's own reference right after the node leaves the scene, so
        // nothing here keeps it alive. The loop has 10 s to run, so silence three frames later
        // cannot come from its duration.
        auto n = Node::create();
        scene->addChild(n);
        n->runAction(SoundAction::create("Hum.mp3", 10.0f, true));
        step(3);
        n->removeFromParent(false);
    }
    step(3);
    EXPECT_TRUE(audio().playingEffects().empty());
}

TEST_F(SoundTest, CloneAndReverseCopyTheSettings) {
    auto a = SoundAction::create("Bell.mp3", 0.75f, true);
    // A sound has no backwards form, so reverse() is held to the same result as clone(): a
    // separate action with equal settings.
    for (const ActionPtr& copy : {a->clone(), a->reverse()}) {
        auto* s = dynamic_cast<SoundAction*>(copy.get());
        ASSERT_NE(s, nullptr);
        EXPECT_NE(s, a.get());
        EXPECT_EQ(s->getFileName(), "Bell.mp3");
        EXPECT_FLOAT_EQ(s->getDuration(), 0.75f);
        EXPECT_EQ(s->getIDD(), 1);
    }
    // A missing file is silent but keeps the sequence's timing.
    auto silent = SoundAction::create("", 0.5f, false);
    ASSERT_NE(silent, nullptr);
    EXPECT_FLOAT_EQ(silent->getDuration(), 0.5f);
}

}  // namespace
