// The real audio backend on SDL2_mixer: effects as decoded chunks on mixer channels,
// the background music as the mixer's music stream. Without a usable audio device it
// stays silent (with a diagnostic) and still answers every call.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/audio_engine.h"
#include "engine/core/background.h"

struct Mix_Chunk;
struct _Mix_Music;

namespace engine {

/// How the device is opened.
struct SdlMixerAudioDef {
    int frequency = 44100;     ///< samples per second
    int channels = 2;          ///< output channels (2 = stereo)
    int chunkSize = 1024;      ///< samples per mixing buffer
    int mixChannels = 16;      ///< effect channels to start with; more are added when all are busy
    int maxMixChannels = 256;  ///< beyond this many busy channels a new effect plays nothing
    AudioPathResolver resolve{}; ///< file name -> full path ("" = missing); empty means identity
};

/// Only one may be open at a time; a second one made while the first lives stays silent.
class SdlMixerAudio : public AudioEngine {
public:
    explicit SdlMixerAudio(SdlMixerAudioDef def = {});
    ~SdlMixerAudio() override;
    SdlMixerAudio(const SdlMixerAudio&) = delete;
    SdlMixerAudio& operator=(const SdlMixerAudio&) = delete;

    /// True when the device opened and sound is really played.
    bool isOpen() const { return open_; }
    /// Replaces the path resolver (empty means identity); takes effect for files not yet loaded.
    void setPathResolver(AudioPathResolver resolve);
    /// True while the effect with `id` is playing or paused; false once it ended or was stopped.
    bool isEffectPlaying(unsigned id) const;
    /// The mixer channel playing effect `id`, or -1 when it is not playing.
    int channelOf(unsigned id) const;

    void playBackgroundMusic(const std::string& file, bool loop = true) override;
    void stopBackgroundMusic() override;
    void pauseBackgroundMusic() override;
    void resumeBackgroundMusic() override;
    bool isBackgroundMusicPlaying() const override;
    void setBackgroundMusicVolume(float volume) override;
    float getBackgroundMusicVolume() const override;
    unsigned playEffect(const std::string& file, bool loop = false, float pitch = 1.0f, float pan = 0.0f,
                        float gain = 1.0f) override;
    /// Decodes it on the background worker; its first play takes the result, waiting if need be.
    void preloadEffect(const std::string& file) override;
    void stopEffect(unsigned id) override;
    void stopAllEffects() override;
    void pauseAllEffects() override;
    void resumeAllEffects() override;
    void setEffectsVolume(float volume) override;
    float getEffectsVolume() const override;

private:
    struct Channel {
        unsigned id = 0;  // effect last started here; 0 = none
        float gain = 1.0f;
    };

    std::string resolve(const std::string& file) const;
    Mix_Chunk* chunkFor(const std::string& file);
    int freeChannel();
    void applyVolume(int channel) const;

    SdlMixerAudioDef def_;
    bool open_ = false;
    bool mixerInited_ = false;
    unsigned lastId_ = 0;
    float musicVolume_ = 1.0f;
    float effectsVolume_ = 1.0f;
    std::vector<Channel> channels_;
    std::unordered_map<std::string, Mix_Chunk*> chunks_;  // by full path; nullptr = cannot load
    // Effects being decoded ahead, by full path: the job and where it leaves the sound.
    struct Preload {
        struct Decoded {
            Mix_Chunk* chunk = nullptr;
            std::string error;  // why not, taken on the thread that decoded it
        };
        std::shared_ptr<BackgroundJob> job;
        std::shared_ptr<Decoded> decoded;
    };
    std::unordered_map<std::string, Preload> preloads_;
    _Mix_Music* music_ = nullptr;
};

}  // namespace engine
