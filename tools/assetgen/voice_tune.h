// The tune and level of a spoken line: what the words ask for (a question rises at its end,
// praise is bright), and one loudness for every line. Pure functions, apart from the
// programs voice.cpp runs.
#pragma once

#include <string>
#include <vector>

#include "tools/assetgen/manifest.h"

namespace assetgen {

enum class Tone { Plain, Question, Praise };

/// The words of a voice row: its look, or its file name without the extension and underscores.
std::string voiceWords(const Entry& e);

/// A question when the words end with '?', praise when the row's constraint says "praise".
Tone toneOf(const Entry& e);

/// Seconds after which the game cuts the line ("cut after N s" in the constraint), or 0.
double voiceCutSeconds(const Entry& e);

/// A line the game loops until its cut ("loops" in the constraint) is padded with silence to
/// just past the cut, so it never starts again mid-word; other lines come back as they are.
std::vector<float> padToCut(std::vector<float> pcm, const Entry& e, int rate);

/// When a word starts and ends in the spoken line, seconds.
struct SpokenWord {
    double start = 0, end = 0;
};

/// The sox effects that give a line its tune: every line a little raised for a bright
/// young voice, praise higher still, a question bent upwards over its last word.
std::vector<std::string> tuneEffects(Tone tone, const std::vector<SpokenWord>& words);

/// The samples from 40 ms before the first sound to 120 ms after the last.
std::vector<float> trimSilence(std::vector<float> pcm, int rate);

/// Loudness every voice-over is brought to: the RMS of its voiced 20 ms frames, dBFS.
inline constexpr double kVoiceLoudnessDb = -17;
/// The highest peak a voice-over may reach, dBFS.
inline constexpr double kVoicePeakDb = -1.5;

/// RMS in dBFS of the 20 ms frames of pcm that carry sound (within 30 dB of the loudest).
double voicedLoudnessDb(const std::vector<float>& pcm, int rate);

/// pcm brought to kVoiceLoudnessDb, or lower where its peak would pass kVoicePeakDb.
std::vector<float> levelLine(std::vector<float> pcm, int rate);

/// One spoken line: its samples at `rate` Hz, levelled; or why it could not be spoken.
struct SpokenLine {
    std::vector<float> pcm;
    int rate = 0;
    std::string error;
};

/// Speaks voice rows with one Festival process, each in its tune (needs festival and sox).
std::vector<SpokenLine> speakLines(const std::vector<const Entry*>& lines);

}  // namespace assetgen
