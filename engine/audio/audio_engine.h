// The game's audio: one background-music channel and any number of sound effects.
// Every call is safe with any argument: a missing or unreadable file plays nothing,
// volumes are clamped to 0..1, and unknown effect ids are ignored.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace engine {

/// Maps a file name the game uses to a full path; "" means "not found".
using AudioPathResolver = std::function<std::string(const std::string&)>;

class AudioEngine {
public:
    virtual ~AudioEngine() = default;

    /// Starts `file` as the background music, replacing any track; loops forever when `loop`.
    virtual void playBackgroundMusic(const std::string& file, bool loop = true) = 0;
    /// Stops the background music and forgets the track.
    virtual void stopBackgroundMusic() = 0;
    /// Pauses the background music where it is.
    virtual void pauseBackgroundMusic() = 0;
    /// Resumes paused background music; does nothing when none is paused.
    virtual void resumeBackgroundMusic() = 0;
    /// True while a track is playing (false when paused, stopped, finished or never started).
    virtual bool isBackgroundMusicPlaying() const = 0;
    /// Background-music volume, 0..1 (clamped); kept for later tracks too. Default 1.
    virtual void setBackgroundMusicVolume(float volume) = 0;
    /// The volume last set, 0..1.
    virtual float getBackgroundMusicVolume() const = 0;

    /// Plays an effect: `pitch` 1 is unchanged, `pan` -1 (left) .. 1 (right), `gain` 0..1.
    /// Returns the effect's id: never 0, each larger than the one before. A file that
    /// cannot be played still gets a fresh id, so stopping it later is harmless.
    virtual unsigned playEffect(const std::string& file, bool loop = false, float pitch = 1.0f,
                                float pan = 0.0f, float gain = 1.0f) = 0;
    /// Decodes effect `file` ahead, off the frame, so that its first playEffect does not decode
    /// it there (a song takes a frame's time or more). Not recorded; nothing to hear.
    virtual void preloadEffect(const std::string& file) { (void)file; }
    /// Stops one effect; a finished, stopped or unknown id does nothing.
    virtual void stopEffect(unsigned id) = 0;
    /// Stops every effect.
    virtual void stopAllEffects() = 0;
    /// Pauses every playing effect.
    virtual void pauseAllEffects() = 0;
    /// Resumes every paused effect.
    virtual void resumeAllEffects() = 0;
    /// Effects volume, 0..1 (clamped), multiplied into every effect's gain, playing ones included. Default 1.
    virtual void setEffectsVolume(float volume) = 0;
    /// The volume last set, 0..1.
    virtual float getEffectsVolume() const = 0;
};

/// An engine that plays nothing but keeps volumes, ids and the music state; the default.
class NullAudio : public AudioEngine {
public:
    void playBackgroundMusic(const std::string& file, bool loop = true) override;
    void stopBackgroundMusic() override;
    void pauseBackgroundMusic() override;
    void resumeBackgroundMusic() override;
    bool isBackgroundMusicPlaying() const override;
    void setBackgroundMusicVolume(float volume) override;
    float getBackgroundMusicVolume() const override;
    unsigned playEffect(const std::string& file, bool loop = false, float pitch = 1.0f, float pan = 0.0f,
                        float gain = 1.0f) override;
    void stopEffect(unsigned id) override;
    void stopAllEffects() override;
    void pauseAllEffects() override;
    void resumeAllEffects() override;
    void setEffectsVolume(float volume) override;
    float getEffectsVolume() const override;

private:
    unsigned lastId_ = 0;
    bool musicLoaded_ = false;
    bool musicPaused_ = false;
    float musicVolume_ = 1.0f;
    float effectsVolume_ = 1.0f;
};

/// The process-wide audio engine; a NullAudio until one is set.
AudioEngine& audio();
/// Installs `engine` as the process-wide audio engine (nullptr restores the silent default)
/// and returns it. The previous engine is destroyed.
AudioEngine& setAudioEngine(std::unique_ptr<AudioEngine> engine);

/// `v` clamped to 0..1, with NaN as 0.
float clampUnit(float v);

}  // namespace engine
