// Voice-overs: every line of the manifest spoken, none silent or clipped, all at one
// loudness; a question rises at its end, praise is spoken higher than a plain line.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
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
    struct Spoken {
        std::vector<float> pcm;
        int rate = 0;
        std::string err;
    };
    std::vector<Spoken> spoken(lines.size());
    std::atomic<size_t> next{0};
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < std::max(2u, std::min(8u, std::thread::hardware_concurrency())); ++t)
        pool.emplace_back([&] {
            for (size_t i; (i = next++) < lines.size();)
                spoken[i].pcm = speakLine(*lines[i], &spoken[i].rate, &spoken[i].err);
        });
    for (auto& t : pool) t.join();

    for (size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(lines[i]->name);
        const Spoken& s = spoken[i];
        ASSERT_FALSE(s.pcm.empty()) << s.err;
        EXPECT_GT(double(s.pcm.size()) / s.rate, 0.3) << "too short for its words";
        EXPECT_LE(peakDb(s.pcm), kVoicePeakDb + 0.01) << "clips";
        // Within 3 dB of the pack's voice loudness (a peaky line may sit a little lower).
        EXPECT_NEAR(voicedLoudnessDb(s.pcm, s.rate), kVoiceLoudnessDb, 3.0);
    }
}

TEST(GeneratorsVoice, AQuestionRisesAtItsEndAndPraiseIsSpokenHigher) {
    auto speak = [](const char* words, const char* constraint, int* rate) {
        std::string err;
        auto pcm = speakLine({"x.mp3", "voice", 0, 0, words, constraint, 1}, rate, &err);
        EXPECT_FALSE(pcm.empty()) << err;
        return pcm;
    };
    int rate = 0;
    const auto asked = speak("Are you ready to bake the cake?", "", &rate);
    const auto told = speak("Are you ready to bake the cake.", "", &rate);
    ASSERT_FALSE(asked.empty());
    ASSERT_FALSE(told.empty());
    // The question ends well above its own body and above the statement's end.
    EXPECT_GT(semitones(medianPitch(asked, rate, 0, 0.7), medianPitch(asked, rate, 0.85, 1)), 1.0);
    EXPECT_GT(semitones(medianPitch(told, rate, 0.85, 1), medianPitch(asked, rate, 0.85, 1)), 2.0);

    const auto praised = speak("Wonderful!", "praise", &rate);
    const auto plain = speak("Wonderful!", "", &rate);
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
}

}  // namespace
}  // namespace assetgen
