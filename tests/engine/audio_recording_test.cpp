/*
 * Drives the recording audio engine through its public calls and checks the views it gives of one
 * run: the log of calls, the playing state it keeps, and what reaches an observer or a wrapped
 * engine. The recorder tests build their own engines, so ids and logs start afresh. Log entries
 * are read back by index, which ties the assertions to the exact order of the calls before them.
 * The accessor test instead swaps the engine behind engine::audio(), and puts the silent default
 * back at its end.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "engine/audio/audio_engine.h"
#include "engine/audio/recording_audio.h"

using engine::AudioCall;
using engine::RecordingAudio;
using Kind = AudioCall::Kind;

// An id names one play, not one file: a.mp3 is played twice under two ids, and stopping b has to
// leave both of them running.
TEST(RecordingAudio, EffectIdsAreFreshAndStopOnlyTheirOwnEffect) {
    RecordingAudio rec;
    const unsigned a = rec.playEffect("a.mp3");
    const unsigned b = rec.playEffect("b.mp3", true, 1.0f, -0.5f, 0.25f);
    const unsigned c = rec.playEffect("a.mp3");
    EXPECT_NE(a, 0u);
    EXPECT_LT(a, b);
    EXPECT_LT(b, c);

    rec.stopEffect(b);
    rec.stopEffect(b);       // already stopped
    rec.stopEffect(424242);  // never started
    EXPECT_TRUE(rec.isEffectPlaying(a));
    EXPECT_FALSE(rec.isEffectPlaying(b));
    EXPECT_TRUE(rec.isEffectPlaying(c));

    rec.stopAllEffects();
    EXPECT_TRUE(rec.playingEffects().empty());
    // Ids keep growing after a stop-all; none is handed out twice.
    EXPECT_GT(rec.playEffect("a.mp3"), c);

    // Eight entries are in the log here: plays at 0 to 2, stops at 3 to 5, the stop-all at 6 and
    // the last play at 7. An added call above would shift these indexes.
    const AudioCall& second = rec.calls()[1];
    EXPECT_EQ(second.kind, Kind::Effect);
    EXPECT_EQ(second.file, "b.mp3");
    EXPECT_TRUE(second.loop);
    EXPECT_EQ(second.id, b);
    EXPECT_FLOAT_EQ(second.pan, -0.5f);
    EXPECT_FLOAT_EQ(second.gain, 0.25f);
    // A stop that matched no effect is logged all the same, with the id as it was asked for.
    EXPECT_EQ(rec.calls()[5].kind, Kind::EffectStop);
    EXPECT_EQ(rec.calls()[5].id, 424242u);
    // Names are listed in play order with repeats, and stopping an effect does not take its name
    // out.
    EXPECT_EQ(rec.effectsPlayed(), (std::vector<std::string>{"a.mp3", "b.mp3", "a.mp3", "a.mp3"}));
}

TEST(RecordingAudio, LogsEveryCallInOrderWithTraceNames) {
    RecordingAudio rec;
    std::vector<std::string> seen;
    // Both volume kinds share the event name "volume", so the channel is appended to tell them
    // apart, as in "volume:music". Kinds with an empty channel keep the bare name.
    rec.setObserver([&](const AudioCall& c) {
        std::string name(engine::traceEventName(c.kind));
        if (!engine::traceVolumeChannel(c.kind).empty()) (name += ':') += engine::traceVolumeChannel(c.kind);
        seen.push_back(name);
    });
    rec.playBackgroundMusic("Main Screen.mp3", true);
    rec.setBackgroundMusicVolume(0.05f);
    rec.setEffectsVolume(0.0f);
    const unsigned id = rec.playEffect("Other button.mp3");
    rec.stopEffect(id);
    rec.pauseAllEffects();
    rec.pauseBackgroundMusic();
    rec.resumeAllEffects();
    rec.resumeBackgroundMusic();
    rec.stopAllEffects();
    rec.stopBackgroundMusic();
    // Queries are not calls worth logging.
    (void)rec.isBackgroundMusicPlaying();
    (void)rec.getEffectsVolume();

    EXPECT_EQ(seen, (std::vector<std::string>{"music", "volume:music", "volume:effects", "effect", "effect_stop",
                                              "effects_pause_all", "music_pause", "effects_resume_all",
                                              "music_resume", "effects_stop_all", "music_stop"}));
    // The size is asserted, not just expected, because the entries below are read by index.
    ASSERT_EQ(rec.calls().size(), seen.size());
    EXPECT_EQ(rec.calls()[0].file, "Main Screen.mp3");
    EXPECT_TRUE(rec.calls()[0].loop);
    EXPECT_FLOAT_EQ(rec.calls()[1].value, 0.05f);
    rec.clearCalls();
    EXPECT_TRUE(rec.calls().empty());
}

// The log has to hold the value in force, not the one asked for: setting -3 logs 0 and reads back
// 0.
TEST(RecordingAudio, VolumesAreClampedWhenSetLoggedAndReadBack) {
    struct Case {
        float in, out;
    };
    // NaN compares false with every number, so a plain range check can let it through; here it
    // must count as 0. Infinity ends at 1, just as 7 does.
    const Case cases[] = {{0.05f, 0.05f}, {1.0f, 1.0f}, {0.0f, 0.0f}, {-3.0f, 0.0f},
                          {7.0f, 1.0f},   {std::numeric_limits<float>::quiet_NaN(), 0.0f},
                          {std::numeric_limits<float>::infinity(), 1.0f}};
    for (const Case& c : cases) {
        // A new recorder for each case keeps its two volume calls at indexes 0 and 1.
        RecordingAudio rec;
        rec.setBackgroundMusicVolume(c.in);
        rec.setEffectsVolume(c.in);
        EXPECT_FLOAT_EQ(rec.getBackgroundMusicVolume(), c.out) << c.in;
        EXPECT_FLOAT_EQ(rec.getEffectsVolume(), c.out) << c.in;
        EXPECT_FLOAT_EQ(rec.calls()[0].value, c.out) << c.in;
        EXPECT_EQ(rec.calls()[1].kind, Kind::EffectsVolume);
    }
}

// Playing means that a track is set and not paused, so a resume with no track must not turn it on.
TEST(RecordingAudio, MusicStateFollowsPlayPauseResumeStop) {
    RecordingAudio rec;
    EXPECT_FALSE(rec.isBackgroundMusicPlaying());
    rec.pauseBackgroundMusic();  // nothing to pause
    rec.resumeBackgroundMusic();
    EXPECT_FALSE(rec.isBackgroundMusicPlaying());

    rec.playBackgroundMusic("Main Screen.mp3");
    EXPECT_TRUE(rec.isBackgroundMusicPlaying());
    rec.pauseBackgroundMusic();
    EXPECT_FALSE(rec.isBackgroundMusicPlaying());
    // A new track starts playing even while the old one was paused.
    rec.playBackgroundMusic("Level Screen.mp3");
    EXPECT_TRUE(rec.isBackgroundMusicPlaying());
    EXPECT_EQ(rec.currentMusic(), "Level Screen.mp3");
    rec.pauseBackgroundMusic();
    rec.resumeBackgroundMusic();
    EXPECT_TRUE(rec.isBackgroundMusicPlaying());
    rec.stopBackgroundMusic();
    EXPECT_FALSE(rec.isBackgroundMusicPlaying());
    // A stop also forgets the track's name, while a pause keeps the track for the resume.
    EXPECT_EQ(rec.currentMusic(), "");

    // The pause of effects is a state of its own: it is set here with no effect playing and the
    // music stopped.
    rec.pauseAllEffects();
    EXPECT_TRUE(rec.areEffectsPaused());
    rec.resumeAllEffects();
    EXPECT_FALSE(rec.areEffectsPaused());
}

TEST(RecordingAudio, ForwardsEveryCallAndTranslatesIds) {
    auto innerOwned = std::make_unique<RecordingAudio>();
    // Taken before the move: rec owns the inner engine afterwards, and this pointer is good while
    // rec lives.
    RecordingAudio* inner = innerOwned.get();
    // Put the inner engine's ids out of step with the outer ones.
    inner->playEffect("warm-up.mp3");
    inner->playEffect("warm-up.mp3");
    // Empties the inner log, so that index 0 below is the first forwarded call.
    inner->clearCalls();

    RecordingAudio rec(std::move(innerOwned));
    EXPECT_EQ(rec.forwardTarget(), inner);
    const unsigned a = rec.playEffect("a.mp3", true);
    rec.playEffect("b.mp3");
    EXPECT_EQ(a, 1u);  // our ids do not depend on the forwarded engine
    rec.stopEffect(a);
    rec.setEffectsVolume(2.0f);
    rec.playBackgroundMusic("m.mp3", false);
    rec.pauseBackgroundMusic();

    const auto& in = inner->calls();
    // Six calls went through rec: two plays, a stop, a volume, a track and a pause. Each must
    // arrive once and in that order.
    ASSERT_EQ(in.size(), 6u);
    EXPECT_EQ(in[0].file, "a.mp3");
    EXPECT_TRUE(in[0].loop);
    EXPECT_EQ(in[2].kind, Kind::EffectStop);
    EXPECT_EQ(in[2].id, in[0].id);  // the inner engine's id for a, not ours
    EXPECT_FALSE(inner->isEffectPlaying(in[0].id));
    EXPECT_TRUE(inner->isEffectPlaying(in[1].id));
    EXPECT_FLOAT_EQ(in[3].value, 1.0f);
    EXPECT_EQ(in[4].file, "m.mp3");
    EXPECT_FALSE(in[4].loop);
    EXPECT_EQ(in[5].kind, Kind::MusicPause);

}

// With no engine installed, callers still get a working object: it makes no sound, yet hands out
// rising ids, clamps volumes and follows the music state.
TEST(AudioAccessor, SilentDefaultThenInstalledEngineThenBackToSilent) {
    engine::setAudioEngine(nullptr);
    engine::AudioEngine& silent = engine::audio();
    const unsigned first = silent.playEffect("nothing.mp3");
    EXPECT_NE(first, 0u);
    EXPECT_GT(silent.playEffect("nothing.mp3"), first);
    silent.stopEffect(first);
    silent.stopEffect(999);
    silent.pauseAllEffects();
    silent.resumeAllEffects();
    silent.stopAllEffects();
    silent.setEffectsVolume(-1.0f);
    EXPECT_FLOAT_EQ(silent.getEffectsVolume(), 0.0f);
    silent.playBackgroundMusic("m.mp3");
    EXPECT_TRUE(silent.isBackgroundMusicPlaying());
    silent.pauseBackgroundMusic();
    EXPECT_FALSE(silent.isBackgroundMusicPlaying());
    silent.stopBackgroundMusic();
    // A resume after a stop has nothing to go on with, so the music must stay off.
    silent.resumeBackgroundMusic();
    EXPECT_FALSE(silent.isBackgroundMusicPlaying());

    auto owned = std::make_unique<RecordingAudio>();
    RecordingAudio* rec = owned.get();
    // Ownership passes to the accessor, which returns the engine now in place; rec is not used
    // again after the reset below.
    EXPECT_EQ(&engine::setAudioEngine(std::move(owned)), rec);
    engine::audio().playEffect("Tap Button.mp3");
    EXPECT_EQ(rec->effectsPlayed(), std::vector<std::string>{"Tap Button.mp3"});

    engine::setAudioEngine(nullptr);
    // The cast gives null for an engine of another type, so this proves that the silent one is
    // back.
    EXPECT_NE(dynamic_cast<engine::NullAudio*>(&engine::audio()), nullptr);
}

TEST(RecordingAudio, LongRunsStayBoundedWhileTheObserverSeesEveryCall) {
    RecordingAudio rec;
    size_t seen = 0;
    rec.setObserver([&](const AudioCall&) { ++seen; });
    rec.setHistoryLimit(10);
    const unsigned looping = rec.playEffect("loop.mp3", true);
    unsigned first = 0, last = 0;
    for (int i = 0; i < 1000; ++i) {
        last = rec.playEffect("tap.mp3");
        if (i == 0) first = last;
    }
    // One looping effect and 1000 taps: the history limit cuts the log, never what the observer is
    // told.
    EXPECT_EQ(seen, 1001u);
    // The log may run to twice its limit of 10, which leaves room to trim in batches, but must
    // hold at least 10 entries.
    EXPECT_LE(rec.calls().size(), 20u);
    EXPECT_GE(rec.calls().size(), 10u);
    EXPECT_EQ(rec.calls().back().id, last);
    // Old one-shot effects are over; a looping one plays until it is stopped.
    EXPECT_FALSE(rec.isEffectPlaying(first));
    EXPECT_TRUE(rec.isEffectPlaying(last));
    EXPECT_TRUE(rec.isEffectPlaying(looping));
    // The list of playing effects is bounded too: 1001 were started and none was stopped by hand.
    EXPECT_LE(rec.playingEffects().size(), 257u);
    // A limit of 0 keeps no log at all, while the observer still gets the call.
    rec.setHistoryLimit(0);
    rec.playEffect("tap.mp3");
    EXPECT_TRUE(rec.calls().empty());
    EXPECT_EQ(seen, 1002u);
}
