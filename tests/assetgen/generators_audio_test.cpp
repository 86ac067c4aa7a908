/*
 * Tests the audio generators on two levels: the synthesize functions through their raw samples,
 * and the write functions through the MP3 files they leave in a temporary directory. Entries are
 * built by hand, with 0 by 0 as the size and the look as the text that describes or words the
 * sound. Files are judged by expectMp3(), which looks at the size and the first two bytes, so what
 * they sound like is checked only on the samples.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/temp_dir.h"
#include "tools/assetgen/audio_effects.h"
#include "tools/assetgen/audio_output.h"
#include "tools/assetgen/generators.h"

namespace assetgen {
namespace {

using testsupport::readText;
using testsupport::TempDir;

// An MP3 stream starts with a frame header: 11 set sync bits, then (for MPEG-2 layer III
// at 22050 Hz) version bits 10 and layer bits 01.
void expectMp3(const std::string& bytes, size_t minBytes) {
    // Fatal because the first two bytes are read next; it leaves only this helper, and the calling
    // test carries on.
    ASSERT_GE(bytes.size(), minBytes);
    // Plain char may be signed, in which case 0xFF would read as -1 and never equal 0xFF.
    const auto b0 = static_cast<unsigned char>(bytes[0]), b1 = static_cast<unsigned char>(bytes[1]);
    EXPECT_EQ(b0, 0xFF);
    EXPECT_EQ(b1 & 0xE0, 0xE0) << "no frame sync";
    // For a second byte of 0xF3, shifting right by one gives 0x79, whose low two bits are 01.
    EXPECT_EQ((b1 >> 1) & 3, 1) << "not layer III";
}

TEST(GeneratorsAudio, EffectsOfEveryKindAreValidMp3OfTheirLength) {
    TempDir dir;
    // One row per recipe family, plus a name nothing matches (the chime).
    const Entry rows[] = {
        {"Tap Button.mp3", "sound", 0, 0, "light tap click", "", 1},
        {"Flour Pour in Bowl.mp3", "sound", 0, 0, "soft sandy pouring hiss", "", 2},
        {"Oven sound.mp3", "sound", 0, 0, "low oven hum, loops", "", 3},
        {"Candle Crackle.mp3", "sound", 0, 0, "gentle flame crackle", "", 4},
        {"Girl3_Clap.mp3", "sound", 0, 0, "hand clapping", "", 5},
        {"zzz.mp3", "sound", 0, 0, "", "", 6},
    };
    for (const Entry& e : rows) {
        SCOPED_TRACE(e.name);
        const std::vector<float> pcm = synthesizeEffect(e);
        const double seconds = static_cast<double>(pcm.size()) / kSampleRate;
        EXPECT_GE(seconds, 0.2);
        EXPECT_LE(seconds, 2.0);
        float peak = 0;
        // Absolute values are compared, so a swing down to -0.9 counts as a peak of 0.9.
        for (float s : pcm) peak = std::max(peak, std::abs(s));
        EXPECT_GT(peak, 0.1f) << "silent";
        EXPECT_LE(peak, 1.0f) << "clips";

        std::string err;
        ASSERT_TRUE(writeSound(e, dir.path().string(), &err)) << err;
        expectMp3(readText(dir / e.name), 1000);
    }
    // Nothing but the finished files is left behind.
    size_t files = 0;
    for (auto& f : std::filesystem::directory_iterator(dir.path())) {
        EXPECT_EQ(f.path().extension(), ".mp3") << f.path();
        ++files;
    }
    // The count also shows that no two rows wrote to the same file.
    EXPECT_EQ(files, std::size(rows));
}

TEST(GeneratorsAudio, EffectPicksItsSoundByNameThenLook) {
    const Entry byName{"Egg Crack.mp3", "sound", 0, 0, "something else", "", 1};
    const Entry byLook{"x.mp3", "sound", 0, 0, "egg shell crack", "", 1};
    const Entry other{"y.mp3", "sound", 0, 0, "low hum", "", 1};
    // The looks differ and everything else is equal, so identical samples mean the look is ignored
    // once the name decides.
    EXPECT_EQ(synthesizeEffect(byName), synthesizeEffect(Entry{"Egg Crack.mp3", "sound", 0, 0, "", "", 1}));
    // Here the names differ, so only the lengths are compared, as a sign that both entries got the
    // same kind of sound.
    EXPECT_EQ(synthesizeEffect(byLook).size(), synthesizeEffect(byName).size());
    EXPECT_NE(synthesizeEffect(other).size(), synthesizeEffect(byName).size());
}

TEST(GeneratorsAudio, VoiceSpeaksTheLookAsMp3) {
    TempDir dir;
    const Entry e{"Add some sugar.mp3", "voice", 0, 0, "Add some sugar!", "", 1};
    std::string err;
    ASSERT_TRUE(writeVoice(e, dir.path().string(), &err)) << err;
    // Three words take well over half a second: at 64 kbps that is several kilobytes.
    expectMp3(readText(dir / e.name), 4000);
}

TEST(GeneratorsAudio, VoicesFromSeveralThreadsAllComeOut) {
    TempDir dir;
    const char* words[] = {"Good job", "Awesome", "Brilliant", "Yummy"};
    std::vector<std::thread> pool;
    // Each thread writes its own element, which a plain array allows; the packed bits of a
    // vector<bool> would make these writes race.
    bool ok[4] = {};
    for (int i = 0; i < 4; ++i)
        pool.emplace_back([&, i] {
            // i is copied into the closure because the loop goes on changing it; the rest is
            // captured by reference and outlives the threads, which are joined below.
            ok[i] = writeVoice({std::string(words[i]) + ".mp3", "voice", 0, 0, words[i], "", i + 1},
                               dir.path().string(), nullptr);
        });
    for (auto& t : pool) t.join();
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(ok[i]) << words[i];
        expectMp3(readText(dir / (std::string(words[i]) + ".mp3")), 2000);
    }
}

TEST(GeneratorsAudio, TunesLoopOnWholeBarsAndTheBirthdaySongDiffers) {
    const auto mainTune = synthesizeTune({"Main Screen.mp3", "music", 0, 0, "", "", 1});
    const auto levelTune = synthesizeTune({"Level Screen.mp3", "music", 0, 0, "", "", 1});
    const auto song = synthesizeTune({"Music_HBD.mp3", "music", 0, 0, "", "", 1});
    for (const auto* t : {&mainTune, &levelTune}) {
        const double seconds = static_cast<double>(t->size()) / kSampleRate;
        EXPECT_GE(seconds, 8.0);
        EXPECT_LE(seconds, 16.0);
        // Seamless wrap: both ends are (near) silent, so the loop point never clicks.
        EXPECT_LT(std::abs(t->front()), 0.01f);
        EXPECT_LT(std::abs(t->back()), 0.01f);
    }
    EXPECT_NE(mainTune.size(), levelTune.size());
    EXPECT_NE(song.size(), mainTune.size());

    TempDir dir;
    std::string err;
    ASSERT_TRUE(writeMusic({"Music_HBD.mp3", "music", 0, 0, "", "", 1}, dir.path().string(), &err)) << err;
    expectMp3(readText(dir / "Music_HBD.mp3"), 40000);
}

TEST(GeneratorsAudio, UnwritableDirectoryFailsWithAReason) {
    TempDir dir;
    // A regular file stands where the directory should be, so creating a file beneath it fails
    // whatever the user's permissions are.
    const std::string blocker = (dir / "file").string();
    { std::ofstream(blocker) << "x"; }
    std::string err;
    EXPECT_FALSE(writeSound({"Tap Button.mp3", "sound", 0, 0, "", "", 1}, blocker, &err));
    EXPECT_FALSE(err.empty());
    // An empty name fails even in a writable directory, and the caller may pass null when it does
    // not want the reason.
    EXPECT_FALSE(writeSound({"", "sound", 0, 0, "", "", 1}, dir.path().string(), nullptr));
}

}  // namespace
}  // namespace assetgen
