#include "engine/audio/sdl_mixer_audio.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <thread>

#include <SDL.h>
#include <SDL_mixer.h>

#include <cmath>
#include <utility>

#if defined(__linux__)
#include <dlfcn.h>
#endif

#include "engine/io/diagnostics.h"

namespace engine {

namespace {
// Shared by all instances; set once the device is open and cleared by the destructor of the
// instance that opened it.
bool& deviceTaken() {
    static bool taken = false;
    return taken;
}

// Rounds to the mixer's 0..128 scale: 0.5 becomes 64.
int toMixVolume(float v) { return static_cast<int>(std::lround(clampUnit(v) * MIX_MAX_VOLUME)); }

// Constant-power panning would change the centre level; the game only uses centre,
// so keep centre at full volume and fade the far side linearly.
std::pair<Uint8, Uint8> panLevels(float pan) {
    if (std::isnan(pan)) pan = 0.0f;
    pan = pan < -1.0f ? -1.0f : (pan > 1.0f ? 1.0f : pan);
    const float left = pan > 0.0f ? 1.0f - pan : 1.0f;
    const float right = pan < 0.0f ? 1.0f + pan : 1.0f;
    return {static_cast<Uint8>(std::lround(left * 255)), static_cast<Uint8>(std::lround(right * 255))};
}
#if defined(__linux__)
void quiet(const char*, int, const char*, int, const char*, ...) {}
#endif

// Linux's sound library prints its own complaints straight to standard error when there is no
// device, eight lines on every start; the one line under --verbose says it all. SDL loads the
// library itself; loaded here first, its error handler is ours.
void quietSoundLibrary() {
#if defined(__linux__)
    static const bool once = [] {
        void* lib = dlopen("libasound.so.2", RTLD_LAZY | RTLD_GLOBAL);
        if (!lib) return false;
        using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
        if (auto set = reinterpret_cast<int (*)(Handler)>(dlsym(lib, "snd_lib_error_set_handler"))) set(&quiet);
        return true;  // stays loaded, so the handler stays
    }();
    (void)once;
#endif
}
}  // namespace

SdlMixerAudio::SdlMixerAudio(SdlMixerAudioDef def) : def_(std::move(def)) {
    if (deviceTaken()) {
        diag::report("audio", "another SDL mixer is already open; this one stays silent");
        return;
    }
    quietSoundLibrary();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        diag::report("audio", std::string("no audio device, playing silence: ") + SDL_GetError());
        return;
    }
    if ((Mix_Init(MIX_INIT_MP3) & MIX_INIT_MP3) == 0)
        diag::report("audio", std::string("MP3 decoding unavailable: ") + Mix_GetError());
    mixerInited_ = true;
    if (Mix_OpenAudio(def_.frequency, MIX_DEFAULT_FORMAT, def_.channels, def_.chunkSize) != 0) {
        diag::report("audio", std::string("cannot open the audio device, playing silence: ") + Mix_GetError());
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        mixerInited_ = false;
        return;
    }
    if (def_.mixChannels < 1) def_.mixChannels = 1;
    if (def_.maxMixChannels < def_.mixChannels) def_.maxMixChannels = def_.mixChannels;
    channels_.resize(static_cast<size_t>(Mix_AllocateChannels(def_.mixChannels)));
    Mix_VolumeMusic(toMixVolume(musicVolume_));
    open_ = true;
    deviceTaken() = true;
}

SdlMixerAudio::~SdlMixerAudio() {
    if (!open_) return;
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    if (music_) Mix_FreeMusic(music_);
    for (auto& [path, chunk] : chunks_)
        if (chunk) Mix_FreeChunk(chunk);
    for (auto& [path, ahead] : preloads_) {
        ahead.job->finish();  // the worker may be decoding it still
        if (ahead.decoded->chunk) Mix_FreeChunk(ahead.decoded->chunk);
    }
    Mix_CloseAudio();
    if (mixerInited_) Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    deviceTaken() = false;
}

void SdlMixerAudio::setPathResolver(AudioPathResolver resolve) { def_.resolve = std::move(resolve); }

std::string SdlMixerAudio::resolve(const std::string& file) const {
    // Without a resolver the name is used as the path.
    return def_.resolve ? def_.resolve(file) : file;
}

// ---- background music ----

void SdlMixerAudio::playBackgroundMusic(const std::string& file, bool loop) {
    if (!open_) return;
    Mix_HaltMusic();
    if (music_) {
        Mix_FreeMusic(music_);
        music_ = nullptr;
    }
    const std::string path = resolve(file);
    if (path.empty()) {
        diag::report(file, "music file not found");
        return;
    }
    // Music streams from its file while it plays: opened close-on-exec, as every file of ours.
    std::FILE* f = std::fopen(path.c_str(), "rbe");
    if (!f) {
        diag::report(path, std::string("cannot open music: ") + std::strerror(errno));
        return;
    }
    SDL_RWops* rw = SDL_RWFromFP(f, SDL_TRUE);
    if (!rw) std::fclose(f);
    music_ = rw ? Mix_LoadMUS_RW(rw, 1) : nullptr;
    if (!music_) {
        diag::report(path, std::string("cannot load music: ") + Mix_GetError());
        return;
    }
    // The mixer resets the level for each new track, so set ours again.
    if (Mix_PlayMusic(music_, loop ? -1 : 1) != 0)
        diag::report(path, std::string("cannot play music: ") + Mix_GetError());
    Mix_VolumeMusic(toMixVolume(musicVolume_));
}

void SdlMixerAudio::stopBackgroundMusic() {
    if (!open_) return;
    Mix_HaltMusic();
    if (music_) {
        Mix_FreeMusic(music_);
        music_ = nullptr;
    }
}

void SdlMixerAudio::pauseBackgroundMusic() {
    if (open_) Mix_PauseMusic();
}

void SdlMixerAudio::resumeBackgroundMusic() {
    if (open_) Mix_ResumeMusic();
}

bool SdlMixerAudio::isBackgroundMusicPlaying() const {
    // The mixer reports paused music as playing, so the pause is tested separately.
    return open_ && music_ && Mix_PlayingMusic() && !Mix_PausedMusic();
}

void SdlMixerAudio::setBackgroundMusicVolume(float volume) {
    musicVolume_ = clampUnit(volume);
    if (open_) Mix_VolumeMusic(toMixVolume(musicVolume_));
}

float SdlMixerAudio::getBackgroundMusicVolume() const { return musicVolume_; }

// ---- effects ----

Mix_Chunk* SdlMixerAudio::chunkFor(const std::string& file) {
    const std::string path = resolve(file);
    if (path.empty()) {
        diag::report(file, "sound file not found");
        return nullptr;
    }
    auto it = chunks_.find(path);
    if (it != chunks_.end()) return it->second;
    Mix_Chunk* chunk = nullptr;
    std::string error;
    if (auto ahead = preloads_.find(path); ahead != preloads_.end()) {
        ahead->second.job->finish();  // done on the worker by now, as a rule
        chunk = ahead->second.decoded->chunk;
        error = ahead->second.decoded->error;
        preloads_.erase(ahead);
    } else {
        chunk = Mix_LoadWAV(path.c_str());
        if (!chunk) error = Mix_GetError();
    }
    if (!chunk) diag::report(path, "cannot load sound: " + error);
    // A failure is remembered too, so a missing sound is not searched for on every tap.
    chunks_.emplace(path, chunk);
    return chunk;
}

void SdlMixerAudio::preloadEffect(const std::string& file) {
    if (!open_) return;
    const std::string path = resolve(file);
    if (path.empty() || chunks_.count(path) || preloads_.count(path)) return;  // a missing one is told when played
    // Decoding only reads the file and the mixer's output format, which stays as opened.
    auto decoded = std::make_shared<Preload::Decoded>();
    auto job = makeBackgroundJob([path, decoded, here = std::this_thread::get_id()] {
        decoded->chunk = Mix_LoadWAV(path.c_str());
        if (!decoded->chunk) decoded->error = Mix_GetError();
        // SDL keeps an error text per thread, freed only for threads SDL made itself.
        if (std::this_thread::get_id() != here) SDL_TLSCleanup();
    });
    preloads_.emplace(path, Preload{job, decoded});
    runInBackground(job);
}

int SdlMixerAudio::freeChannel() {
    for (size_t i = 0; i < channels_.size(); ++i)
        if (!Mix_Playing(static_cast<int>(i))) return static_cast<int>(i);  // paused channels count as busy
    const int have = static_cast<int>(channels_.size());
    if (have >= def_.maxMixChannels) return -1;
    // With 8 channels and a maximum of 20, the count grows to 16, then 20, then effects are
    // refused with -1.
    const int want = have * 2 < def_.maxMixChannels ? have * 2 : def_.maxMixChannels;
    channels_.resize(static_cast<size_t>(Mix_AllocateChannels(want)));
    // The old count is the index of the first new channel, valid only if the mixer really gave
    // more.
    return have < static_cast<int>(channels_.size()) ? have : -1;
}

void SdlMixerAudio::applyVolume(int channel) const {
    // Gain and master volume multiply: 0.5 and 0.5 give 0.25, or level 32.
    Mix_Volume(channel, toMixVolume(channels_[static_cast<size_t>(channel)].gain * effectsVolume_));
}

unsigned SdlMixerAudio::playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) {
    // Pitch is accepted for callers' sake; the mixer has no cheap resampling and the game plays at 1.
    const unsigned id = ++lastId_;
    if (!open_) return id;
    Mix_Chunk* chunk = chunkFor(file);
    if (!chunk) return id;
    const int ch = freeChannel();
    if (ch < 0) {
        diag::report(file, "every mixer channel is busy; effect dropped");
        return id;
    }
    // Taken after freeChannel(), which may resize channels_ and so invalidate earlier references.
    Channel& c = channels_[static_cast<size_t>(ch)];
    c.id = id;
    c.gain = clampUnit(gain);
    // Set level and panning before the channel starts, so no buffer goes out at the old ones.
    applyVolume(ch);
    const auto [left, right] = panLevels(pan);
    Mix_SetPanning(ch, left, right);
    // The last argument counts extra repeats, so 0 plays once; Mix_PlayMusic counts plays, which
    // is why music passes 1.
    if (Mix_PlayChannel(ch, chunk, loop ? -1 : 0) < 0) {
        diag::report(file, std::string("cannot play sound: ") + Mix_GetError());
        // Real ids start at 1 and channelOf refuses 0, so this marks the channel as owned by no
        // effect.
        c.id = 0;
    }
    return id;
}

int SdlMixerAudio::channelOf(unsigned id) const {
    if (!open_ || id == 0) return -1;
    // A channel keeps its id after the sound ends, so a match counts only while the mixer is still
    // playing it. A paused effect still counts.
    for (size_t i = 0; i < channels_.size(); ++i)
        if (channels_[i].id == id) return Mix_Playing(static_cast<int>(i)) ? static_cast<int>(i) : -1;
    return -1;
}

bool SdlMixerAudio::isEffectPlaying(unsigned id) const { return channelOf(id) >= 0; }

void SdlMixerAudio::stopEffect(unsigned id) {
    // Only the channel's current owner matches, so an old id never stops a later effect.
    const int ch = channelOf(id);
    if (ch >= 0) Mix_HaltChannel(ch);
}

void SdlMixerAudio::stopAllEffects() {
    // The ids stay in channels_, but channelOf no longer finds them because the channels are not
    // playing.
    if (open_) Mix_HaltChannel(-1);
}

void SdlMixerAudio::pauseAllEffects() {
    if (open_) Mix_Pause(-1);
}

void SdlMixerAudio::resumeAllEffects() {
    if (open_) Mix_Resume(-1);
}

void SdlMixerAudio::setEffectsVolume(float volume) {
    // Kept even without a device, so the getter returns what was set.
    effectsVolume_ = clampUnit(volume);
    if (!open_) return;
    // Uses each channel's stored gain, so sounds already playing change level while keeping their
    // balance with one another.
    for (size_t i = 0; i < channels_.size(); ++i) applyVolume(static_cast<int>(i));
}

float SdlMixerAudio::getEffectsVolume() const { return effectsVolume_; }

}  // namespace engine
