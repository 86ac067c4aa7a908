/*
 * Passes sounds to the audio engine. playEffect does not consult the effects switch, so a
 * switched-off effect is still started and only the engine's volume silences it.
 */
#include "game/toolkit/sound.h"

#include "engine/audio/audio_engine.h"
#include "game/app/globals.h"

void TapSound() { cakeparty::playEffect("Other button.mp3"); }

void TapButtonSound() { cakeparty::playEffect("Tap Button.mp3"); }

namespace cakeparty {

unsigned playEffect(const std::string& file, bool loop) {
    return engine::audio().playEffect(file, loop, 1.0f, 0.0f, 1.0f);
}

void startBackgroundMusic(const std::string& file) {
    engine::audio().playBackgroundMusic(file, true);
    if (music == 1) engine::audio().setBackgroundMusicVolume(kMusicOnVolume);
}

void applyMusicVolume() { engine::audio().setBackgroundMusicVolume(music == 1 ? kMusicOnVolume : 0.0f); }

void applyEffectsVolume() { engine::audio().setEffectsVolume(effects == 1 ? kEffectsOnVolume : 0.0f); }

// The switch must flip before the volume is applied, because applyMusicVolume reads it: from 1 it
// becomes 0 and the volume 0.0.
int toggleMusic() {
    music = music == 1 ? 0 : 1;
    applyMusicVolume();
    return music;
}

int toggleEffects() {
    effects = effects == 1 ? 0 : 1;
    applyEffectsVolume();
    return effects;
}

}  // namespace cakeparty
