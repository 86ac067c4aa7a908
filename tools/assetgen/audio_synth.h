// Small synthesis kit for the pack's effects and tunes: a sample buffer that
// voices are mixed into, each with its own envelope.
#pragma once

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/assetgen/audio_output.h"

namespace assetgen::synth {

inline constexpr double kPi = 3.14159265358979323846;

/// Frequency (Hz) of a MIDI note number (69 = A4 = 440 Hz).
inline double midiHz(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

/// Deterministic noise source, seeded from a name so a rebuild makes the same file.
class Noise {
public:
    explicit Noise(const std::string& seed) {
        for (unsigned char c : seed) state_ = (state_ ^ c) * 1099511628211ull;
        if (state_ == 0) state_ = 1;
    }
    /// Uniform in [-1, 1].
    float next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        return static_cast<float>((state_ >> 11) * (2.0 / 9007199254740992.0) - 1.0);
    }
    /// Uniform in [0, 1).
    float unit() { return (next() + 1.0f) * 0.5f; }

private:
    std::uint64_t state_ = 1469598103934665603ull;
};

/// A mono buffer of `seconds` at kSampleRate.
inline std::vector<float> buffer(double seconds) {
    return std::vector<float>(static_cast<size_t>(std::max(0.0, seconds) * kSampleRate), 0.0f);
}

/// Attack/decay envelope: rises over a seconds, then decays exponentially with time constant d.
inline double env(double t, double a, double d) {
    if (t < 0) return 0;
    if (t < a) return t / a;
    return std::exp(-(t - a) / d);
}

/// Adds a sine (with optional harmonics weights) of frequency f from `start` for `len` seconds,
/// with an attack a and decay time constant d, faded to zero at the end so it never clicks.
inline void tone(std::vector<float>& buf, double start, double len, double f, double gain, double a,
                 double d, std::initializer_list<double> harmonics = {1.0}) {
    const size_t s0 = static_cast<size_t>(std::max(0.0, start) * kSampleRate);
    const size_t n = static_cast<size_t>(len * kSampleRate);
    const double fade = std::min(0.01, len / 4);
    for (size_t i = 0; i < n && s0 + i < buf.size(); ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        double v = 0;
        int h = 1;
        for (double w : harmonics) v += w * std::sin(2 * kPi * f * h++ * t);
        double e = env(t, a, d);
        if (len - t < fade) e *= (len - t) / fade;
        buf[s0 + i] += static_cast<float>(gain * e * v);
    }
}

/// Adds a sine sweeping exponentially from f0 to f1 over len seconds.
inline void sweep(std::vector<float>& buf, double start, double len, double f0, double f1, double gain,
                  double a, double d) {
    const size_t s0 = static_cast<size_t>(std::max(0.0, start) * kSampleRate);
    const size_t n = static_cast<size_t>(len * kSampleRate);
    double phase = 0;
    for (size_t i = 0; i < n && s0 + i < buf.size(); ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        const double f = f0 * std::pow(f1 / f0, t / len);
        phase += 2 * kPi * f / kSampleRate;
        double e = env(t, a, d);
        if (len - t < 0.01) e *= (len - t) / 0.01;
        buf[s0 + i] += static_cast<float>(gain * e * std::sin(phase));
    }
}

/// Adds noise through a one-pole low-pass (cutoff cut Hz, optionally sweeping to cut1) shaped by
/// an envelope function of time.
template <class Env>
void noise(std::vector<float>& buf, Noise& rng, double start, double len, double cut, double cut1,
           double gain, Env shape) {
    const size_t s0 = static_cast<size_t>(std::max(0.0, start) * kSampleRate);
    const size_t n = static_cast<size_t>(len * kSampleRate);
    double y = 0, hp = 0;
    for (size_t i = 0; i < n && s0 + i < buf.size(); ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        const double c = cut * std::pow(cut1 / cut, t / len);
        const double k = 1 - std::exp(-2 * kPi * c / kSampleRate);
        y += k * (rng.next() - y);
        hp = 0.995 * hp + 0.005 * y;  // strip the DC that a low cutoff leaves
        buf[s0 + i] += static_cast<float>(gain * shape(t) * (y - hp) * 2.5);
    }
}

/// Scales the buffer so its peak is `peak`.
inline void normalise(std::vector<float>& buf, float peak = 0.8f) {
    float m = 0;
    for (float s : buf) m = std::max(m, std::abs(s));
    if (m > 1e-6f)
        for (float& s : buf) s *= peak / m;
}

}  // namespace assetgen::synth
