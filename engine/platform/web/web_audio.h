// Sound in the page through Web Audio: effects and music decoded by the browser from the
// pack's MP3 files, with the desktop backend's volume, pause and stop semantics. Browsers let
// sound start only after a touch; what plays before it is heard from then on.
#pragma once

#include <string>

#include "engine/audio/audio_engine.h"

namespace engine {

class WebAudio : public AudioEngine {
public:
    /// `resolve`: file name -> full path in the page's file system ("" = missing).
    explicit WebAudio(AudioPathResolver resolve);
    ~WebAudio() override;

    void playBackgroundMusic(const std::string& file, bool loop = true) override;
    void stopBackgroundMusic() override;
    void pauseBackgroundMusic() override;
    void resumeBackgroundMusic() override;
    bool isBackgroundMusicPlaying() const override;
    void setBackgroundMusicVolume(float volume) override;
    float getBackgroundMusicVolume() const override;
    unsigned playEffect(const std::string& file, bool loop = false, float pitch = 1.0f, float pan = 0.0f,
                        float gain = 1.0f) override;
    void preloadEffect(const std::string& file) override;
    void stopEffect(unsigned id) override;
    void stopAllEffects() override;
    void pauseAllEffects() override;
    void resumeAllEffects() override;
    void setEffectsVolume(float volume) override;
    float getEffectsVolume() const override;

private:
    std::string resolve(const std::string& file) const;
    AudioPathResolver resolve_;
    float musicVolume_ = 1, effectsVolume_ = 1;
    unsigned nextId_ = 1;
};

}  // namespace engine
