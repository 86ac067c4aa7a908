// Voice-overs: espeak-ng speaks the words into memory, LAME encodes them.
// espeak-ng keeps global state, so every use of it holds one lock; it also draws on rand(),
// which the drawing libraries share, so the pack makes its voices before any other file.
#include <espeak-ng/speak_lib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "tools/assetgen/audio_output.h"
#include "tools/assetgen/generators.h"

namespace assetgen {
namespace {

std::mutex espeakMutex;
int espeakRate = 0;  // sample rate espeak-ng reported at start-up; 0 until then, -1 if it failed

struct Capture {
    std::vector<float> samples;
};

int collect(short* wav, int count, espeak_EVENT* events) {
    if (wav && count > 0 && events && events->user_data) {
        auto* cap = static_cast<Capture*>(events->user_data);
        for (int i = 0; i < count; ++i) cap->samples.push_back(static_cast<float>(wav[i]) / 32768.0f);
    }
    return 0;  // go on
}

// The spoken text: the look column, or the file name without its extension and underscores.
std::string wordsOf(const Entry& e) {
    std::string t = e.look;
    if (t.find_first_not_of(" \t") == std::string::npos) {
        t = e.name;
        if (auto dot = t.rfind('.'); dot != std::string::npos) t.erase(dot);
        std::replace(t.begin(), t.end(), '_', ' ');
    }
    return t;
}

}  // namespace

bool writeVoice(const Entry& e, const std::string& outDir, std::string* err) {
    if (e.name.empty()) return fail(err, "voice without a name");
    const std::string words = wordsOf(e);
    Capture cap;
    int rate = 0;
    {
        std::lock_guard<std::mutex> lock(espeakMutex);
        if (espeakRate == 0) {
            espeakRate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 200, nullptr, 0);
            if (espeakRate > 0) espeak_SetSynthCallback(collect);
            else espeakRate = -1;
        }
        rate = espeakRate;
        if (rate > 0) {
            // espeak-ng carries some state from one utterance to the next, so the pack speaks
            // its voices in manifest order (see main.cpp) and sets the voice afresh each time.
            // A young, bright voice: a female variant, raised pitch, a little slower.
            if (espeak_SetVoiceByName("en-us+f4") != EE_OK) espeak_SetVoiceByName("en");
            espeak_SetParameter(espeakRATE, 150, 0);
            espeak_SetParameter(espeakPITCH, 80, 0);
            espeak_SetParameter(espeakRANGE, 70, 0);
            // It also draws on the C library's rand().
            std::srand(1);
            espeak_ERROR r = espeak_Synth(words.c_str(), words.size() + 1, 0, POS_CHARACTER, 0,
                                          espeakCHARS_UTF8, nullptr, &cap);
            if (r == EE_OK) espeak_Synchronize();
            else cap.samples.clear();
        }
    }
    if (rate <= 0) return fail(err, e.name + ": espeak-ng could not start");
    if (cap.samples.empty()) return fail(err, e.name + ": espeak-ng produced no speech for \"" + words + "\"");
    // Pad with a little silence so a cut-off player never clips the last syllable.
    cap.samples.resize(cap.samples.size() + static_cast<size_t>(rate / 10), 0.0f);
    const std::string mp3 = encodeMp3(cap.samples, rate);
    if (mp3.empty()) return fail(err, e.name + ": MP3 encoding failed");
    return writeFileAtomic(outDir, e.name, mp3, err);
}

}  // namespace assetgen
