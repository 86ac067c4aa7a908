// The SDL_mixer backend on SDL's dummy audio driver, which plays in real time into nothing.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>
#include <lame/lame.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "engine/audio/sdl_mixer_audio.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;
using engine::SdlMixerAudio;
using engine::SdlMixerAudioDef;

namespace {

// Samples per second, shared by the sine, the WAV header and the encoder. They must agree, or the
// sounds would change in length and pitch.
constexpr int kRate = 22050;

// A mono 440 Hz tone of seconds * kRate samples, so 1.0 gives 22050 of them. The peak of 6000 lies
// well inside the 16-bit range.
std::vector<int16_t> sine(double seconds) {
    std::vector<int16_t> s(static_cast<size_t>(seconds * kRate));
    for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<int16_t>(6000 * std::sin(static_cast<double>(i) * 2 * std::numbers::pi * 440 / kRate));
    return s;
}

// Writes a minimal WAV file: a 44-byte header, then the samples as they lie in memory.
void writeWav(const fs::path& path, double seconds) {
    const std::vector<int16_t> s = sine(seconds);
    std::ofstream out(path, std::ios::binary);
    // Numbers go out in the machine's own byte order, which is the order WAV wants on a
    // little-endian machine.
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    const auto bytes = static_cast<uint32_t>(s.size() * 2);
    out.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8
    // for the data chunk's header make 36. The 0.02 s blip has 441 samples, so 882 bytes of data
    // and 918 here.
    u32(36 + bytes);
    out.write("WAVEfmt ", 8);
    // Length of the format fields that follow, up to the bits per sample.
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(kRate);
    // Bytes per second: one channel of 2-byte samples, so 44100.
    u32(kRate * 2);
    // Bytes per sample frame, then bits per sample; both follow from 16-bit mono and must change
    // with it.
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(bytes);
    out.write(reinterpret_cast<const char*>(s.data()), bytes);
}

// Encodes a sine to MP3 with LAME, loaded at run time so only this test needs it.
// Returns false when LAME is not there.
bool writeMp3(const fs::path& path, double seconds) {
    void* lib = dlopen("libmp3lame.so.0", RTLD_NOW);
    if (!lib) return false;
    auto sym = [&](const char* name) { return dlsym(lib, name); };
    // decltype takes the function's type from the header without using the function itself, so
    // nothing here has to be linked against LAME.
    auto init = reinterpret_cast<decltype(&lame_init)>(sym("lame_init"));
    auto setRate = reinterpret_cast<decltype(&lame_set_in_samplerate)>(sym("lame_set_in_samplerate"));
    auto setChannels = reinterpret_cast<decltype(&lame_set_num_channels)>(sym("lame_set_num_channels"));
    auto setMode = reinterpret_cast<decltype(&lame_set_mode)>(sym("lame_set_mode"));
    auto initParams = reinterpret_cast<decltype(&lame_init_params)>(sym("lame_init_params"));
    auto encode = reinterpret_cast<decltype(&lame_encode_buffer)>(sym("lame_encode_buffer"));
    auto flush = reinterpret_cast<decltype(&lame_encode_flush)>(sym("lame_encode_flush"));
    auto close = reinterpret_cast<decltype(&lame_close)>(sym("lame_close"));
    bool ok = false;
    // Every symbol must be found before the first call, since dlsym gives null for a missing one.
    if (init && setRate && setChannels && setMode && initParams && encode && flush && close) {
        lame_t lame = init();
        // The settings come before initParams, which puts them into effect and returns a negative
        // number when it cannot use them.
        setRate(lame, kRate);
        setChannels(lame, 1);
        setMode(lame, MONO);
        if (initParams(lame) >= 0) {
            std::vector<int16_t> pcm = sine(seconds);
            // Room for the worst case: 5/4 of the sample count plus 7200 bytes for the encoding,
            // and 7200 more for the flush. One second gives 27562 + 14400 = 41962 bytes.
            std::vector<unsigned char> mp3(pcm.size() * 5 / 4 + 7200 + 7200);
            // The right channel is null because the input is mono. The result is the number of
            // bytes written, or negative on failure.
            int n = encode(lame, pcm.data(), nullptr, static_cast<int>(pcm.size()), mp3.data(),
                           static_cast<int>(mp3.size()));
            if (n >= 0) {
                // The encoder holds back its last frames until flushed. They go right behind the
                // first n bytes, with just the space left over offered.
                const int tail = flush(lame, mp3.data() + n, static_cast<int>(mp3.size()) - n);
                if (tail >= 0) {
                    // The temporary stream closes at the end of this statement, so the file is
                    // complete before a test opens it.
                    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(mp3.data()), n + tail);
                    ok = true;
                }
            }
        }
        // The encoder is closed before the library is unloaded, as the code of close lives in that
        // library.
        close(lame);
    }
    dlclose(lib);
    return ok;
}

// The sound files are made once and shared by all tests here, while each test opens its own mixer
// and lets it go at its end.
class SdlMixerAudioTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The last argument, 0, keeps a driver that the environment has already chosen.
        setenv("SDL_AUDIODRIVER", "dummy", 0);  // also when run outside CTest
        tmp_ = std::make_unique<testsupport::TempDir>("cakeparty-audio");
        dir_ = tmp_->path();
        // Thirty seconds outlast the checks, so a long.wav that is no longer playing was stopped
        // or never started. The blip is for effects that must run out by themselves.
        writeWav(dir_ / "long.wav", 30.0);
        writeWav(dir_ / "blip.wav", 0.02);
        writeWav(dir_ / "short.wav", 0.3);
        std::ofstream(dir_ / "garbage.wav", std::ios::binary) << "RIFF\x10\0\0\0WAVEnot really a sound";
        std::ofstream(dir_ / "garbage.mp3", std::ios::binary) << "this is not an mp3 at all, just text";
        // Opening the stream is enough to create the file; nothing is written to it.
        std::ofstream(dir_ / "empty.mp3", std::ios::binary);
    }
    static void TearDownTestSuite() { tmp_.reset(); }

    static std::string file(const std::string& name) { return (dir_ / name).string(); }
    // Polls with no time limit, so it must not be given a looping effect: that would never finish.
    static void waitUntilFinished(const SdlMixerAudio& a, unsigned id) {
        while (a.isEffectPlaying(id)) SDL_Delay(2);
    }

    // Static, because the suite's set-up is static and file() is called from a lambda that
    // captures nothing.
    static inline std::unique_ptr<testsupport::TempDir> tmp_;
    static inline fs::path dir_;
};

// A new mixer counts its ids from 1, which is why the checks after the loop can name the first two
// plays as 1 and 2.
TEST_F(SdlMixerAudioTest, IdsAreFreshAndIncreasingAndEffectsPlay) {
    SdlMixerAudio a;
    ASSERT_TRUE(a.isOpen());
    unsigned last = 0;
    for (int i = 0; i < 4; ++i) {
        const unsigned id = a.playEffect(file("long.wav"));
        EXPECT_GT(id, last);
        EXPECT_TRUE(a.isEffectPlaying(id));
        last = id;
    }
    // Each on its own channel, the decoded sound shared.
    EXPECT_NE(a.channelOf(1), a.channelOf(2));
    EXPECT_EQ(Mix_GetChunk(a.channelOf(1)), Mix_GetChunk(a.channelOf(2)));
    a.stopAllEffects();
    for (unsigned id = 1; id <= last; ++id) EXPECT_FALSE(a.isEffectPlaying(id));
}

TEST_F(SdlMixerAudioTest, StoppingAnOldIdNeverStopsTheEffectThatReusedItsChannel) {
    // One channel and no more: each effect takes the channel of the one before, however soon
    // a busy machine lets the blip end. (Reading its channel while it plays would be a race.)
    SdlMixerAudio a(SdlMixerAudioDef{.mixChannels = 1, .maxMixChannels = 1});
    ASSERT_TRUE(a.isOpen());

    // An effect that ran out by itself.
    const unsigned blip = a.playEffect(file("blip.wav"));
    // The wait is needed: with a single channel allowed, a play during the blip would be dropped
    // instead of reusing the channel.
    waitUntilFinished(a, blip);
    const unsigned later = a.playEffect(file("long.wav"));
    ASSERT_EQ(a.channelOf(later), 0);  // the blip's channel, reused
    // The blip's id is stale and its channel 0 now belongs to another effect. A stop that went by
    // channel alone would silence the wrong sound.
    a.stopEffect(blip);
    EXPECT_TRUE(a.isEffectPlaying(later));

    // An effect stopped by hand, stopped again after its channel went to another one.
    a.stopEffect(later);
    EXPECT_FALSE(a.isEffectPlaying(later));
    const unsigned next = a.playEffect(file("long.wav"));
    ASSERT_EQ(a.channelOf(next), 0);
    a.stopEffect(later);
    // 0 is no effect's id, and 987654 was not handed out in this test; neither may touch channel
    // 0.
    a.stopEffect(0);
    a.stopEffect(987654);
    EXPECT_TRUE(a.isEffectPlaying(next));
}

TEST_F(SdlMixerAudioTest, MoreChannelsAreAddedWhenAllAreBusyAndLoopsKeepGoing) {
    SdlMixerAudio a(SdlMixerAudioDef{.mixChannels = 2});
    ASSERT_TRUE(a.isOpen());
    std::vector<unsigned> ids;
    // The first effect is the looping blip and the other six are long, so all seven need a channel
    // at once though the mixer began with two.
    for (int i = 0; i < 7; ++i) ids.push_back(a.playEffect(file(i == 0 ? "blip.wav" : "long.wav"), i == 0));
    for (unsigned id : ids) EXPECT_TRUE(a.isEffectPlaying(id)) << id;
    // An argument of -1 asks for the number of channels without changing it.
    EXPECT_GE(Mix_AllocateChannels(-1), 7);
    // The looping blip is far shorter than the wait for the others to start; it still plays.
    SDL_Delay(100);
    // 100 ms is five times the blip's 20 ms, so an effect that did not loop would be over by now.
    EXPECT_TRUE(a.isEffectPlaying(ids[0]));
}

TEST_F(SdlMixerAudioTest, ASecondMixerWhileOneIsOpenStaysSilent) {
    SdlMixerAudio a;
    ASSERT_TRUE(a.isOpen());
    {
        // SDL_mixer has one device for the whole process, so the second object must not take it
        // over. The inner scope ends that object before the first is checked again.
        SdlMixerAudio second;
        EXPECT_FALSE(second.isOpen());
        second.playEffect(file("long.wav"));
    }
    // Closing the silent one leaves the open one working.
    EXPECT_TRUE(a.isEffectPlaying(a.playEffect(file("long.wav"))));
}

// The mixer may grow from one channel to two, so the third effect finds no place. Its id still
// rises, and the caller can stop it like any other without disturbing the two that play.
TEST_F(SdlMixerAudioTest, BusyChannelLimitDropsTheEffectButStillGivesAnId) {
    SdlMixerAudio a(SdlMixerAudioDef{.mixChannels = 1, .maxMixChannels = 2});
    ASSERT_TRUE(a.isOpen());
    const unsigned first = a.playEffect(file("long.wav"));
    const unsigned second = a.playEffect(file("long.wav"));
    const unsigned dropped = a.playEffect(file("long.wav"));
    EXPECT_TRUE(a.isEffectPlaying(first));
    EXPECT_TRUE(a.isEffectPlaying(second));
    EXPECT_GT(dropped, second);
    EXPECT_FALSE(a.isEffectPlaying(dropped));
    a.stopEffect(dropped);
    EXPECT_TRUE(a.isEffectPlaying(first));
    EXPECT_TRUE(a.isEffectPlaying(second));
}

TEST_F(SdlMixerAudioTest, EffectLevelIsGainTimesEffectsVolumeAndFollowsTheSwitch) {
    SdlMixerAudio a;
    ASSERT_TRUE(a.isOpen());
    a.setEffectsVolume(0.5f);
    const unsigned half = a.playEffect(file("long.wav"), false, 1.0f, 0.0f, 0.5f);
    const unsigned full = a.playEffect(file("long.wav"));
    // SDL_mixer's full level is 128: gain 0.5 at volume 0.5 gives 32, and gain 1 at volume 0.5
    // gives 64.
    EXPECT_EQ(Mix_Volume(a.channelOf(half), -1), 32);
    EXPECT_EQ(Mix_Volume(a.channelOf(full), -1), 64);

    // Switching effects off silences what already plays, and what starts next.
    a.setEffectsVolume(0.0f);
    const unsigned muted = a.playEffect(file("long.wav"));
    // At volume 0 an effect is started all the same, not skipped, so it is there to be heard if
    // the volume comes back.
    EXPECT_TRUE(a.isEffectPlaying(muted));
    for (unsigned id : {half, full, muted}) EXPECT_EQ(Mix_Volume(a.channelOf(id), -1), 0) << id;
    a.setEffectsVolume(1.0f);
    EXPECT_EQ(Mix_Volume(a.channelOf(full), -1), MIX_MAX_VOLUME);
    // Each effect keeps its own gain through the silence: 0.5 * 1.0 * 128 is 64. Restoring one
    // common level would lose the difference.
    EXPECT_EQ(Mix_Volume(a.channelOf(half), -1), 64);

    // Out-of-range arguments are clamped, never passed on.
    a.setEffectsVolume(std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(a.getEffectsVolume(), 0.0f);
    a.setEffectsVolume(5.0f);
    EXPECT_FLOAT_EQ(a.getEffectsVolume(), 1.0f);
    // The last three arguments are all out of range. The gain of 9 counts as 1, which gives the
    // full level and no more.
    const unsigned wild = a.playEffect(file("long.wav"), false, -3.0f, 40.0f, 9.0f);
    EXPECT_EQ(Mix_Volume(a.channelOf(wild), -1), MIX_MAX_VOLUME);
}

TEST_F(SdlMixerAudioTest, MusicVolumeHoldsAcrossTracksAndPauseResumeWorks) {
    SdlMixerAudio a;
    ASSERT_TRUE(a.isOpen());
    EXPECT_FALSE(a.isBackgroundMusicPlaying());
    a.setBackgroundMusicVolume(0.0f);  // music switched off before any track
    a.playBackgroundMusic(file("long.wav"), true);
    EXPECT_TRUE(a.isBackgroundMusicPlaying());
    EXPECT_EQ(Mix_VolumeMusic(-1), 0);
    a.setBackgroundMusicVolume(0.05f);
    EXPECT_FLOAT_EQ(a.getBackgroundMusicVolume(), 0.05f);
    // 0.05 * 128 is 6.4, and the mixer takes whole levels, so 6. The getter still returns the 0.05
    // that was set, not 6 / 128.
    EXPECT_EQ(Mix_VolumeMusic(-1), 6);

    a.pauseBackgroundMusic();
    EXPECT_FALSE(a.isBackgroundMusicPlaying());
    // Asks SDL_mixer itself, to show that the track is held there and not just marked as paused in
    // the object.
    EXPECT_TRUE(Mix_PausedMusic());
    a.resumeBackgroundMusic();
    EXPECT_TRUE(a.isBackgroundMusicPlaying());
    EXPECT_FALSE(Mix_PausedMusic());

    // A new track replaces the old one at the same level.
    a.playBackgroundMusic(file("long.wav"), false);
    EXPECT_TRUE(a.isBackgroundMusicPlaying());
    EXPECT_EQ(Mix_VolumeMusic(-1), 6);
    a.stopBackgroundMusic();
    EXPECT_FALSE(a.isBackgroundMusicPlaying());
    // A resume carries on a paused track only; after a stop it must not start the old one again.
    a.resumeBackgroundMusic();
    EXPECT_FALSE(a.isBackgroundMusicPlaying());

    // A track that cannot be loaded leaves no music playing.
    a.playBackgroundMusic(file("long.wav"));
    // A good track is playing when the bad one is asked for, so the failure has to end the old
    // track too.
    a.playBackgroundMusic(file("garbage.mp3"));
    EXPECT_FALSE(a.isBackgroundMusicPlaying());
    a.playBackgroundMusic(file("missing.mp3"));
    EXPECT_FALSE(a.isBackgroundMusicPlaying());
}

TEST_F(SdlMixerAudioTest, PauseAllHoldsEffectsUntilResumeAll) {
    SdlMixerAudio a;
    ASSERT_TRUE(a.isOpen());
    const unsigned held = a.playEffect(file("long.wav"));
    a.pauseAllEffects();
    EXPECT_TRUE(Mix_Paused(a.channelOf(held)));
    // A held effect still counts as playing, so Mix_Paused is needed to tell it from one that is
    // running.
    EXPECT_TRUE(a.isEffectPlaying(held));
    // A new effect while paused takes another channel, not the paused one.
    const unsigned during = a.playEffect(file("long.wav"));
    EXPECT_NE(a.channelOf(during), a.channelOf(held));
    a.resumeAllEffects();
    EXPECT_FALSE(Mix_Paused(a.channelOf(held)));
    EXPECT_TRUE(a.isEffectPlaying(held));
}

TEST_F(SdlMixerAudioTest, UnplayableFilesPlayNothingButGetFreshIds) {
    SdlMixerAudio a;
    ASSERT_TRUE(a.isOpen());
    unsigned last = a.playEffect(file("long.wav"));
    for (const char* bad : {"missing.mp3", "garbage.wav", "garbage.mp3", "empty.mp3", ""}) {
        for (int twice = 0; twice < 2; ++twice) {  // the second time comes from the cache of failures
            // An empty name goes in as it is, since file() would turn it into the path of the
            // directory.
            const unsigned id = a.playEffect(bad[0] ? file(bad) : std::string());
            EXPECT_GT(id, last) << bad;
            EXPECT_FALSE(a.isEffectPlaying(id)) << bad;
            a.stopEffect(id);
            last = id;
        }
    }
    // Id 1 is the long sound started first: ten failed plays and their stops have left it alone.
    EXPECT_TRUE(a.isEffectPlaying(1));
    EXPECT_TRUE(a.isEffectPlaying(a.playEffect(file("long.wav"))));
}

TEST_F(SdlMixerAudioTest, AnEffectDecodedAheadPlaysAsOneDecodedOnTheSpot) {
    // With the worker held, the first play decodes it itself; with it running, the worker does.
    for (const bool held : {true, false}) {
        // This switch lies outside the mixer and outlasts it, so it is set before the mixer is
        // made and put back after the loop.
        engine::pauseBackgroundWorker(held);
        SdlMixerAudio a;
        ASSERT_TRUE(a.isOpen());
        a.preloadEffect(file("long.wav"));
        a.preloadEffect(file("long.wav"));  // asked twice: decoded once
        // Files that cannot be decoded are asked for ahead as well; the failure must show later as
        // an effect that does not play.
        for (const char* bad : {"missing.mp3", "garbage.mp3"}) a.preloadEffect(file(bad));
        const unsigned id = a.playEffect(file("long.wav"));
        EXPECT_TRUE(a.isEffectPlaying(id)) << held;
        // Equal chunk pointers show that both plays use one decoded sound, whichever side decoded
        // it.
        EXPECT_EQ(Mix_GetChunk(a.channelOf(id)), Mix_GetChunk(a.channelOf(a.playEffect(file("long.wav"))))) << held;
        EXPECT_FALSE(a.isEffectPlaying(a.playEffect(file("garbage.mp3")))) << held;
        // With the worker held, the mixer goes while this request is still waiting, so its end has
        // to cope with undecoded work too.
        a.preloadEffect(file("short.wav"));  // never played: let go with the mixer
    }
    // Lets the worker run again, or later tests would find it held.
    engine::pauseBackgroundWorker(false);
}

TEST_F(SdlMixerAudioTest, FileNamesGoThroughThePathResolver) {
    // Knows one name and answers with an empty path for the rest, so even a real file's full path
    // is refused.
    SdlMixerAudio a(SdlMixerAudioDef{.resolve = [](const std::string& name) {
        return name == "Tap Button.mp3" ? file("long.wav") : std::string();
    }});
    EXPECT_TRUE(a.isEffectPlaying(a.playEffect("Tap Button.mp3")));
    EXPECT_FALSE(a.isEffectPlaying(a.playEffect(file("long.wav"))));  // resolves to "": not found
    a.setPathResolver(nullptr);
    // The path refused just before plays once the resolver is gone: names are used as paths again,
    // and the earlier refusal does not stick.
    EXPECT_TRUE(a.isEffectPlaying(a.playEffect(file("long.wav"))));
}

TEST_F(SdlMixerAudioTest, Mp3EffectsAndMusicDecode) {
    const fs::path mp3 = dir_ / "tone.mp3";
    if (!writeMp3(mp3, 1.0)) GTEST_SKIP() << "LAME is not available to make an MP3";
    SdlMixerAudio a;
    ASSERT_TRUE(a.isOpen());
    // Looping keeps the one-second tone going however slow the machine is.
    EXPECT_TRUE(a.isEffectPlaying(a.playEffect(mp3.string(), true)));
    a.playBackgroundMusic(mp3.string(), true);
    EXPECT_TRUE(a.isBackgroundMusicPlaying());
}

TEST_F(SdlMixerAudioTest, WithoutADeviceEverythingIsSilentAndHarmless) {
    // Copied into a string, because the pointer getenv returns may not outlive the setenv below.
    const std::string saved = std::getenv("SDL_AUDIODRIVER") ? std::getenv("SDL_AUDIODRIVER") : "";
    setenv("SDL_AUDIODRIVER", "no-such-sound-card", 1);
    {
        // The scope ends this mixer before the driver's name is put back and another one is
        // opened.
        SdlMixerAudio a;
        EXPECT_FALSE(a.isOpen());
        const unsigned first = a.playEffect(file("long.wav"), true);
        EXPECT_NE(first, 0u);
        // Ids rise without a device too, so callers need no special case for a machine without
        // sound.
        EXPECT_GT(a.playEffect(file("long.wav")), first);
        EXPECT_FALSE(a.isEffectPlaying(first));
        a.stopEffect(first);
        a.pauseAllEffects();
        a.resumeAllEffects();
        a.stopAllEffects();
        a.setEffectsVolume(0.25f);
        // Volumes are kept by the object, so they read back as set even with no device to apply
        // them to.
        EXPECT_FLOAT_EQ(a.getEffectsVolume(), 0.25f);
        a.setBackgroundMusicVolume(0.05f);
        EXPECT_FLOAT_EQ(a.getBackgroundMusicVolume(), 0.05f);
        a.playBackgroundMusic(file("long.wav"));
        a.pauseBackgroundMusic();
        a.resumeBackgroundMusic();
        // With no device a track never counts as playing, unlike in the silent default engine,
        // which only keeps the state.
        EXPECT_FALSE(a.isBackgroundMusicPlaying());
        a.stopBackgroundMusic();
    }
    setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    // The failed attempt leaves nothing behind: the next one opens.
    SdlMixerAudio b;
    EXPECT_TRUE(b.isOpen());
}

}  // namespace
