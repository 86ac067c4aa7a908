/*
 * Keeps its own account of music, effects and volumes, and turns each playback or volume command
 * into an AudioCall. Such a command updates the local state first, then goes through record(),
 * which tells the observer and stores the call, and last reaches the forwarded engine if there is
 * one. An observer that queries this object therefore already sees the new state, while the other
 * engine has not yet acted. Queries are answered from local state alone. Effect ids are issued
 * here and translated through forwardIds_ when an effect is stopped.
 */
#include "engine/audio/recording_audio.h"

namespace engine {

using Kind = AudioCall::Kind;

std::string_view traceEventName(Kind kind) {
    switch (kind) {
        case Kind::Effect: return "effect";
        case Kind::EffectStop: return "effect_stop";
        case Kind::EffectsStopAll: return "effects_stop_all";
        case Kind::EffectsPauseAll: return "effects_pause_all";
        case Kind::EffectsResumeAll: return "effects_resume_all";
        case Kind::Music: return "music";
        case Kind::MusicStop: return "music_stop";
        case Kind::MusicPause: return "music_pause";
        case Kind::MusicResume: return "music_resume";
        case Kind::MusicVolume:
        case Kind::EffectsVolume: return "volume";
    }
    // Reached only by a value outside the enumerators, since each of them returns above.
    return "";
}

std::string_view traceVolumeChannel(Kind kind) {
    if (kind == Kind::MusicVolume) return "music";
    if (kind == Kind::EffectsVolume) return "effects";
    return "";
}

RecordingAudio::RecordingAudio(std::unique_ptr<AudioEngine> forwardTo) : forward_(std::move(forwardTo)) {}

namespace {

// Effects started without loop end by themselves; this many are remembered as playing.
constexpr size_t kOneShotsKept = 256;

}  // namespace

void RecordingAudio::setHistoryLimit(size_t limit) {
    historyLimit_ = limit;
    // Drops from the front, so the newest stay: with 10 calls and a limit of 4, the first 6 go.
    if (calls_.size() > limit) calls_.erase(calls_.begin(), calls_.end() - std::ptrdiff_t(limit));
}

void RecordingAudio::record(AudioCall call) {
    if (observer_) observer_(call);
    // Must come before the trimming, where a limit of 0 would make historyLimit_ - 1 wrap around.
    if (historyLimit_ == 0) return;
    // Trimmed in halves so keeping the latest calls costs little per call.
    if (calls_.size() >= 2 * historyLimit_)
        calls_.erase(calls_.begin(), calls_.end() - std::ptrdiff_t(historyLimit_ - 1));
    calls_.push_back(std::move(call));
}

// Reads the kept history, so calls trimmed or cleared from it are missing here.
std::vector<std::string> RecordingAudio::effectsPlayed() const {
    std::vector<std::string> files;
    for (const AudioCall& c : calls_)
        if (c.kind == Kind::Effect) files.push_back(c.file);
    return files;
}

void RecordingAudio::playBackgroundMusic(const std::string& file, bool loop) {
    music_ = file;
    musicPaused_ = false;
    record({.kind = Kind::Music, .file = file, .loop = loop});
    if (forward_) forward_->playBackgroundMusic(file, loop);
}

void RecordingAudio::stopBackgroundMusic() {
    music_.clear();
    musicPaused_ = false;
    record({.kind = Kind::MusicStop});
    if (forward_) forward_->stopBackgroundMusic();
}

void RecordingAudio::pauseBackgroundMusic() {
    // Pausing without a track leaves no paused state behind, yet the call is still recorded.
    musicPaused_ = !music_.empty();
    record({.kind = Kind::MusicPause});
    if (forward_) forward_->pauseBackgroundMusic();
}

void RecordingAudio::resumeBackgroundMusic() {
    musicPaused_ = false;
    record({.kind = Kind::MusicResume});
    if (forward_) forward_->resumeBackgroundMusic();
}

bool RecordingAudio::isBackgroundMusicPlaying() const { return !music_.empty() && !musicPaused_; }

void RecordingAudio::setBackgroundMusicVolume(float volume) {
    musicVolume_ = clampUnit(volume);
    // The clamped value is what gets recorded and forwarded: 1.5 becomes 1, NaN becomes 0.
    record({.kind = Kind::MusicVolume, .value = musicVolume_});
    if (forward_) forward_->setBackgroundMusicVolume(musicVolume_);
}

float RecordingAudio::getBackgroundMusicVolume() const { return musicVolume_; }

void RecordingAudio::preloadEffect(const std::string& file) {
    if (forward_) forward_->preloadEffect(file);
}

unsigned RecordingAudio::playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) {
    const unsigned id = ++lastId_;
    playing_.insert(id);
    record({.kind = Kind::Effect, .file = file, .loop = loop, .id = id, .pitch = pitch, .pan = pan, .gain = gain});
    // The other engine numbers its effects itself, so its id is kept beside ours for stopEffect().
    if (forward_) forwardIds_[id] = forward_->playEffect(file, loop, pitch, pan, gain);
    if (!loop) {
        oneShots_.push_back(id);
        // The 257th one-shot pushes out the first, along with its id mapping. Looped effects never
        // enter this queue and stay listed until stopped.
        if (oneShots_.size() > kOneShotsKept) {
            playing_.erase(oneShots_.front());
            forwardIds_.erase(oneShots_.front());
            oneShots_.pop_front();
        }
    }
    return id;
}

void RecordingAudio::stopEffect(unsigned id) {
    playing_.erase(id);
    record({.kind = Kind::EffectStop, .id = id});
    if (!forward_) return;
    // An id that is unknown, already stopped or pushed out has no mapping, so its stop is recorded
    // but not forwarded. A stopped one-shot may remain in oneShots_; erasing its id again later
    // does nothing, as ids keep counting up.
    auto it = forwardIds_.find(id);
    if (it == forwardIds_.end()) return;
    forward_->stopEffect(it->second);
    forwardIds_.erase(it);
}

void RecordingAudio::stopAllEffects() {
    // lastId_ is left alone, so later effects do not reuse the ids cleared here.
    playing_.clear();
    forwardIds_.clear();
    oneShots_.clear();
    record({.kind = Kind::EffectsStopAll});
    if (forward_) forward_->stopAllEffects();
}

void RecordingAudio::pauseAllEffects() {
    effectsPaused_ = true;
    record({.kind = Kind::EffectsPauseAll});
    if (forward_) forward_->pauseAllEffects();
}

void RecordingAudio::resumeAllEffects() {
    effectsPaused_ = false;
    record({.kind = Kind::EffectsResumeAll});
    if (forward_) forward_->resumeAllEffects();
}

void RecordingAudio::setEffectsVolume(float volume) {
    effectsVolume_ = clampUnit(volume);
    record({.kind = Kind::EffectsVolume, .value = effectsVolume_});
    if (forward_) forward_->setEffectsVolume(effectsVolume_);
}

float RecordingAudio::getEffectsVolume() const { return effectsVolume_; }

}  // namespace engine
