// How every scene plays sounds: effects by file name at pitch 1, pan 0, gain 1, and the
// music and effects switches realised through the audio engine's volumes.
#pragma once

#include <string>

/// Plays "Other button.mp3", the tap on most things.
void TapSound();
/// Plays "Tap Button.mp3", the tap on a few big buttons.
void TapButtonSound();

namespace cakeparty {

/// Background-music volume while `music` is on.
inline constexpr float kMusicOnVolume = 0.05f;
/// Effects volume while `effects` is on.
inline constexpr float kEffectsOnVolume = 1.0f;

/// Plays an effect at pitch 1.0, pan 0.0, gain 1.0; loops when `loop` (default off). Returns its id.
unsigned playEffect(const std::string& file, bool loop = false);

/// Starts `file` as the looping background track (replacing any), then sets the music volume to
/// 0.05 when `music` is on; when it is off the volume is left as it is.
void startBackgroundMusic(const std::string& file);

/// Flips `music` (1 -> 0, anything else -> 1) and sets the music volume to match. Returns the new value.
int toggleMusic();
/// Flips `effects` (1 -> 0, anything else -> 1) and sets the effects volume to match. Returns the new value.
int toggleEffects();

/// Sets the music volume for the current `music` switch (0.05 on, 0.0 off).
void applyMusicVolume();
/// Sets the effects volume for the current `effects` switch (1.0 on, 0.0 off).
void applyEffectsVolume();

}  // namespace cakeparty
