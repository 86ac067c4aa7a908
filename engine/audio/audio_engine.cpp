/*
 * Holds one process-wide audio engine in a slot that starts with a silent engine and is refilled
 * by setAudioEngine, so audio() has one to return. The silent engine plays nothing but tracks
 * music state, volumes and effect ids for callers that query them.
 */
#include "engine/audio/audio_engine.h"

#include <cmath>

namespace engine {

float clampUnit(float v) {
    // NaN fails both comparisons, so without its own test it would be returned unchanged.
    if (std::isnan(v) || v < 0.0f) return 0.0f;
    return v > 1.0f ? 1.0f : v;
}

void NullAudio::playBackgroundMusic(const std::string& file, bool loop) {
    musicLoaded_ = !file.empty();
    musicPaused_ = false;
}
void NullAudio::stopBackgroundMusic() { musicLoaded_ = musicPaused_ = false; }
// Pausing with no track loaded leaves the flag false.
void NullAudio::pauseBackgroundMusic() { musicPaused_ = musicLoaded_; }
void NullAudio::resumeBackgroundMusic() { musicPaused_ = false; }
bool NullAudio::isBackgroundMusicPlaying() const { return musicLoaded_ && !musicPaused_; }
void NullAudio::setBackgroundMusicVolume(float volume) { musicVolume_ = clampUnit(volume); }
float NullAudio::getBackgroundMusicVolume() const { return musicVolume_; }
unsigned NullAudio::playEffect(const std::string&, bool, float, float, float) { return ++lastId_; }
void NullAudio::stopEffect(unsigned) {}
void NullAudio::stopAllEffects() {}
void NullAudio::pauseAllEffects() {}
void NullAudio::resumeAllEffects() {}
void NullAudio::setEffectsVolume(float volume) { effectsVolume_ = clampUnit(volume); }
float NullAudio::getEffectsVolume() const { return effectsVolume_; }

namespace {
std::unique_ptr<AudioEngine>& current() {
    static std::unique_ptr<AudioEngine> engine = std::make_unique<NullAudio>();
    return engine;
}
}  // namespace

AudioEngine& audio() { return *current(); }

AudioEngine& setAudioEngine(std::unique_ptr<AudioEngine> engine) {
    // Destroy the old engine before the new one takes the device.
    current().reset();
    // audio() dereferences this slot, so nullptr must become a NullAudio. References obtained from
    // audio() before the swap are no longer valid.
    current() = engine ? std::move(engine) : std::make_unique<NullAudio>();
    return *current();
}

}  // namespace engine
