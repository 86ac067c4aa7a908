/*
 * Forwards each audio call to the page's JavaScript object through small EM_JS bridges, with
 * sounds told apart by number: 0 for the music, anything else for an effect. File names go through
 * the resolver first, and an empty path starts nothing. The two volumes are kept on the C++ side,
 * so a sound started later gets the current one, while a change is also sent to sounds already
 * there.
 */
#include "engine/platform/web/web_audio.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// clang-format off
// The work is web_audio.js's, loaded with the page's program.
EM_JS(void, cakeAudioPlay, (unsigned id, const char* path, int loop, float pitch, float pan, float gain, float volume, int paused), {
    Module.cakeAudio.play(id, UTF8ToString(path), loop, pitch, pan, gain, volume, paused);
});
EM_JS(void, cakeAudioPreload, (const char* path), { Module.cakeAudio.buffer(UTF8ToString(path)); });
EM_JS(void, cakeAudioStop, (unsigned id), { Module.cakeAudio.stop(id); });
EM_JS(void, cakeAudioPause, (unsigned id, int paused), { Module.cakeAudio.pause(id, paused); });
EM_JS(void, cakeAudioVolume, (unsigned id, float v), { Module.cakeAudio.volume(id, v); });
EM_JS(int, cakeAudioPlaying, (unsigned id), { return Module.cakeAudio.playing(id); });
// Every effect (ids other than the music's 0): stopped, paused or resumed, or given a volume.
EM_JS(void, cakeAudioEffects, (int what, float v), {
    const A = Module.cakeAudio;
    for (const id of [...A.sounds.keys()]) {
        if (id === 0) continue;
        // `what` picks the action: 0 stops, 1 pauses, 2 resumes, and other values set the volume,
        // the only case that reads `v`.
        if (what === 0) A.stop(id); else if (what === 1) A.pause(id, true); else if (what === 2) A.pause(id, false);
        else A.volume(id, v);
    }
});
// clang-format on

constexpr unsigned kMusic = 0;

// Brings a volume or gain into [0, 1]: 1.7 gives 1, -0.2 gives 0, and NaN or an infinity gives
// full volume.
float unit(float v) { return std::isfinite(v) ? std::clamp(v, 0.f, 1.f) : 1.f; }

}  // namespace

WebAudio::WebAudio(AudioPathResolver resolve) : resolve_(std::move(resolve)) {}

WebAudio::~WebAudio() {
    cakeAudioEffects(0, 0);
    // The sweep over effects skips id 0, so the music needs its own stop.
    cakeAudioStop(kMusic);
}

std::string WebAudio::resolve(const std::string& file) const { return resolve_ ? resolve_(file) : file; }

void WebAudio::playBackgroundMusic(const std::string& file, bool loop) {
    // Stopped before the path is looked up, so a missing file leaves silence, not the old track.
    cakeAudioStop(kMusic);
    const std::string path = resolve(file);
    if (!path.empty()) cakeAudioPlay(kMusic, path.c_str(), loop, 1, 0, 1, musicVolume_, false);
}
void WebAudio::stopBackgroundMusic() { cakeAudioStop(kMusic); }
void WebAudio::pauseBackgroundMusic() { cakeAudioPause(kMusic, true); }
void WebAudio::resumeBackgroundMusic() { cakeAudioPause(kMusic, false); }
bool WebAudio::isBackgroundMusicPlaying() const { return cakeAudioPlaying(kMusic); }
void WebAudio::setBackgroundMusicVolume(float volume) {
    musicVolume_ = unit(volume);
    cakeAudioVolume(kMusic, musicVolume_);
}
float WebAudio::getBackgroundMusicVolume() const { return musicVolume_; }

unsigned WebAudio::playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) {
    // The id is used up even when the file is missing, so the caller gets a non-zero number either
    // way.
    const unsigned id = nextId_++;
    if (nextId_ == 0) nextId_ = 1;  // 0 is the music's
    const std::string path = resolve(file);
    if (!path.empty())
        cakeAudioPlay(id, path.c_str(), loop, std::isfinite(pitch) ? pitch : 1, std::isfinite(pan) ? std::clamp(pan, -1.f, 1.f) : 0,
                      unit(gain), effectsVolume_, false);
    return id;
}
// The browser decodes off the page's thread; started ahead, the sound is ready when played.
void WebAudio::preloadEffect(const std::string& file) {
    const std::string path = resolve(file);
    if (!path.empty()) cakeAudioPreload(path.c_str());
}
void WebAudio::stopEffect(unsigned id) {
    if (id != kMusic) cakeAudioStop(id);
}
void WebAudio::stopAllEffects() { cakeAudioEffects(0, 0); }
// Reaches only effects present now; playEffect starts later ones unpaused.
void WebAudio::pauseAllEffects() { cakeAudioEffects(1, 0); }
void WebAudio::resumeAllEffects() { cakeAudioEffects(2, 0); }
void WebAudio::setEffectsVolume(float volume) {
    effectsVolume_ = unit(volume);
    cakeAudioEffects(3, effectsVolume_);
}
float WebAudio::getEffectsVolume() const { return effectsVolume_; }

}  // namespace engine
