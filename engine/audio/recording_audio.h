// An audio engine that writes down every call the game makes, for tests and the trace.
// It can pass each call on to another engine, so a desktop run records and plays at once.
// Its own ids and state never depend on the engine it forwards to, so a trace is the same
// with or without a sound card.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/audio/audio_engine.h"

namespace engine {

/// One call made to the audio engine. Queries are not recorded.
struct AudioCall {
    enum class Kind {
        Effect,            ///< file, loop, pitch, pan, gain, id
        EffectStop,        ///< id
        EffectsStopAll,
        EffectsPauseAll,
        EffectsResumeAll,
        Music,             ///< file, loop
        MusicStop,
        MusicPause,
        MusicResume,
        MusicVolume,       ///< value (as clamped)
        EffectsVolume,     ///< value (as clamped)
    };
    Kind kind = Kind::Effect;
    std::string file{};
    bool loop = false;
    unsigned id = 0;
    float value = 0.0f;
    float pitch = 1.0f;
    float pan = 0.0f;
    float gain = 1.0f;
};

/// The trace's event name for a kind: "effect", "effect_stop", ..., "volume" for both volumes.
std::string_view traceEventName(AudioCall::Kind kind);
/// For the two volume kinds, the trace's channel name ("music" or "effects"); "" otherwise.
std::string_view traceVolumeChannel(AudioCall::Kind kind);

class RecordingAudio : public AudioEngine {
public:
    /// Records only; or records and forwards every call to `forwardTo` (owned).
    explicit RecordingAudio(std::unique_ptr<AudioEngine> forwardTo = nullptr);

    /// Every call so far (or the latest ones, see setHistoryLimit), oldest first.
    const std::vector<AudioCall>& calls() const { return calls_; }
    /// Keeps only about the latest `limit` calls in calls() (0: none; the observer still sees
    /// every call), so a long run does not grow. Unlimited by default.
    void setHistoryLimit(size_t limit);
    /// Forgets the calls so far (state and ids are kept).
    void clearCalls() { calls_.clear(); }
    /// The files of every effect played so far, in order.
    std::vector<std::string> effectsPlayed() const;
    /// Called with each call as it is recorded (empty to switch off).
    void setObserver(std::function<void(const AudioCall&)> observer) { observer_ = std::move(observer); }
    /// True for an id that was started and not yet stopped (one by one or all at once). Only
    /// the latest 256 effects started without loop count: older ones are long over.
    bool isEffectPlaying(unsigned id) const { return playing_.count(id) != 0; }
    /// Ids started and not yet stopped, ascending.
    const std::set<unsigned>& playingEffects() const { return playing_; }
    /// True while effects are paused by pauseAllEffects().
    bool areEffectsPaused() const { return effectsPaused_; }
    /// The track last started and not stopped, or "".
    const std::string& currentMusic() const { return music_; }
    /// The engine calls are forwarded to, or nullptr.
    AudioEngine* forwardTarget() const { return forward_.get(); }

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
    void record(AudioCall call);

    std::unique_ptr<AudioEngine> forward_;
    std::vector<AudioCall> calls_;
    std::function<void(const AudioCall&)> observer_;
    unsigned lastId_ = 0;
    std::set<unsigned> playing_;
    std::unordered_map<unsigned, unsigned> forwardIds_;  // our id -> the forwarded engine's id
    std::deque<unsigned> oneShots_;  // effects started without loop, oldest first
    size_t historyLimit_ = SIZE_MAX;
    bool effectsPaused_ = false;
    std::string music_;
    bool musicPaused_ = false;
    float musicVolume_ = 1.0f;
    float effectsVolume_ = 1.0f;
};

}  // namespace engine
