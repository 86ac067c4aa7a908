// Tunes: a melody over a bass line, played by a soft plucked voice. Every note
// ends inside the tune, so a looping player wraps around without a click.
#include <algorithm>
#include <cctype>

#include "tools/assetgen/audio_effects.h"
#include "tools/assetgen/audio_output.h"
#include "tools/assetgen/audio_synth.h"
#include "tools/assetgen/generators.h"

namespace assetgen {
namespace {

using namespace synth;

struct Note {
    int pitch;     // MIDI note; 0 is a rest
    double beats;  // length
};

// Places notes one after another from beat 0; a note's sound is cut at its end.
void play(std::vector<float>& buf, const std::vector<Note>& notes, double secPerBeat, double gain,
          double decay, std::initializer_list<double> harmonics) {
    double at = 0;
    for (const Note& n : notes) {
        const double len = n.beats * secPerBeat;
        if (n.pitch > 0) tone(buf, at, len * 0.95, midiHz(n.pitch), gain, 0.01, decay, harmonics);
        at += len;
    }
}

double totalBeats(const std::vector<Note>& notes) {
    double b = 0;
    for (const Note& n : notes) b += n.beats;
    return b;
}

std::vector<float> render(const std::vector<Note>& melody, const std::vector<Note>& bass, double bpm) {
    const double spb = 60.0 / bpm;
    std::vector<float> buf = buffer(std::max(totalBeats(melody), totalBeats(bass)) * spb);
    play(buf, melody, spb, 0.45, 0.35, {1.0, 0.35, 0.15});
    play(buf, bass, spb, 0.35, 0.5, {1.0, 0.5, 0.1});
    normalise(buf, 0.7f);
    return buf;
}

// C major, bright and bouncy: 8 bars of 4/4 at 120 bpm (16 s).
std::vector<float> mainTune() {
    const std::vector<Note> melody = {
        {72, 1}, {76, 1}, {79, 1}, {76, 1},   {77, 1}, {81, 1}, {79, 2},
        {76, 1}, {74, 1}, {72, 1}, {74, 1},   {76, 2}, {74, 2},
        {72, 1}, {76, 1}, {79, 1}, {84, 1},   {81, 1}, {79, 1}, {77, 1}, {76, 1},
        {74, 1}, {77, 1}, {76, 1}, {74, 1},   {72, 3}, {0, 1},
    };
    std::vector<Note> bass;
    for (int root : {48, 53, 48, 55, 48, 53, 55, 48})
        for (int i = 0; i < 2; ++i) bass.push_back({root, 1}), bass.push_back({root + 7, 1});
    return render(melody, bass, 120);
}

// G major, lighter and quicker: 8 bars of 4/4 at 150 bpm (12.8 s).
std::vector<float> levelTune() {
    const std::vector<Note> melody = {
        {79, 0.5}, {83, 0.5}, {86, 1}, {83, 1}, {79, 1},   {81, 0.5}, {84, 0.5}, {88, 1}, {84, 2},
        {83, 1}, {86, 1}, {91, 1}, {86, 1},                {84, 1}, {81, 1}, {79, 2},
        {79, 0.5}, {81, 0.5}, {83, 1}, {79, 1}, {76, 1},   {78, 1}, {81, 1}, {86, 2},
        {84, 1}, {83, 1}, {81, 1}, {78, 1},                {79, 3}, {0, 1},
    };
    std::vector<Note> bass;
    for (int root : {43, 48, 43, 50, 43, 50, 48, 43})
        for (int i = 0; i < 4; ++i) bass.push_back({i % 2 ? root + 12 : root, 1});
    return render(melody, bass, 150);
}

// The traditional birthday song in 3/4, with a pickup beat.
std::vector<float> birthdayTune() {
    const std::vector<Note> melody = {
        {67, 0.75}, {67, 0.25}, {69, 1}, {67, 1}, {72, 1}, {71, 2},
        {67, 0.75}, {67, 0.25}, {69, 1}, {67, 1}, {74, 1}, {72, 2},
        {67, 0.75}, {67, 0.25}, {79, 1}, {76, 1}, {72, 1}, {71, 1}, {69, 2},
        {77, 0.75}, {77, 0.25}, {76, 1}, {72, 1}, {74, 1}, {72, 3},
    };
    // One bass note per bar (pickup first): C | C | G | G | C | C | F | C G | C
    const std::vector<Note> bass = {
        {0, 1}, {48, 3}, {43, 3}, {43, 3}, {48, 3}, {48, 3}, {41, 3}, {48, 2}, {43, 1}, {48, 3},
    };
    return render(melody, bass, 110);
}

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

std::vector<float> synthesizeTune(const Entry& e) {
    const std::string n = lower(e.name + " " + e.look);
    if (n.find("hbd") != std::string::npos || n.find("birthday") != std::string::npos) return birthdayTune();
    if (n.find("level") != std::string::npos) return levelTune();
    return mainTune();
}

bool writeMusic(const Entry& e, const std::string& outDir, std::string* err) {
    if (e.name.empty()) return fail(err, "music without a name");
    const std::string mp3 = encodeMp3(synthesizeTune(e), kSampleRate);
    if (mp3.empty()) return fail(err, e.name + ": MP3 encoding failed");
    return writeFileAtomic(outDir, e.name, mp3, err);
}

}  // namespace assetgen
