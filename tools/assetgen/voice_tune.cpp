/*
 * Turns a voice row into words, a tone and sox arguments, then shapes the samples sox returns. The
 * row's look and constraint text decide everything, and no state is kept between calls. speakLines
 * trims, then levels, then pads; padding must come last, since trimSilence would strip the added
 * zeros again.
 */
#include "tools/assetgen/voice_tune.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace assetgen {
namespace {

// Cents: the whole voice is raised a little; praise more; a question's last word climbs.
constexpr int kLift = 150, kPraiseLift = 300, kQuestionRise = 900;

// The floor keeps silence finite: an amplitude of 0 gives -180 dB, not minus infinity.
double dbOf(double amplitude) { return 20 * std::log10(std::max(amplitude, 1e-9)); }
double amplitudeOf(double db) { return std::pow(10.0, db / 20); }

std::string seconds(double s) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f", std::max(0.0, s));
    return buf;
}

}  // namespace

std::string voiceWords(const Entry& e) {
    std::string t = e.look;
    if (t.find_first_not_of(" \t") == std::string::npos) {
        t = e.name;
        // Only the last dot counts, so "good_job.mp3" is spoken as "good job".
        if (auto dot = t.rfind('.'); dot != std::string::npos) t.erase(dot);
        std::replace(t.begin(), t.end(), '_', ' ');
    }
    return t;
}

Tone toneOf(const Entry& e) {
    const std::string w = voiceWords(e);
    const auto last = w.find_last_not_of(" \t");
    // Tested before praise, so a praise row ending in '?' still gets the question's rise.
    if (last != std::string::npos && w[last] == '?') return Tone::Question;
    if (e.constraint.find("praise") != std::string::npos) return Tone::Praise;
    return Tone::Plain;
}

double voiceCutSeconds(const Entry& e) {
    const auto at = e.constraint.find("cut after ");
    // 10 is the length of "cut after "; text that is not a number reads as 0, the same as no cut.
    return at == std::string::npos ? 0 : std::atof(e.constraint.c_str() + at + 10);
}

std::vector<float> padToCut(std::vector<float> pcm, const Entry& e, int rate) {
    const double cut = voiceCutSeconds(e);
    if (cut <= 0 || e.constraint.find("loops") == std::string::npos) return pcm;
    const size_t want = size_t((cut + 0.05) * rate);
    if (pcm.size() < want) pcm.resize(want, 0.0f);
    return pcm;
}

std::vector<std::string> tuneEffects(Tone tone, const std::vector<SpokenWord>& words) {
    std::vector<std::string> fx = {"pitch", std::to_string(tone == Tone::Praise ? kPraiseLift : kLift)};
    if (tone == Tone::Question && !words.empty()) {
        // sox's bend takes its start and length in seconds: the rise runs over the last word.
        const SpokenWord& w = words.back();
        // The bend's length is at least 0.05 s, even when the last word's times coincide.
        fx.insert(fx.end(), {"bend", seconds(w.start) + "," + std::to_string(kQuestionRise) + "," +
                                         seconds(std::max(0.05, w.end - w.start))});
    }
    return fx;
}

std::vector<float> trimSilence(std::vector<float> pcm, int rate) {
    float peak = 0;
    for (float s : pcm) peak = std::max(peak, std::abs(s));
    if (peak <= 0) return {};
    const float floor = peak * 0.02f;
    size_t first = 0, last = pcm.size();
    while (first < pcm.size() && std::abs(pcm[first]) < floor) ++first;
    while (last > first && std::abs(pcm[last - 1]) < floor) --last;
    // At 32000 Hz these are 1280 and 3840 samples. The lead keeps real sound, while the tail is
    // fresh zeros.
    const size_t lead = size_t(rate) * 40 / 1000, tail = size_t(rate) * 120 / 1000;
    const size_t from = first > lead ? first - lead : 0;
    std::vector<float> out(pcm.begin() + long(from), pcm.begin() + long(last));
    out.resize(out.size() + tail, 0.0f);
    return out;
}

double voicedLoudnessDb(const std::vector<float>& pcm, int rate) {
    const size_t frame = size_t(std::max(1, rate / 50));
    std::vector<double> energy;
    // A last partial frame is left out; pcm shorter than one frame therefore measures -180 dB.
    for (size_t i = 0; i + frame <= pcm.size(); i += frame) {
        double e = 0;
        for (size_t k = 0; k < frame; ++k) e += double(pcm[i + k]) * pcm[i + k];
        energy.push_back(e / double(frame));
    }
    if (energy.empty()) return dbOf(0);
    const double loudest = *std::max_element(energy.begin(), energy.end());
    double sum = 0;
    size_t n = 0;
    for (double e : energy)
        if (e >= loudest * 1e-3) sum += e, ++n;  // within 30 dB of the loudest frame
    return n ? 10 * std::log10(std::max(sum / double(n), 1e-18)) : dbOf(0);
}

std::vector<float> levelLine(std::vector<float> pcm, int rate) {
    float peak = 0;
    for (float s : pcm) peak = std::max(peak, std::abs(s));
    if (peak <= 0) return pcm;
    // The smaller gain wins. A line at -23 dB with peak 0.5 wants +6 dB (about 2.0), but the peak
    // allows 0.841 / 0.5 = 1.68, so it ends near -18.5 dB.
    const double gain = std::min(amplitudeOf(kVoiceLoudnessDb - voicedLoudnessDb(pcm, rate)),
                                 amplitudeOf(kVoicePeakDb) / peak);
    for (float& s : pcm) s = float(s * gain);
    return pcm;
}

}  // namespace assetgen
