// Voice-overs: every line of the manifest spoken, none silent or clipped, all at one
// loudness, each done before the game cuts it; a question rises at its end, praise is
// spoken higher than a plain line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "tools/assetgen/manifest.h"
#include "tools/assetgen/voice_tune.h"

namespace assetgen {
namespace {

double peakDb(const std::vector<float>& pcm) {
    float peak = 0;
    for (float s : pcm) peak = std::max(peak, std::abs(s));
    return 20 * std::log10(std::max(peak, 1e-9f));
}

// Median f0 (Hz) of the voiced 40 ms frames between fractions a and z of the voiced span,
// by normalised autocorrelation over 90-500 Hz.
double medianPitch(const std::vector<float>& s, int rate, double a, double z) {
    const int win = rate / 25, hop = rate / 100;
    std::vector<std::pair<size_t, double>> voiced;
    double loudest = 0;
    for (size_t i = 0; i + size_t(win) < s.size(); i += size_t(hop)) {
        double e = 0;
        for (int k = 0; k < win; ++k) e += double(s[i + k]) * s[i + k];
        loudest = std::max(loudest, e);
    }
    for (size_t i = 0; i + size_t(win) < s.size(); i += size_t(hop)) {
        double e = 0;
        for (int k = 0; k < win; ++k) e += double(s[i + k]) * s[i + k];
        if (e < loudest * 0.02) continue;
        double best = 0;
        int lag = 0;
        for (int L = rate / 500; L <= rate / 90; ++L) {
            double c = 0, e1 = 0, e2 = 0;
            for (int k = 0; k + L < win; ++k) {
                c += double(s[i + k]) * s[i + k + L];
                e1 += double(s[i + k]) * s[i + k];
                e2 += double(s[i + k + L]) * s[i + k + L];
            }
            const double r = c / std::sqrt(e1 * e2 + 1e-12);
            if (r > best) best = r, lag = L;
        }
        if (best > 0.6) voiced.push_back({i, double(rate) / lag});
    }
    if (voiced.size() < 4) return 0;
    const double t0 = double(voiced.front().first), t1 = double(voiced.back().first);
    std::vector<double> f0;
    for (const auto& [at, hz] : voiced) {
        const double u = (double(at) - t0) / (t1 - t0);
        if (u >= a && u <= z) f0.push_back(hz);
    }
    if (f0.empty()) return 0;
    std::sort(f0.begin(), f0.end());
    return f0[f0.size() / 2];
}

double semitones(double from, double to) { return 12 * std::log2(to / from); }

TEST(GeneratorsVoice, EveryLineOfTheManifestIsSpokenAtOneLoudnessUnclipped) {
    std::string error;
    const auto rows = readManifest(std::string(CAKEPARTY_SOURCE_DIR) + "/assets/manifest", &error);
    ASSERT_EQ(error, "");
    std::vector<const Entry*> lines;
    for (const auto& e : rows)
        if (e.kind == "voice") lines.push_back(&e);
    ASSERT_FALSE(lines.empty());
    // In four batches side by side, as the pack is made.
    constexpr size_t kBatches = 4;
    std::vector<SpokenLine> spoken(lines.size());
    std::vector<std::thread> pool;
    for (size_t b = 0; b < kBatches; ++b)
        pool.emplace_back([&, b] {
            std::vector<const Entry*> mine;
            for (size_t i = b; i < lines.size(); i += kBatches) mine.push_back(lines[i]);
            auto said = speakLines(mine);
            for (size_t k = 0; k < said.size(); ++k) spoken[b + k * kBatches] = std::move(said[k]);
        });
    for (auto& t : pool) t.join();

    for (size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(lines[i]->name);
        const SpokenLine& s = spoken[i];
        ASSERT_FALSE(s.pcm.empty()) << s.error;
        const double seconds = double(s.pcm.size()) / s.rate;
        EXPECT_GT(seconds, 0.3) << "too short for its words";
        // A line the game cuts must be done by then; one it loops until then must not restart.
        const double cut = voiceCutSeconds(*lines[i]);
        if (cut > 0 && lines[i]->constraint.find("loops") != std::string::npos) {
            EXPECT_GT(seconds, cut) << "it starts again before the cut";
        } else if (cut > 0) {
            EXPECT_LE(seconds, cut) << "the game cuts it off";
        }
        EXPECT_LE(peakDb(s.pcm), kVoicePeakDb + 0.01) << "clips";
        // Within 3 dB of the pack's voice loudness (a peaky line may sit a little lower).
        EXPECT_NEAR(voicedLoudnessDb(s.pcm, s.rate), kVoiceLoudnessDb, 3.0);
    }
}

TEST(GeneratorsVoice, AQuestionRisesAtItsEndAndPraiseIsSpokenHigher) {
    const Entry rows[] = {{"a.mp3", "voice", 0, 0, "Are you ready to bake the cake?", "", 1},
                          {"b.mp3", "voice", 0, 0, "Are you ready to bake the cake.", "", 2},
                          {"c.mp3", "voice", 0, 0, "Wonderful!", "praise", 3},
                          {"d.mp3", "voice", 0, 0, "Wonderful!", "", 4}};
    const auto said = speakLines({&rows[0], &rows[1], &rows[2], &rows[3]});
    for (const auto& s : said) ASSERT_FALSE(s.pcm.empty()) << s.error;
    const int rate = said[0].rate;
    const auto &asked = said[0].pcm, &told = said[1].pcm, &praised = said[2].pcm, &plain = said[3].pcm;
    ASSERT_FALSE(asked.empty());
    ASSERT_FALSE(told.empty());
    // The question ends well above its own body and above the statement's end.
    EXPECT_GT(semitones(medianPitch(asked, rate, 0, 0.7), medianPitch(asked, rate, 0.85, 1)), 1.0);
    EXPECT_GT(semitones(medianPitch(told, rate, 0.85, 1), medianPitch(asked, rate, 0.85, 1)), 2.0);

    EXPECT_GT(semitones(medianPitch(plain, rate, 0, 1), medianPitch(praised, rate, 0, 1)), 1.0);
}

TEST(GeneratorsVoice, TheToneComesFromTheWordsAndTheConstraint) {
    const struct {
        const char* words;
        const char* constraint;
        Tone tone;
    } cases[] = {
        {"Are you ready? ", "", Tone::Question},
        {"Awesome!", "praise", Tone::Praise},
        {"Open the door!", "", Tone::Plain},
        {"", "", Tone::Plain},  // spoken from the file name
    };
    for (const auto& c : cases) EXPECT_EQ(toneOf({"Open_the_door.mp3", "voice", 0, 0, c.words, c.constraint, 1}), c.tone) << c.words;
    EXPECT_EQ(voiceWords({"Open_the_door.mp3", "voice", 0, 0, " ", "", 1}), "Open the door");
    EXPECT_DOUBLE_EQ(voiceCutSeconds({"x.mp3", "voice", 0, 0, "Go!", "cut after 2.23 s: a sound action", 1}), 2.23);
    EXPECT_EQ(voiceCutSeconds({"x.mp3", "voice", 0, 0, "Go!", "praise", 1}), 0);
}

}  // namespace
}  // namespace assetgen
