// Sound effects: each name is matched to a small recipe (tick, pour, snap, ...)
// and synthesized, then encoded as MP3.
#include <algorithm>
#include <cctype>
#include <functional>

#include "tools/assetgen/audio_effects.h"
#include "tools/assetgen/audio_output.h"
#include "tools/assetgen/audio_synth.h"
#include "tools/assetgen/generators.h"

namespace assetgen {
namespace {

using namespace synth;
using Buf = std::vector<float>;

// Turns a sound entry into samples by adding tones, sweeps and filtered noise into one buffer,
// then encodes and writes it. writeSound() checks the name and calls synthesizeEffect(), which
// looks for a keyword in the lower-cased name, then in the look text, and falls back to a plain
// chime. The recipes take times in seconds and mix their layers by addition, so the level is set
// once at the end. One noise source, made from the entry's name, is passed through the recipe, so
// the order of the draws is part of the result.
Buf tick(Noise& rng) {
    Buf b = buffer(0.2);
    tone(b, 0, 0.08, 2200, 0.6, 0.001, 0.012);
    noise(b, rng, 0, 0.03, 6000, 3000, 0.5, [](double t) { return env(t, 0.0005, 0.006); });
    return b;
}

Buf pour(Noise& rng, double len) {
    Buf b = buffer(len);
    // A half sine over the length starts and ends at zero, so the sound does not click at either
    // end; for 1.6 s it peaks at 0.8 s. The 9 Hz ripple moves the level between 0.6 and 1.0 of
    // that curve.
    noise(b, rng, 0, len, 500, 2500, 0.9, [len](double t) {
        const double x = t / len;
        return std::sin(kPi * x) * (0.8 + 0.2 * std::sin(2 * kPi * 9 * t));
    });
    return b;
}

// Three layers: a bright noise burst that darkens from 7000 to 1200, a short 900 Hz knock under
// it, and a weaker noise 0.05 s later as an after-sound.
Buf snap(Noise& rng) {
    Buf b = buffer(0.35);
    noise(b, rng, 0, 0.3, 7000, 1200, 1.0, [](double t) { return env(t, 0.0005, 0.03); });
    tone(b, 0, 0.12, 900, 0.4, 0.001, 0.02);
    noise(b, rng, 0.05, 0.15, 3000, 800, 0.3, [](double t) { return env(t, 0.001, 0.04); });
    return b;
}

// Joins the tail of a buffer over its head, so that played on a loop it wraps without a seam.
Buf loopable(Buf b, double overlap) {
    const size_t o = static_cast<size_t>(overlap * kSampleRate);
    // A buffer no longer than two overlaps is returned unjoined. Beyond that n is larger than o,
    // so the tail being read lies clear of the head being rewritten.
    if (b.size() <= 2 * o) return b;
    const size_t n = b.size() - o;
    for (size_t i = 0; i < o; ++i) {
        const float w = static_cast<float>(i) / static_cast<float>(o);
        // At i = 0 the weight is 0, so the first sample becomes b[n], the one that followed b[n -
        // 1], the new last sample. That makes the wrap continuous. By the end of the overlap the
        // original head has taken over.
        b[i] = b[i] * w + b[n + i] * (1 - w);
    }
    // The result is shorter by the overlap: 2.2 s with an overlap of 0.2 s gives 2.0 s.
    b.resize(n);
    return b;
}

// A steady drone made to loop: whole cycles of each partial over the length.
Buf hum(Noise& rng, double len) {
    const double overlap = 0.2;
    // The extra 0.2 s is used up by loopable(), which leaves the length asked for.
    Buf b = buffer(len + overlap);
    for (auto [f, g] : {std::pair{55.0, 0.6}, {110.0, 0.3}, {165.0, 0.12}}) {
        for (size_t i = 0; i < b.size(); ++i) {
            const double t = static_cast<double>(i) / kSampleRate;
            // With a length of 2 s the partials make 110, 220 and 330 cycles and the 2 Hz swell
            // makes 4, so head and tail are in phase where they are blended. A length of 1.3 s
            // would give 71.5 cycles at 55 Hz, and the two would cancel in the middle of the
            // blend.
            b[i] += static_cast<float>(g * (1 + 0.08 * std::sin(2 * kPi * 2 * t)) * std::sin(2 * kPi * f * t));
        }
    }
    noise(b, rng, 0, len + overlap, 300, 300, 0.15, [](double) { return 1.0; });
    return loopable(std::move(b), overlap);
}

Buf door(Noise& rng, bool opening) {
    Buf b = buffer(0.9);
    if (opening) {  // a creak: a wobbling low tone
        const size_t n = static_cast<size_t>(0.6 * kSampleRate);
        double phase = 0;
        for (size_t i = 0; i < n; ++i) {
            const double t = static_cast<double>(i) / kSampleRate;
            // The phase is summed sample by sample because the pitch keeps changing; multiplying
            // the current pitch by t would make the phase jump. The centre climbs from 180 to 216
            // Hz over the 0.6 s and wavers by 25 Hz around that.
            phase += 2 * kPi * (180 + 60 * t + 25 * std::sin(2 * kPi * 7 * t)) / kSampleRate;
            const double e = std::sin(kPi * t / 0.6);
            b[i] += static_cast<float>(0.4 * e * (std::sin(phase) + 0.5 * std::sin(3 * phase)));
        }
    }
    // The thud follows the creak when the door opens and comes at once when it closes. Opening
    // fills the buffer exactly, as 0.6 + 0.3 = 0.9 s.
    const double at = opening ? 0.6 : 0.0;
    tone(b, at, 0.3, 70, 0.9, 0.002, 0.06, {1.0, 0.4});
    noise(b, rng, at, 0.25, 900, 200, 0.6, [](double t) { return env(t, 0.001, 0.03); });
    return b;
}

Buf whoosh(Noise& rng, double len, double from, double to) {
    Buf b = buffer(len);
    // The squared sine is flat at both ends and peaks halfway, so the sound swells and fades
    // softly. Swapping from and to turns a rising whoosh into a falling one.
    noise(b, rng, 0, len, from, to, 0.9, [len](double t) { return std::pow(std::sin(kPi * t / len), 2); });
    return b;
}

Buf lighter(Noise& rng, bool flame) {
    Buf b = buffer(flame ? 1.2 : 0.7);
    tone(b, 0, 0.06, 3000, 0.5, 0.0005, 0.008);
    noise(b, rng, 0, 0.04, 8000, 5000, 0.6, [](double t) { return env(t, 0.0005, 0.005); });
    const double len = flame ? 1.05 : 0.55;
    // The smallest of three values shapes the flame: full level, a rise over the first 0.08 s and
    // a fall over the last 0.25 s. With a length of 1.05 s, the level is 0.5 at 0.04 s and again
    // at 0.925 s.
    noise(b, rng, 0.08, len, 400, 1500, 0.8,
          [len](double t) { return std::min({1.0, t / 0.08, (len - t) / 0.25}); });
    return b;
}

Buf crackle(Noise& rng, double len, int pops, double cut) {
    Buf b = buffer(len);
    noise(b, rng, 0, len, 200, 200, 0.08, [](double) { return 1.0; });
    for (int i = 0; i < pops; ++i) {
        // Keeps 0.05 s free at the end so that a pop of 0.04 s fits, which needs a length above
        // 0.05 s. Place and gain are drawn in separate statements, because the order of draws
        // inside one argument list is not fixed.
        const double at = rng.unit() * (len - 0.05);
        const double g = 0.3 + 0.7 * rng.unit();
        noise(b, rng, at, 0.04, cut, cut / 3, g, [](double t) { return env(t, 0.0003, 0.004); });
    }
    return b;
}

// The order of the two pitches gives the character: 300 to 900 rises like a pop, 420 to 160 falls
// like a drop.
Buf blip(double f0, double f1) {
    Buf b = buffer(0.25);
    sweep(b, 0, 0.2, f0, f1, 0.8, 0.002, 0.04);
    return b;
}

// A falling whistle fills the first 0.7 s. The bang then starts at that moment with noise over a
// 60 Hz thump, and its 1.1 s of noise end exactly with the buffer.
Buf firework(Noise& rng) {
    Buf b = buffer(1.8);
    sweep(b, 0, 0.7, 1800, 700, 0.35, 0.05, 1.0);
    noise(b, rng, 0.7, 1.1, 3000, 300, 1.0, [](double t) { return env(t, 0.002, 0.25); });
    tone(b, 0.7, 0.4, 60, 0.8, 0.002, 0.08);
    return b;
}

Buf chimes(double len, std::initializer_list<int> notes) {
    Buf b = buffer(len);
    double at = 0;
    // Spreads the starts over all but the last 0.5 s, so the final note has time to ring. Five
    // notes in 1.8 s are 0.26 s apart; the last starts at 1.04 s and has 0.76 s left. The length
    // must be above 0.5 s to keep the notes in order.
    const double step = (len - 0.5) / static_cast<double>(notes.size());
    for (int n : notes) {
        tone(b, at, len - at, midiHz(n), 0.35, 0.003, 0.25, {1.0, 0.0, 0.3, 0.0, 0.1});
        at += step;
    }
    return b;
}

Buf claps(Noise& rng, int count, double gap) {
    Buf b = buffer(count * gap + 0.2);
    for (int i = 0; i < count; ++i)
        noise(b, rng, i * gap, 0.15, 2500, 900, 1.0, [](double t) {
            // A second, weaker hit 11 ms after the first makes a clap sound like two hands and not
            // like a single click.
            return env(t, 0.0008, 0.012) + 0.6 * env(t - 0.011, 0.0008, 0.012);
        });
    return b;
}

// Six syllables 0.2 s apart, each 0.16 s long, which leaves a short gap between them. The pitch
// sinks by 4% of the base per syllable: from 520 Hz the last one is at 416 Hz. Within a syllable
// it slides down from 1.2 times that pitch, with a quiet octave above.
Buf giggle(double base) {
    Buf b = buffer(1.4);
    for (int i = 0; i < 6; ++i) {
        const double at = i * 0.2;
        const double f = base * (1.0 - 0.04 * i);
        sweep(b, at, 0.16, f * 1.2, f, 0.5, 0.01, 0.06);
        tone(b, at, 0.16, f * 2, 0.15, 0.01, 0.05);
    }
    return b;
}

Buf boing() {
    Buf b = buffer(0.7);
    sweep(b, 0, 0.35, 200, 800, 0.7, 0.005, 0.3);
    // Starts at 0.35 s and 800 Hz, where the first sweep ends, so the two join into one bounce.
    sweep(b, 0.35, 0.3, 800, 500, 0.4, 0.005, 0.1);
    return b;
}

Buf chime() { return chimes(1.0, {76, 84}); }

bool contains(const std::string& hay, const char* needle) { return hay.find(needle) != std::string::npos; }

std::string lower(std::string s) {
    // The cast matters: tolower() is undefined for negative values, which a plain char can hold
    // for bytes above 127.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// First recipe whose keyword the text holds; nullptr when none does.
std::function<Buf(Noise&)> recipeFor(const std::string& text) {
    struct Rule {
        const char* word;
        std::function<Buf(Noise&)> make;
    };
    // The order decides the result, because keywords match anywhere in the text and the first hit
    // wins. A longer keyword must stand before a shorter one it contains: "crackle" before
    // "crack", "particle 1" before "particle". "PARTICLE 1.mp3" thus gets three notes in 1.0 s and
    // "PARTICLE.mp3" five in 1.8 s. The keywords are lower case, so the caller has to lower the
    // text first.
    static const Rule rules[] = {
        {"clap", [](Noise& r) { return claps(r, 5, 0.28); }},
        {"laugh", [](Noise&) { return giggle(520); }},
        {"giggle", [](Noise&) { return giggle(520); }},
        {"blow", [](Noise& r) { return whoosh(r, 0.9, 1200, 600); }},
        {"jump", [](Noise&) { return boing(); }},
        {"firework", [](Noise& r) { return firework(r); }},
        {"crackle", [](Noise& r) { return loopable(crackle(r, 1.8, 30, 5000), 0.2); }},
        {"lighter fire", [](Noise& r) { return lighter(r, true); }},
        {"flame", [](Noise& r) { return lighter(r, true); }},
        {"lighter", [](Noise& r) { return lighter(r, false); }},
        {"crack", [](Noise& r) { return snap(r); }},
        {"snap", [](Noise& r) { return snap(r); }},
        {"oven on", [](Noise& r) { return tick(r); }},
        {"knob", [](Noise& r) { return tick(r); }},
        {"oven sound", [](Noise& r) { return hum(r, 2.0); }},
        {"hum", [](Noise& r) { return hum(r, 2.0); }},
        {"drone", [](Noise& r) { return hum(r, 2.0); }},
        {"door select", [](Noise&) { return chimes(1.0, {79, 84, 88}); }},
        {"jingle", [](Noise&) { return chimes(1.0, {79, 84, 88}); }},
        {"door open", [](Noise& r) { return door(r, true); }},
        {"creak", [](Noise& r) { return door(r, true); }},
        {"door", [](Noise& r) { return door(r, true); }},
        {"close", [](Noise& r) { return door(r, false); }},
        {"thud", [](Noise& r) { return door(r, false); }},
        {"pour", [](Noise& r) { return pour(r, 1.6); }},
        {"fall", [](Noise&) { return blip(420, 160); }},
        {"plop", [](Noise&) { return blip(420, 160); }},
        {"milk", [](Noise& r) { return pour(r, 1.2); }},
        {"particle 1", [](Noise&) { return chimes(1.0, {76, 79, 84}); }},
        {"particle", [](Noise&) { return chimes(1.8, {72, 76, 79, 84, 88}); }},
        {"fanfare", [](Noise&) { return chimes(1.8, {72, 76, 79, 84, 88}); }},
        {"sparkle", [](Noise&) { return chimes(1.2, {79, 83, 86, 91}); }},
        {"chime", [](Noise&) { return chime(); }},
        {"eat", [](Noise& r) { return crackle(r, 0.5, 9, 3000); }},
        {"crumb", [](Noise& r) { return crackle(r, 0.6, 12, 3500); }},
        {"crunch", [](Noise& r) { return crackle(r, 0.5, 9, 3000); }},
        {"camera", [](Noise& r) {
             Buf b = tick(r);
             Buf c = whoosh(r, 0.2, 4000, 2000);
             // Mixes over the shorter of the two buffers, so a change to either length cannot run
             // past the end of the other.
             for (size_t i = 0; i < std::min(b.size(), c.size()); ++i) b[i] += 0.5f * c[i];
             return b;
         }},
        {"click", [](Noise& r) { return tick(r); }},
        {"tap", [](Noise& r) { return tick(r); }},
        {"button", [](Noise& r) { return tick(r); }},
        {"tick", [](Noise& r) { return tick(r); }},
        {"cutting", [](Noise& r) { return whoosh(r, 0.5, 2500, 5000); }},
        {"slic", [](Noise& r) { return whoosh(r, 0.5, 2500, 5000); }},
        {"spread", [](Noise& r) { return whoosh(r, 0.8, 600, 900); }},
        {"candle out", [](Noise& r) { return whoosh(r, 0.3, 1500, 500); }},
        {"pop", [](Noise&) { return blip(300, 900); }},
        {"put", [](Noise&) { return blip(500, 250); }},
        {"drop", [](Noise&) { return blip(500, 250); }},
        {"entry", [](Noise& r) { return whoosh(r, 0.6, 400, 2500); }},
        {"exit", [](Noise& r) { return whoosh(r, 0.6, 2500, 400); }},
        {"move", [](Noise& r) { return whoosh(r, 0.7, 300, 500); }},
        {"slide", [](Noise& r) { return whoosh(r, 0.7, 300, 500); }},
        {"whoosh", [](Noise& r) { return whoosh(r, 0.6, 400, 2500); }},
        {"select", [](Noise&) { return chime(); }},
    };
    for (const Rule& rule : rules)
        if (contains(text, rule.word)) return rule.make;
    return nullptr;
}

}  // namespace

std::vector<float> synthesizeEffect(const Entry& e) {
    Noise rng(e.name);
    auto make = recipeFor(lower(e.name));
    // The look text is a second chance and is read only when the name matches no keyword.
    if (!make) make = recipeFor(lower(e.look));
    Buf b = make ? make(rng) : chime();
    // Comes after the mixing because added layers can exceed full scale; the partials of hum()
    // alone sum to 1.02 before the swell.
    normalise(b, 0.8f);
    return b;
}

bool writeSound(const Entry& e, const std::string& outDir, std::string* err) {
    // The name is needed as the file name and to make the noise source, so an empty one is refused
    // before any work is done.
    if (e.name.empty()) return fail(err, "sound without a name");
    const std::string mp3 = encodeMp3(synthesizeEffect(e), kSampleRate);
    // Empty encoder output counts as a failure, and the call ends before a file is written.
    if (mp3.empty()) return fail(err, e.name + ": MP3 encoding failed");
    return writeFileAtomic(outDir, e.name, mp3, err);
}

}  // namespace assetgen
